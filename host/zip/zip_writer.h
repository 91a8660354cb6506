#pragma once
// Builds a zip archive (libzip): entries added in order, written to the path on Close. Nothing is
// on disk before Close; a writer destroyed without Close leaves no file. The writer copies each
// entry's bytes, so callers need not keep them alive. Names are stored as given (tests build
// hostile archives with it). Used by the bundle writer, tools and tests. One thread per writer.

#include <memory>
#include <string>
#include <string_view>

struct zip;

namespace orv::host {

class ZipWriter {
 public:
  // Default: libzip's choice (deflate). Store: uncompressed (tests corrupt stored bytes).
  enum class Method { Default, Store };

  // Null with the reason when the archive cannot be created. An existing file is replaced on
  // Close.
  static std::unique_ptr<ZipWriter> Create(const std::string& path, std::string* error);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // A later entry of the same name replaces the earlier one.
  bool Add(const std::string& name, std::string_view bytes, std::string* error,
           Method method = Method::Default);
  // Writes the archive; false with the reason, and no archive, on failure.
  bool Close(std::string* error);

 private:
  explicit ZipWriter(zip* z) : zip_(z) {}
  zip* zip_;
};

}  // namespace orv::host
