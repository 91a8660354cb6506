/*
 * Reads zip archives through one libzip handle, opened read-only from a path or from bytes the
 * reader owns. Entries are addressed by index, which Find looks up from a name. StreamEntry does
 * the actual reading and checking, and ReadEntry is a sink on top of it that collects the pieces.
 * Failure text is copied into the caller's string at once, because libzip owns the original.
 */
#include "host/zip/zip_reader.h"

#include <zip.h>

#include <algorithm>
#include <utility>

namespace orv::host {
namespace {

std::string ErrorText(zip_error_t* e) { return zip_error_strerror(e); }

std::string CodeText(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  // The text belongs to the error object, so it is copied before zip_error_fini releases it.
  std::string msg = ErrorText(&e);
  zip_error_fini(&e);
  return msg;
}

void Set(std::string* error, std::string why) {
  // Callers may pass null when they do not want the reason.
  if (error) *error = std::move(why);
}

struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using FilePtr = std::unique_ptr<zip_file_t, FileCloser>;

}  // namespace

ZipReader::ZipReader(zip* z, std::vector<uint8_t> bytes) : bytes_(std::move(bytes)), zip_(z) {}

// This body runs before the members are destroyed, so libzip lets go of bytes_ while they are
// still allocated.
ZipReader::~ZipReader() { zip_discard(zip_); }

std::unique_ptr<ZipReader> ZipReader::Open(const std::string& path, std::string* error) {
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!z) {
    Set(error, CodeText(code));
    return nullptr;
  }
  return std::unique_ptr<ZipReader>(new ZipReader(z, {}));
}

std::unique_ptr<ZipReader> ZipReader::OpenMemory(std::vector<uint8_t> bytes, std::string* error) {
  // The vector's heap block does not move when the vector is moved into the reader.
  std::vector<uint8_t> held = std::move(bytes);
  zip_error_t err;
  zip_error_init(&err);
  // The 0 tells libzip not to free the data, which stays owned by the vector.
  zip_source_t* src = zip_source_buffer_create(held.data(), held.size(), 0, &err);
  if (!src) {
    Set(error, ErrorText(&err));
    zip_error_fini(&err);
    return nullptr;
  }
  zip_t* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!z) {
    Set(error, ErrorText(&err));
    zip_error_fini(&err);
    // The archive takes over the source only when the open succeeds; after a failure it is still
    // ours to free.
    zip_source_free(src);
    return nullptr;
  }
  zip_error_fini(&err);
  return std::unique_ptr<ZipReader>(new ZipReader(z, std::move(held)));
}

std::size_t ZipReader::Count() const {
  zip_int64_t n = zip_get_num_entries(zip_, 0);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::optional<ZipEntryInfo> ZipReader::Entry(std::size_t index, std::string* error) const {
  zip_stat_t st;
  zip_stat_init(&st);
  // Only the name is required. Sizes and CRC that libzip does not know come back as 0, so 0 can
  // also mean unknown.
  if (zip_stat_index(zip_, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
    Set(error, zip_strerror(zip_));
    return std::nullopt;
  }
  ZipEntryInfo info;
  info.name = st.name;
  info.is_directory = !info.name.empty() && info.name.back() == '/';
  info.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
  info.compressed_size = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
  info.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
  return info;
}

std::optional<std::size_t> ZipReader::Find(const std::string& name) const {
  zip_int64_t index = zip_name_locate(zip_, name.c_str(), 0);
  // Checked before the cast, which would turn -1 into a huge index.
  if (index < 0) return std::nullopt;
  return static_cast<std::size_t>(index);
}

ZipReadStatus ZipReader::StreamEntry(std::size_t index, std::vector<char>& buffer,
                                     const ZipSink& sink, std::string* error) const {
  // With no room every read would return 0 and look like the end of the entry. The caller's buffer
  // keeps its new size.
  if (buffer.empty()) buffer.resize(64 * 1024);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(zip_, index, 0, &st) != 0) {
    Set(error, zip_strerror(zip_));
    return ZipReadStatus::ReadError;
  }
  FilePtr f(zip_fopen_index(zip_, index, 0));
  if (!f) {
    Set(error, zip_strerror(zip_));
    return ZipReadStatus::ReadError;
  }
  // libzip checks the CRC on the read that finds the end, so the loop always reads up to it.
  // libzip hands out a few KiB per read; the buffer is filled before the sink sees it, so a sink
  // that writes a file makes one write per buffer.
  uint64_t total = 0;
  std::size_t filled = 0;
  for (;;) {
    // The requested length is never 0, because a full buffer is handed on and emptied below. With
    // an 8-byte buffer and a 10-byte entry, the sink gets 8 bytes, then 2 once a read returns 0.
    // An empty entry never reaches the sink.
    zip_int64_t n = zip_fread(f.get(), buffer.data() + filled, buffer.size() - filled);
    if (n < 0) {
      Set(error, zip_file_strerror(f.get()));
      return ZipReadStatus::ReadError;
    }
    filled += static_cast<std::size_t>(n);
    total += static_cast<uint64_t>(n);
    if ((n == 0 || filled == buffer.size()) && filled > 0) {
      // Pieces arrive before the CRC and total size are checked, so a sink's data counts as good
      // only after Ok.
      if (!sink(buffer.data(), filled)) return ZipReadStatus::SinkStopped;
      filled = 0;
    }
    if (n == 0) break;
  }
  if ((st.valid & ZIP_STAT_SIZE) && total != st.size) {
    Set(error, "entry size mismatch: " + std::to_string(total) + " of " + std::to_string(st.size) +
                   " bytes");
    return ZipReadStatus::ReadError;
  }
  return ZipReadStatus::Ok;
}

bool ZipReader::ReadEntry(std::size_t index, std::vector<uint8_t>* out, std::string* error) const {
  out->clear();
  zip_stat_t st;
  zip_stat_init(&st);
  // A failure here only skips the reserve; StreamEntry asks again and reports it.
  if (zip_stat_index(zip_, index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
    out->reserve(static_cast<std::size_t>(st.size));
  }
  // The extra byte keeps a small entry in one piece: with 100 bytes reserved the buffer holds 101,
  // so it does not fill before the end is found. The cap is 1 MiB.
  std::vector<char> buffer(out->capacity() > 0 ? std::min<std::size_t>(out->capacity() + 1, 1 << 20)
                                               : 64 * 1024);
  ZipReadStatus status = StreamEntry(
      index, buffer,
      [out](const char* data, std::size_t n) {
        out->insert(out->end(), reinterpret_cast<const uint8_t*>(data),
                    reinterpret_cast<const uint8_t*>(data) + n);
        return true;
      },
      error);
  if (status == ZipReadStatus::Ok) return true;
  // Drops pieces collected before the error.
  out->clear();
  return false;
}

}  // namespace orv::host
