/*
 * Builds the two shared scratch strings on first use and fills the layer numbers through a name
 * lookup that the caller can supply.
 */
#include "engine/foundation/common_const.h"

#include "host/scene/layer_mask.h"

namespace orv {
namespace {

std::string MakeBuilder() {
  std::string s;
  // Reserved once, so text within 400 characters needs no reallocation.
  s.reserve(400);
  return s;
}

}  // namespace

std::string& CommonConst::StringBuffer() {
  static std::string b = MakeBuilder();
  return b;
}

std::string& CommonConst::LogStringBuffer() {
  static std::string b = MakeBuilder();
  return b;
}

void CommonConst::InitLayers(const std::function<int(std::string_view)>& name_to_layer) {
  struct Entry {
    int* field;
    const char* name;
  };
  // A layer field without a row here keeps its initial 0.
  const Entry entries[] = {
      {&UILayer, "UI"},
      {&TerrainLayer, "Terrain"},
      {&UserLayer, "User"},
      {&PlayerLayer, "Player"},
      {&MonsterLayer, "Monster"},
      {&NpcLayer, "NPC"},
      {&ItemLayer, "ItemObject"},
      {&AvatarLayer, "Avatar"},
      {&EffectLayer, "Effect"},
      {&AttachEffectLayer, "AttachEffect"},
      {&SceneEffectLayer, "SceneEffect"},
      {&AirWallLayer, "AirWall"},
      {&WaterLayer, "Water"},
  };
  // An empty lookup function sets each listed field to -1, for which LayerMask returns 0.
  for (const auto& e : entries) *e.field = name_to_layer ? name_to_layer(e.name) : -1;
}

void CommonConst::InitLayers() { InitLayers(&host::LayerMask::NameToLayer); }

}  // namespace orv
