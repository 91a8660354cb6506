/*
 * Turns the JSON text of a dependency list into nested maps and builds the platform-specific paths
 * the lists are read from. ReadWithVersion fetches the bytes through ResService and passes them to
 * Parse, which checks the shape at every level. One malformed record rejects the whole list, so a
 * caller gets a complete list or none.
 */
#include "engine/resources/assets_dependencies.h"

#include <nlohmann/json.hpp>

#include "engine/foundation/common_proxy.h"
#include "engine/log/q_log.h"
#include "engine/resources/res_service.h"

namespace orv {

DependenciesInfo& AssetsDependencies::Get(const std::string& mainAsset) {
  // The map's operator[] inserts on a miss, so even a lookup can grow the dictionary. The
  // reference stays valid when other names are added later, as std::map does not move its nodes.
  return dependenciesDictionary[mainAsset];
}

std::optional<AssetsDependencies> AssetsDependencies::Parse(std::string_view json) {
  // With exceptions off, a syntax error yields a discarded value, which the next check turns into
  // a logged failure.
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    QLog::LogError("AssetsDependencies parse error: not a JSON object");
    return std::nullopt;
  }
  AssetsDependencies out;
  auto dict = doc.find("dependenciesDictionary");
  // A missing or null dictionary counts as a valid empty list, not as an error.
  if (dict == doc.end() || dict->is_null()) return out;
  if (!dict->is_object()) {
    QLog::LogError("AssetsDependencies parse error: dependenciesDictionary is not an object");
    return std::nullopt;
  }
  for (const auto& [main_asset, record] : dict->items()) {
    DependenciesInfo& info = out.dependenciesDictionary[main_asset];
    if (!record.is_object()) {
      QLog::LogError("AssetsDependencies parse error: record of [{0}] is not an object",
                     main_asset);
      return std::nullopt;
    }
    auto dic = record.find("dependenciesinfoDic");
    // The record is already stored at this point, so an asset without this key keeps an entry
    // whose optional stays unset; an empty object sets the optional to an empty map.
    if (dic == record.end() || dic->is_null()) continue;
    if (!dic->is_object()) {
      QLog::LogError(
          "AssetsDependencies parse error: dependenciesinfoDic of [{0}] is not an object",
          main_asset);
      return std::nullopt;
    }
    info.dependenciesinfoDic.emplace();
    for (const auto& [type, names] : dic->items()) {
      // The type is entered before its names are read, so an empty array still leaves the type
      // present with an empty list.
      auto& list = (*info.dependenciesinfoDic)[type];
      if (!names.is_array()) {
        QLog::LogError("AssetsDependencies parse error: [{0}].[{1}] is not an array", main_asset,
                       type);
        return std::nullopt;
      }
      for (const auto& n : names) {
        if (!n.is_string()) {
          QLog::LogError("AssetsDependencies parse error: [{0}].[{1}] holds a non-text name",
                         main_asset, type);
          return std::nullopt;
        }
        list.push_back(n.get<std::string>());
      }
    }
  }
  return out;
}

std::optional<AssetsDependencies> AssetsDependencies::ReadWithVersion(const std::string& path) {
  auto bytes = ResService::Instance().ReadFileWithVersion(path);
  if (!bytes) {
    QLog::LogError("AssetsDependencies read error: {0} not found", path);
    return std::nullopt;
  }
  auto deps = Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!deps) QLog::LogError("AssetsDependencies read error: {0} is not a dependency list", path);
  return deps;
}

std::string AssetsDependencies::UISettingPath() {
  return "/misc/" + CommonProxy::GetPlatForm() + "/ui_setting.txt";
}
std::string AssetsDependencies::SceneSettingPath() {
  return "/misc/" + CommonProxy::GetPlatForm() + "/scene_setting.txt";
}
std::string AssetsDependencies::EffectSettingPath() {
  return "/misc/" + CommonProxy::GetPlatForm() + "/effect_setting.txt";
}

}  // namespace orv
