/*
 * Turns the JSON of a configuration reply into plain values and writes file lists back as JSON.
 * Both Parse functions share ListFrom, which signals bad input by throwing; UpdateFileList::Parse
 * turns that into an empty result with a reason, while MobileJsonTable::Parse lets it reach the
 * caller.
 */
#include "engine/updater/mobile_json_table.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/foundation/util.h"

namespace orv {
namespace {

using Json = nlohmann::ordered_json;

// "42" gives 42; "42x" throws because only two of three characters are used. Empty or out-of-range
// text makes stoi itself throw.
int ToInt(const Json& v, const char* what) {
  if (v.is_number_integer()) return v.get<int>();
  if (v.is_number()) return static_cast<int>(v.get<double>());
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    size_t used = 0;
    int out = std::stoi(s, &used);
    if (used != s.size()) throw std::runtime_error(std::string(what) + " is not an integer");
    return out;
  }
  throw std::runtime_error(std::string(what) + " is not an integer");
}

UpdateFileList ListFrom(const Json& j) {
  UpdateFileList out;
  for (auto it = j.at("list").begin(); it != j.at("list").end(); ++it) {
    std::string reason;
    // One unsafe path rejects the whole list, not just its own entry.
    if (!Util::IsSafeResourcePath(it.key(), &reason)) {
      throw std::runtime_error("unsafe path in list: " + it.key());
    }
    const Json& e = it.value();
    DataInfo info;
    // Absent fields keep the DataInfo defaults.
    if (e.contains("priority")) info.priority = ToInt(e["priority"], "priority");
    if (e.contains("md5")) info.md5 = e["md5"].get<std::string>();
    if (e.contains("version")) info.version = ToInt(e["version"], "version");
    if (e.contains("size")) info.size = ToInt(e["size"], "size");
    out.list.emplace_back(it.key(), info);
  }
  // Taken as the reply states it, not summed from the entries.
  if (j.contains("size")) out.size = ToInt(j["size"], "size");
  if (j.contains("file_type"))
    out.file_type = static_cast<FileType>(ToInt(j["file_type"], "file_type"));
  return out;
}

}  // namespace

// Linear search returning the first match. The pointer refers into the vector, so a later Add may
// invalidate it.
const DataInfo* UpdateFileList::Find(const std::string& path) const {
  for (const auto& [p, info] : list) {
    if (p == path) return &info;
  }
  return nullptr;
}

// Does not look for duplicates: with two rows for one path, Find returns the first, while ToJson
// writes one member holding the second row's values.
void UpdateFileList::Add(const std::string& path, const DataInfo& info) {
  list.emplace_back(path, info);
}

std::vector<std::string> UpdateFileList::Paths() const {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e.first);
  return out;
}

std::optional<UpdateFileList> UpdateFileList::Parse(const std::string& json, std::string* error) {
  try {
    Json j = Json::parse(json);
    if (!j.is_object() || !j.contains("list") || !j["list"].is_object()) {
      throw std::runtime_error("no list");
    }
    return ListFrom(j);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

std::string UpdateFileList::ToJson() const {
  Json j;
  // Set explicitly so that an empty list is written as {}, which Parse accepts, and not as null.
  j["list"] = Json::object();
  for (const auto& [path, info] : list) {
    j["list"][path] = {{"priority", info.priority},
                       {"md5", info.md5},
                       {"version", info.version},
                       {"size", info.size}};
  }
  j["size"] = size;
  j["file_type"] = static_cast<int>(file_type);
  return j.dump(4);
}

MobileJsonTable MobileJsonTable::Parse(const std::string& json) {
  Json j = Json::parse(json);  // throws on bad text
  if (!j.is_object()) throw std::runtime_error("configuration reply is not an object");
  // Checked before the reads below, because operator[] on a non-const object inserts a null for a
  // missing key, and an absent diff_file_list would then pass as a reply without a list.
  for (const char* key : {"status", "zip_mode", "diff_file_list"}) {
    if (!j.contains(key)) throw std::runtime_error(std::string("reply lacks ") + key);
  }
  MobileJsonTable t;
  t.status = ToInt(j["status"], "status");
  t.zip_mode = ToInt(j["zip_mode"], "zip_mode");
  const Json& diff = j["diff_file_list"];
  // The key must exist, but a null or other shape just leaves the pointer null.
  if (diff.is_object() && diff.contains("list") && diff["list"].is_object()) {
    t.diff_file_list = std::make_shared<UpdateFileList>(ListFrom(diff));
  }
  if (j.contains("remote_file_md5")) t.remote_file_md5 = j["remote_file_md5"].get<std::string>();
  if (j.contains("remote_file_size")) t.remote_file_size = ToInt(j["remote_file_size"], "size");
  if (j.contains("remain_file_md5")) t.remain_file_md5 = j["remain_file_md5"].get<std::string>();
  if (j.contains("remain_file_size")) t.remain_file_size = ToInt(j["remain_file_size"], "size");
  return t;
}

}  // namespace orv
