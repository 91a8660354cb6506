/*
 * Reads height, width and path in the order they lie in the stream; the write direction puts
 * nothing into it.
 */
#include "engine/scene/mini_map_info.h"

namespace orv {

XReadStream& MiniMapInfo::readFromStream(XReadStream& stream, MiniMapBase& info) {
  stream.Read(info.minimap_height);
  stream.Read(info.minimap_width);
  stream.Read(info.minimap_path);
  return stream;
}

XReadStream& MiniMapInfo::writeToStream(XReadStream& stream, MiniMapBase& info) {
  info = MiniMapBase{};
  return stream;
}

}  // namespace orv
