#pragma once
// A list of files to bring up to date: normalised resource path -> DataInfo, in insertion order,
// with the total size in bytes and the kind of the files. A copy is a new list holding the same
// DataInfo objects (shared), the same size and kind.
//
// Paths that would leave the data root (a ".." segment, a backslash, a NUL, a scheme) are refused
// by Add and by the JSON reader: such a key never becomes an entry.
//
// JSON: {"list": {path: DataInfo...}, "size": bytes, "file_type": 0 | 1}.
// Not thread-safe; main thread.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/resources/data_info.h"
#include "engine/resources/file_type.h"

namespace orv {

class DiffFileList {
 public:
  using Entry = std::pair<std::string, std::shared_ptr<DataInfo>>;

  DiffFileList() = default;
  DiffFileList(const DiffFileList& other);
  DiffFileList& operator=(const DiffFileList& other);
  DiffFileList(DiffFileList&& other) noexcept = default;
  DiffFileList& operator=(DiffFileList&& other) noexcept = default;

  // Adds the entry under the normalised path; false (the list unchanged) when the path is
  // already present, empty or unsafe (logged). The size is not touched.
  bool Add(std::string_view path, std::shared_ptr<DataInfo> info);
  bool Add(std::string_view path, const DataInfo& info) {
    return Add(path, std::make_shared<DataInfo>(info));
  }
  bool Contains(std::string_view path) const;
  std::shared_ptr<DataInfo> Find(std::string_view path) const;
  bool Remove(std::string_view path);
  // The first entry, taken out of the list.
  std::optional<Entry> TakeFirst();
  // Empties the entries and zeroes the size; the kind stays.
  void Clear();

  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  const std::list<Entry>& list() const { return entries_; }
  std::vector<std::string> Paths() const;

  // The entries copied by value, with the size and kind: a list another thread may write out
  // while this one goes on changing the list.
  struct Snapshot {
    std::vector<std::pair<std::string, DataInfo>> entries;
    int32_t size = 0;
    FileType file_type = FileType::NormalFile;
    // The same text as DiffFileList::ToJsonText of the list it was taken from.
    std::string ToJsonText() const;
  };
  Snapshot TakeSnapshot() const;

  // Indented JSON text.
  std::string ToJsonText() const;
  // None (with the reason) for text that is not such an object; unsafe keys are skipped (logged).
  static std::optional<DiffFileList> FromJsonText(std::string_view text, std::string* error);

  int32_t size = 0;
  FileType file_type = FileType::NormalFile;

 private:
  void Rebuild();
  std::list<Entry> entries_;
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace orv
