#pragma once
// One dependency list of the build ("ui_setting.txt", "scene_setting.txt", "effect_setting.txt"
// under "/misc/<os>/"): main asset name to its DependenciesInfo. Read through the versioned read
// of the resource store and parsed once by its reader; main thread only.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/resources/dependencies_info.h"

namespace orv {

class AssetsDependencies {
 public:
  AssetsDependencies() = default;

  // The main asset's record; an absent name gets a new empty record, stored and returned.
  DependenciesInfo& Get(const std::string& mainAsset);

  // The JSON form {"dependenciesDictionary": {name: {"dependenciesinfoDic": {type: [names]}}}}.
  // Text that is not of that form is logged and gives none.
  static std::optional<AssetsDependencies> Parse(std::string_view json);

  // The current copy of a list through the versioned read; none (logged) when missing or bad.
  static std::optional<AssetsDependencies> ReadWithVersion(const std::string& path);

  // "/misc/<os>/ui_setting.txt", ".../scene_setting.txt", ".../effect_setting.txt".
  static std::string UISettingPath();
  static std::string SceneSettingPath();
  static std::string EffectSettingPath();

  std::map<std::string, DependenciesInfo> dependenciesDictionary;
};

}  // namespace orv
