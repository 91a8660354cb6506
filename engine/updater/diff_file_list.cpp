/*
 * Keeps download entries in a std::list for their order, and beside it an unordered_map from
 * normalised path to list iterator for quick look-ups. The two must hold the same paths, so Add,
 * Remove and TakeFirst change both, and a copy builds its own index. FromJsonText passes the
 * entries it reads through Add; ToJsonText writes them out, from the list itself or from a
 * Snapshot. Adding or removing entries leaves the size field alone.
 */
#include "engine/updater/diff_file_list.h"

#include <nlohmann/json.hpp>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"

namespace orv {

// The other list's index holds iterators into its own entries_, so it is not copied; Rebuild makes
// a new one. The defaulted moves need no such step, because iterators to the elements of a
// std::list stay valid when the list is moved.
DiffFileList::DiffFileList(const DiffFileList& other)
    : size(other.size), file_type(other.file_type), entries_(other.entries_) {
  Rebuild();
}

DiffFileList& DiffFileList::operator=(const DiffFileList& other) {
  if (this != &other) {
    entries_ = other.entries_;
    size = other.size;
    file_type = other.file_type;
    Rebuild();
  }
  return *this;
}

void DiffFileList::Rebuild() {
  index_.clear();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) index_.emplace(it->first, it);
}

bool DiffFileList::Add(std::string_view path, std::shared_ptr<DataInfo> info) {
  std::string reason;
  if (path.empty() || !info) return false;
  if (!Util::IsSafeResourcePath(path, &reason)) {
    QLog::LogError("DiffFileList refused path [{0}]: {1}", std::string(path), reason);
    return false;
  }
  // Look-ups normalise too, so two spellings of one path meet in one key. The first entry stays
  // and a later one is refused.
  std::string key = CommonProxy::NormalizePath(path);
  if (index_.count(key)) return false;
  // Both containers need the key, so it is copied here and moved only in the next line. The entry
  // goes in first because the index stores its iterator.
  entries_.emplace_back(key, std::move(info));
  index_.emplace(std::move(key), std::prev(entries_.end()));
  return true;
}

bool DiffFileList::Contains(std::string_view path) const {
  return index_.count(CommonProxy::NormalizePath(path)) > 0;
}

std::shared_ptr<DataInfo> DiffFileList::Find(std::string_view path) const {
  auto it = index_.find(CommonProxy::NormalizePath(path));
  return it == index_.end() ? nullptr : it->second->second;
}

bool DiffFileList::Remove(std::string_view path) {
  auto it = index_.find(CommonProxy::NormalizePath(path));
  if (it == index_.end()) return false;
  // The list entry goes first, while the index element holding its iterator still exists.
  entries_.erase(it->second);
  index_.erase(it);
  return true;
}

std::optional<DiffFileList::Entry> DiffFileList::TakeFirst() {
  if (entries_.empty()) return std::nullopt;
  Entry e = std::move(entries_.front());
  // The key is read from e, as the front's string has been moved out. The kind stays, so file_type
  // can still be read after the last entry is taken.
  index_.erase(e.first);
  entries_.pop_front();
  return e;
}

void DiffFileList::Clear() {
  entries_.clear();
  index_.clear();
  size = 0;
}

std::vector<std::string> DiffFileList::Paths() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.first);
  return out;
}

namespace {

// Appended without a look-up (the paths are distinct already): a keyed insert into the ordered
// object searches it, which made storing a long list quadratic.
template <typename Entries, typename InfoOf>
std::string ListJsonText(const Entries& entries, int32_t size, FileType file_type, InfoOf info_of) {
  nlohmann::ordered_json list = nlohmann::ordered_json::object();
  auto& members = list.get_ref<nlohmann::ordered_json::object_t&>();
  members.reserve(entries.size());
  for (const auto& [path, info] : entries) members.emplace_back(path, info_of(info).ToJson());
  nlohmann::ordered_json j;
  j["list"] = std::move(list);
  j["size"] = size;
  j["file_type"] = static_cast<int>(file_type);
  return j.dump(2);
}

}  // namespace

std::string DiffFileList::ToJsonText() const {
  return ListJsonText(entries_, size, file_type,
                      [](const std::shared_ptr<DataInfo>& info) -> const DataInfo& { return *info; });
}

DiffFileList::Snapshot DiffFileList::TakeSnapshot() const {
  Snapshot out;
  out.entries.reserve(entries_.size());
  for (const auto& [path, info] : entries_) out.entries.emplace_back(path, *info);
  out.size = size;
  out.file_type = file_type;
  return out;
}

std::string DiffFileList::Snapshot::ToJsonText() const {
  return ListJsonText(entries, size, file_type,
                      [](const DataInfo& info) -> const DataInfo& { return info; });
}

std::optional<DiffFileList> DiffFileList::FromJsonText(std::string_view text, std::string* error) {
  auto j = nlohmann::ordered_json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    *error = "not a JSON object";
    return std::nullopt;
  }
  DiffFileList out;
  // A missing or non-integer size leaves 0. The same gap in file_type leaves NormalFile, but an
  // integer other than 0 or 1 refuses the whole text.
  if (auto it = j.find("size"); it != j.end() && it->is_number_integer()) {
    out.size = it->get<int32_t>();
  }
  if (auto it = j.find("file_type"); it != j.end() && it->is_number_integer()) {
    const int t = it->get<int>();
    if (t != 0 && t != 1) {
      *error = "unknown file_type " + std::to_string(t);
      return std::nullopt;
    }
    out.file_type = static_cast<FileType>(t);
  }
  auto list = j.find("list");
  // A missing or null list counts as an empty one and is returned with the size and kind read so
  // far.
  if (list == j.end() || list->is_null()) return out;
  if (!list->is_object()) {
    *error = "list is not an object";
    return std::nullopt;
  }
  for (const auto& [path, value] : list->items()) {
    // One value that DataInfo cannot read refuses the whole list, unlike an unsafe key, which
    // costs only its own entry.
    auto info = DataInfo::FromJson(value, error);
    if (!info) {
      *error = path + ": " + *error;
      return std::nullopt;
    }
    out.Add(path, *info);  // unsafe keys are refused and logged there
  }
  return out;
}

}  // namespace orv
