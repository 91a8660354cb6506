#pragma once
// The one reader of zip archives (libzip): bundles, downloaded packages and the file layer's
// unzip all come through here. An archive opened from a file or from bytes it keeps; entries
// listed by index with name, sizes and CRC; an entry read whole into a buffer or handed piece by
// piece to a callback. Every read goes to the end of the entry, so the stored size and CRC are
// checked: a damaged entry is an error, never short or wrong bytes.
//
// Errors are values (null, false, a status) with the reason in `error`; nothing throws. A reader
// may be used by one thread at a time (libzip archives are not shared across threads); separate
// readers of the same file on separate threads are fine.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace orv::host {

struct ZipEntryInfo {
  std::string name;           // as stored: not normalised, not checked for safety
  bool is_directory = false;  // the name ends in '/'
  uint64_t size = 0;
  uint64_t compressed_size = 0;
  uint32_t crc = 0;
};

// Takes one piece of an entry; false stops the read (the receiver failed, e.g. a write error).
using ZipSink = std::function<bool(const char* data, std::size_t size)>;

enum class ZipReadStatus {
  Ok,
  ReadError,    // damaged entry: bad data, wrong CRC or size; `error` says which
  SinkStopped,  // the sink returned false; `error` is left to the sink's owner
};

class ZipReader {
 public:
  // Null with the reason when the file is missing or not a consistent zip archive.
  static std::unique_ptr<ZipReader> Open(const std::string& path, std::string* error);
  // Same, over bytes the reader keeps for its lifetime.
  static std::unique_ptr<ZipReader> OpenMemory(std::vector<uint8_t> bytes, std::string* error);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  std::size_t Count() const;
  std::optional<ZipEntryInfo> Entry(std::size_t index, std::string* error) const;
  // The index of the entry stored under exactly this name.
  std::optional<std::size_t> Find(const std::string& name) const;

  // The whole entry; `out` is cleared on failure.
  bool ReadEntry(std::size_t index, std::vector<uint8_t>* out, std::string* error) const;
  // Hands the entry to `sink` in pieces of at most buffer.size() bytes (buffer must not be empty).
  ZipReadStatus StreamEntry(std::size_t index, std::vector<char>& buffer, const ZipSink& sink,
                            std::string* error) const;

 private:
  ZipReader(zip* z, std::vector<uint8_t> bytes);
  std::vector<uint8_t> bytes_;  // the memory archive; libzip reads it in place
  zip* zip_;
};

}  // namespace orv::host
