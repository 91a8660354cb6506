/*
 * Collects entries in a libzip handle and lets Close write them all. A non-null zip_ means the
 * archive is still open; Close clears it whether it succeeds or fails, after which Add and Close
 * refuse and the destructor has nothing to discard.
 */
#include "host/zip/zip_writer.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace orv::host {
namespace {

void Set(std::string* error, std::string why) {
  if (error) *error = std::move(why);
}

}  // namespace

std::unique_ptr<ZipWriter> ZipWriter::Create(const std::string& path, std::string* error) {
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!z) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    Set(error, "cannot create " + path + ": " + zip_error_strerror(&e));
    zip_error_fini(&e);
    return nullptr;
  }
  return std::unique_ptr<ZipWriter>(new ZipWriter(z));
}

ZipWriter::~ZipWriter() {
  if (zip_) zip_discard(zip_);
}

bool ZipWriter::Add(const std::string& name, std::string_view bytes, std::string* error,
                    Method method) {
  if (!zip_) {
    Set(error, "archive already closed");
    return false;
  }
  // libzip reads the bytes only in zip_close and frees this copy itself (freep = 1). An empty
  // entry has no copy: libzip would not free a zero-length buffer.
  void* copy = nullptr;
  if (!bytes.empty()) {
    copy = std::malloc(bytes.size());
    if (!copy) {
      Set(error, "out of memory");
      return false;
    }
    std::memcpy(copy, bytes.data(), bytes.size());
  }
  zip_source_t* src = zip_source_buffer(zip_, copy, bytes.size(), copy ? 1 : 0);
  if (!src) {
    // The copy is still ours when no source was made; for an empty entry it is null, which free
    // ignores.
    std::free(copy);
    Set(error, zip_strerror(zip_));
    return false;
  }
  zip_int64_t index = zip_file_add(zip_, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    // A failed add leaves the source with us. Freeing it also frees the copy, so there is no
    // separate free here.
    zip_source_free(src);
    Set(error, "cannot add '" + name + "': " + zip_strerror(zip_));
    return false;
  }
  if (method == Method::Store &&
      zip_set_file_compression(zip_, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0) {
    Set(error, "cannot store '" + name + "': " + zip_strerror(zip_));
    return false;
  }
  return true;
}

bool ZipWriter::Close(std::string* error) {
  if (!zip_) {
    Set(error, "archive already closed");
    return false;
  }
  if (zip_close(zip_) != 0) {
    Set(error, zip_strerror(zip_));
    // A failed zip_close leaves the handle open, so it is discarded here; a successful one has
    // already freed it.
    zip_discard(zip_);
    zip_ = nullptr;
    return false;
  }
  zip_ = nullptr;
  return true;
}

}  // namespace orv::host
