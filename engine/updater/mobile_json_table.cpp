#include "engine/updater/mobile_json_table.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/foundation/util.h"

namespace orv {
namespace {

using Json = nlohmann::ordered_json;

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

DiffFileList ListFrom(const Json& j) {
  DiffFileList out;
  for (auto it = j.at("list").begin(); it != j.at("list").end(); ++it) {
    std::string reason;
    if (!Util::IsSafeResourcePath(it.key(), &reason)) {
      throw std::runtime_error("unsafe path in list: " + it.key());
    }
    const Json& e = it.value();
    if (!e.is_object()) throw std::runtime_error("list entry is not an object: " + it.key());
    DataInfo info;
    if (e.contains("priority")) info.priority = ToInt(e["priority"], "priority");
    if (e.contains("md5")) info.md5 = e["md5"].get<std::string>();
    if (e.contains("version")) info.version = ToInt(e["version"], "version");
    if (e.contains("size")) info.size = ToInt(e["size"], "size");
    out.Add(it.key(), info);
  }
  if (j.contains("size")) out.size = ToInt(j["size"], "size");
  if (j.contains("file_type")) {
    const int t = ToInt(j["file_type"], "file_type");
    if (t != 0 && t != 1) throw std::runtime_error("unknown file_type " + std::to_string(t));
    out.file_type = static_cast<FileType>(t);
  }
  return out;
}

}  // namespace

MobileJsonTable MobileJsonTable::Parse(const std::string& json) {
  Json j = Json::parse(json);  // throws on bad text
  if (!j.is_object()) throw std::runtime_error("configuration reply is not an object");
  for (const char* key : {"status", "zip_mode", "diff_file_list"}) {
    if (!j.contains(key)) throw std::runtime_error(std::string("reply lacks ") + key);
  }
  MobileJsonTable t;
  t.status = ToInt(j["status"], "status");
  t.zip_mode = ToInt(j["zip_mode"], "zip_mode");
  const Json& diff = j["diff_file_list"];
  if (diff.is_object() && diff.contains("list") && diff["list"].is_object()) {
    t.diff_file_list = std::make_shared<DiffFileList>(ListFrom(diff));
  }
  if (j.contains("remote_file_md5")) t.remote_file_md5 = j["remote_file_md5"].get<std::string>();
  if (j.contains("remote_file_size")) t.remote_file_size = ToInt(j["remote_file_size"], "size");
  if (j.contains("remain_file_md5")) t.remain_file_md5 = j["remain_file_md5"].get<std::string>();
  if (j.contains("remain_file_size")) t.remain_file_size = ToInt(j["remain_file_size"], "size");
  return t;
}

}  // namespace orv
