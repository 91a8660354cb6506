/*
 * Reads one tile sprite record field by field. The order of the reads is the record's layout in
 * the map file, so moving, adding or dropping one misreads whatever follows it.
 */
#include "engine/scene/tile_sprite_info.h"

namespace orv {

XReadStream& TileSpriteInfo::readFromStream(XReadStream& stream, TileSpriteBase& info) {
  stream.Read(info.type);
  stream.Read(info.name);
  stream.Read(info.level);
  stream.Read(info.pos_x);
  stream.Read(info.pos_y);
  stream.Read(info.start_x);
  stream.Read(info.start_y);
  stream.Read(info.end_x);
  stream.Read(info.end_y);
  stream.Read(info.degree);
  stream.Read(info.scale_x);
  stream.Read(info.scale_y);
  stream.Read(info.shield_level);
  return stream;
}

XReadStream& TileSpriteInfo::writeToStream(XReadStream& stream, TileSpriteBase& info) {
  info = TileSpriteBase{};
  return stream;
}

}  // namespace orv
