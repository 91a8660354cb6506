#pragma once
// The scene record at the head of a map file's body and its reader. The reader only moves the
// stream past the record; the record's counts tell the map reader what follows. Stateless.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/foundation/x_read_stream.h"

namespace orv {

struct SceneBase {
  int32_t tile_size = 0;
  std::optional<std::string> tile_path;
  int32_t map_height = 0;  // one zone cell per 16 units
  int32_t map_width = 0;
  int32_t tile_level = 0;
  uint32_t tile_data_size = 0;
  uint32_t tile_sprite_data_size = 0;
  int32_t tile_sprite_count = 0;
  int32_t particle_count = 0;
  uint32_t mask_data_size = 0;
  int32_t water_count = 0;
  int32_t grid_count = 0;  // 16-byte grid entries after the background record
  std::optional<std::string> terrain_texture_list;
};

class SceneInfo {
 public:
  // Reads the record in file order; a short stream leaves `stream.failed()` set.
  static XReadStream& readFromStream(XReadStream& stream, SceneBase& info);
  // The engine writes no map files: this only resets the record.
  static XReadStream& writeToStream(XReadStream& stream, SceneBase& info);
};

}  // namespace orv
