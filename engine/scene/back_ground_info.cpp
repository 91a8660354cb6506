/*
 * Fills a background record from a stream field by field; the write direction leaves the stream
 * untouched.
 */
#include "engine/scene/back_ground_info.h"

namespace orv {

XReadStream& BackGroundInfo::readFromStream(XReadStream& stream, BackGroundBase& info) {
  // The read order is the stored layout: swapping two int32 reads would still compile but exchange
  // their values.
  stream.Read(info.base_map);
  stream.Read(info.base_cam_x);
  stream.Read(info.base_cam_y);
  stream.Read(info.base_cam_ratio);
  stream.Read(info.base_map_width);
  stream.Read(info.base_map_height);
  stream.Read(info.ori_map_width);
  stream.Read(info.ori_map_height);
  return stream;
}

XReadStream& BackGroundInfo::writeToStream(XReadStream& stream, BackGroundBase& info) {
  info = BackGroundBase{};
  return stream;
}

}  // namespace orv
