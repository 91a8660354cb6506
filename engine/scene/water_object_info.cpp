/*
 * Reads one water record in file order. The reads must keep this order, or the rest of the stream
 * is misread.
 */
#include "engine/scene/water_object_info.h"

namespace orv {

XReadStream& WaterObjectInfo::readFromStream(XReadStream& stream, WaterObjectBase& info) {
  stream.Read(info.texture_name);
  stream.Read(info.alpha);
  stream.Read(info.water_grid_list);
  stream.Read(info.water_speed);
  return stream;
}

XReadStream& WaterObjectInfo::writeToStream(XReadStream& stream, WaterObjectBase& info) {
  info = WaterObjectBase{};
  return stream;
}

}  // namespace orv
