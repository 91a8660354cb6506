#pragma once
// The background record of a map file and its reader (read only to step over it). Stateless.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/foundation/x_read_stream.h"

namespace orv {

struct BackGroundBase {
  std::optional<std::string> base_map;
  int32_t base_cam_x = 0;
  int32_t base_cam_y = 0;
  int32_t base_cam_ratio = 0;
  int32_t base_map_width = 0;
  int32_t base_map_height = 0;
  int32_t ori_map_width = 0;
  int32_t ori_map_height = 0;
};

class BackGroundInfo {
 public:
  static XReadStream& readFromStream(XReadStream& stream, BackGroundBase& info);
  // Only resets the record.
  static XReadStream& writeToStream(XReadStream& stream, BackGroundBase& info);
};

}  // namespace orv
