#pragma once
// The water record of a map file and its reader (read only to step over it). Stateless.

#include <optional>
#include <string>

#include "engine/foundation/x_read_stream.h"

namespace orv {

struct WaterObjectBase {
  std::optional<std::string> texture_name;
  float alpha = 0.0f;
  std::optional<std::string> water_grid_list;
  float water_speed = 0.0f;
};

class WaterObjectInfo {
 public:
  static XReadStream& readFromStream(XReadStream& stream, WaterObjectBase& info);
  // Only resets the record.
  static XReadStream& writeToStream(XReadStream& stream, WaterObjectBase& info);
};

}  // namespace orv
