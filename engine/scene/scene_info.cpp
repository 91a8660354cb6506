/*
 * Reads the scene record one field at a time; the order of the reads is the file layout, so
 * moving, adding or dropping one shifts the fields after it.
 */
#include "engine/scene/scene_info.h"

namespace orv {

XReadStream& SceneInfo::readFromStream(XReadStream& stream, SceneBase& info) {
  stream.Read(info.tile_size);
  stream.Read(info.tile_path);
  stream.Read(info.map_height);
  stream.Read(info.map_width);
  stream.Read(info.tile_level);
  stream.Read(info.tile_data_size);
  stream.Read(info.tile_sprite_data_size);
  stream.Read(info.tile_sprite_count);
  stream.Read(info.particle_count);
  stream.Read(info.mask_data_size);
  stream.Read(info.water_count);
  stream.Read(info.grid_count);
  stream.Read(info.terrain_texture_list);
  return stream;
}

XReadStream& SceneInfo::writeToStream(XReadStream& stream, SceneBase& info) {
  info = SceneBase{};
  return stream;
}

}  // namespace orv
