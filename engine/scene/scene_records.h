#pragma once
// Scene data records the authoring tools declare beside the article tree and the effect
// placements. Nothing in the engine creates, reads or writes them; they are kept so the tools'
// files have their types here. (Their protocol-buffer siblings are in scene_records.proto.)

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/simple_vecto3.h"

namespace orv {

// A script attached to a placed object, with its properties by name.
struct AttachedScriptInfo {
  std::string scriptName;
  std::string ScenodePathName;
  std::map<std::string, double> floatProp;
  std::map<std::string, int32_t> intProp;
  std::map<std::string, bool> boolProp;
  std::map<std::string, SimpleVecto3> vector3Prop;
};

struct SceneKitonInfo {
  std::string kitonName;
  int32_t hashkey = 0;
  std::string kitonType;
  double kitonPosition_x = 0, kitonPosition_y = 0, kitonPosition_z = 0;
  double kitonRotation_w = 0, kitonRotation_x = 0, kitonRotation_y = 0, kitonRotation_z = 0;
  double kitonScale_x = 0, kitonScale_y = 0, kitonScale_z = 0;
  std::map<std::string, AttachedScriptInfo> attachedScript;
};

struct SceneTreeInfo {
  std::string key;
  std::array<float, 4> localPosition{};
  std::array<float, 4> position{};
  std::array<float, 4> rotate{};
  // Made on first use.
  std::optional<std::vector<SceneTreeInfo>> sceneTreeInfos;

  void Append(SceneTreeInfo child) {
    if (!sceneTreeInfos) sceneTreeInfos.emplace();
    sceneTreeInfos->push_back(std::move(child));
  }
};

struct SceneMatInfo {
  std::string mat_name;
  std::string texture;
};

struct SceneObjectCount {
  int32_t index = 0;
};

struct CamerapathController {};

}  // namespace orv
