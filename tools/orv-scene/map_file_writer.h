#pragma once
// Writes map files the engine's TerrainLoader reads: the 12-byte header, then the deflated body
// (scene, minimap and background records, grid entries, tile sprites, particles, water, the zone
// grid column by column). Faults for tests are plain fields: another fourcc or version, a stated
// length that differs, a body cut short, a grid section short of cells. Stateless.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/back_ground_info.h"
#include "engine/scene/mini_map_info.h"
#include "engine/scene/scene_info.h"
#include "engine/scene/tile_sprite_info.h"
#include "engine/scene/water_object_info.h"

namespace orv::tools {

struct MapFileSpec {
  uint32_t fourcc = 0x534D4150;
  uint32_t version = 11;
  // The stated inflated length; the body's real length when none.
  std::optional<uint32_t> orient_length;
  SceneBase scene;  // the counts are taken from the lists below unless `keep_counts`
  bool keep_counts = false;
  MiniMapBase minimap;
  BackGroundBase background;
  std::vector<TileSpriteBase> tile_sprites;
  std::vector<TileSpriteBase> particles;
  std::vector<WaterObjectBase> water;
  // Rows of the zone grid (row y, character x; base-32 digits "0"-"9", "a"-"v", "." for 0);
  // missing cells are 0.
  std::vector<std::string> grid;
  // How many grid bytes to write; all of them when none.
  std::optional<size_t> grid_bytes;
  // Cuts the inflated body to this many bytes before it is deflated.
  std::optional<size_t> truncate_body;
};

// The inflated body alone.
std::vector<uint8_t> WriteMapBody(const MapFileSpec& spec);
// The whole file.
std::vector<uint8_t> WriteMapFile(const MapFileSpec& spec);
// The header with a deflated `body`.
std::vector<uint8_t> WrapMapBody(const std::vector<uint8_t>& body, uint32_t fourcc,
                                 uint32_t version, uint32_t orient_length);
// A spec from JSON: "map_width", "map_height", "grid", "grid_count", "tile_sprites",
// "particles" and "water" (arrays of objects with the record fields), "fourcc" (four letters in
// file order), "version", "orient_length". Throws std::runtime_error on a bad document.
MapFileSpec MapFileSpecFromJson(const nlohmann::json& doc);

}  // namespace orv::tools
