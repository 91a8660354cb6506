#pragma once
// The constants of the map file written by the scene authoring tool: its header values, the zone
// bits of the grid and the tool's own record kinds. Only the header values and the zone bits are
// read by the engine; the scene-object records are declared for the tool's files. Stateless.

#include <cstdint>
#include <optional>
#include <string>

namespace orv {

class SceneConfig {
 public:
  // The header: the bytes "PAMS" in file order, read as one little-endian word.
  static constexpr uint32_t WINCLIENT_SCENE_FILE = 0x534D4150;
  static constexpr uint32_t SCENE_FILE_VERSION = 11;

  // Zone bits of one grid cell; the walk map gives them their meaning.
  static constexpr uint8_t ZONE_TYPE_NONE = 0;
  static constexpr uint8_t ZONE_TYPE_BLOCK = 1;
  static constexpr uint8_t ZONE_TYPE_WAY = 2;
  static constexpr uint8_t ZONE_TYPE_SAFE = 4;
  static constexpr uint8_t ZONE_TYPE_SHADOW = 8;
  static constexpr uint8_t ZONE_TYPE_OBSTRUCTION = 16;

  static constexpr int MINIMAP_RES_LIFE_TIME = 60000;

  enum class ShieldLevel : int32_t {
    SHIELD_LEVEL_BEGIN = 1,
    SHIELD_LEVEL_MAX = 10,
  };

  enum class SceneObjectType : int32_t {
    OBJECT_TYPE_NONE = -1,
    OBJECT_TYPE_MONSTER = 0,
    OBJECT_TYPE_NPC = 1,
    OBJECT_TYPE_COLLECT = 2,
    OBJECT_TYPE_TRANS = 3,
  };

  // The tool's tile and scene-object records.
  struct TileBase {
    std::optional<std::string> tile_name;
    int32_t type = 0;
  };
  struct ObjectBase {
    uint32_t id = 0;
    int32_t type = 0;
    int32_t pos_x = 0;
    int32_t pos_y = 0;
    int32_t width = 0;
    int32_t height = 0;
  };
};

}  // namespace orv
