#pragma once
// The game's render layers, named in one table before the engine reads them by name
// (CommonConst::InitLayers, when the driver is made). The host's own defaults stay (Water is 4).
// Inline, so that the test worlds name the same layers without linking the runner.

#include "host/scene/layer_mask.h"

namespace orv::app {

inline void NameGameLayers() {
  struct Entry {
    int layer;
    const char* name;
  };
  static constexpr Entry kLayers[] = {
      {8, "Terrain"},      {9, "User"},        {10, "Player"}, {11, "Monster"},
      {12, "NPC"},         {13, "ItemObject"}, {14, "Effect"}, {15, "AttachEffect"},
      {16, "SceneEffect"}, {17, "AirWall"},
  };
  for (const auto& e : kLayers) host::LayerMask::SetLayerName(e.layer, e.name);
}

}  // namespace orv::app
