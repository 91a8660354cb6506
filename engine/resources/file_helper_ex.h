#pragma once
// The file layer under the resource store and the updater. A relative path reads from the
// writable copy when one is there and from the packaged copy otherwise; writes create their
// directories first. Every operation works only on its arguments and the file system and may be
// called from worker threads (download and unzip workers) on distinct files.
//
// Writes are atomic: the bytes go to a sibling temporary file, are flushed to disk and renamed over
// the target, so a crash leaves the old or the new content, never a torn file. Failures are logged
// at level 4 and reported as false / nothing; nothing throws.

#include <cstdint>
#include <deque>
#include <istream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/foundation/object_graph_reader.h"

namespace orv {

class FileHelperEx {
 public:
  using Bytes = std::vector<uint8_t>;

  // Reading relative paths.
  static std::optional<Bytes> ReadFileByPath(const std::string& path);
  static std::optional<Bytes> ReadAllBytes(const std::string& path) { return ReadFileByPath(path); }
  static std::string ReadAllText(const std::string& path);  // "" when there are no bytes
  static std::optional<Bytes> ReadAllBytesInStreamingAsset(const std::string& path);
  static std::string ReadAllTextInStreamingAsset(const std::string& path);

  // Writing absolute paths.
  static bool CreateParentDirectory(const std::string& file);
  // `dst` is trimmed of blanks.
  static bool WriteFile(const Bytes& buffer, const std::string& dst);
  static bool WriteFile(const uint8_t* data, size_t size, const std::string& dst);
  // Copies the stream to `dst` in chunks of the buffer's size (4096 when none is given).
  static bool WriteFile(std::istream& stream, const std::string& dst, Bytes* buffer = nullptr);

  // Writing relative paths into the writable directory.
  static bool WriteAllText(const std::string& path, const std::string& content);
  static bool WriteAllBytes(const std::string& path, const Bytes& content);
  static bool WriteAllBytesAbs(const std::string& path, const Bytes& content);

  static bool ExportFile(const std::string& source_path, const std::string& destination_path);
  static bool ExportFile(const std::string& path);
  static bool exportFileByPath(const std::string& db_path, bool force_export);
  // Appends each source taken off the front of the queue; a missing source deletes `dest_file`.
  static bool FileConcat(const std::string& dest_file, std::deque<std::string>& source_paths,
                         bool over_ride);
  // Entries with unsafe names (absolute, "..", backslash) are refused and fail the whole call.
  static bool UnzipToDirectory(const std::string& target_path, const std::string& zip_file_path);
  static bool CopyFile(const std::string& src_path, const std::string& dest_path, bool over_ride);

  // Writes `size` bytes to `dst` through a sibling temporary file, flushed and renamed; the
  // directory must exist. On failure the temporary file is removed and `error` tells why.
  static bool AtomicWrite(const std::string& dst, const uint8_t* data, size_t size,
                          std::string* error);

  // One object of the requested type from the tools' binary object-graph bytes: the graph is
  // read whole, then the type maps it onto itself (T::FromGraph, as the scene's article tree
  // does). Null, with the reason in `error` for the caller to log, when the bytes are damaged or
  // hostile or hold a graph of another shape. Nothing is created from a type name in the stream.
  template <typename T>
  static std::shared_ptr<T> DeSerializeObject(std::span<const uint8_t> bytes, std::string* error) {
    std::string scratch;
    if (error == nullptr) error = &scratch;
    const auto graph = ObjectGraphReader::Read(bytes, error);
    if (!graph) return nullptr;
    return T::FromGraph(*graph, error);
  }

  // Writes `object` to `file_path` (created or replaced, its directory made) as binary
  // object-graph bytes: the type writes itself (T::ToGraph, as the scene's article tree does) and
  // the file is written atomically. False, with the reason logged and in `error`, when the file
  // cannot be written.
  template <typename T>
  static bool SerializeObject(const T& object, const std::string& file_path,
                              std::string* error = nullptr) {
    return WriteGraphFile(object.ToGraph(), file_path, error);
  }
  static bool WriteGraphFile(const Bytes& bytes, const std::string& file_path, std::string* error);
};

}  // namespace orv
