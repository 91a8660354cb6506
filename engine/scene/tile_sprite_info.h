#pragma once
// The tile sprite record of a map file and its reader; particle records share the layout. Read
// only to step over them. Stateless.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/foundation/x_read_stream.h"

namespace orv {

struct TileSpriteBase {
  int32_t type = 0;
  std::optional<std::string> name;
  uint32_t level = 0;
  int32_t pos_x = 0;
  int32_t pos_y = 0;
  int32_t start_x = 0;
  int32_t start_y = 0;
  int32_t end_x = 0;
  int32_t end_y = 0;
  int32_t degree = 0;
  float scale_x = 0.0f;
  float scale_y = 0.0f;
  int32_t shield_level = 0;  // a SceneConfig::ShieldLevel
};

class TileSpriteInfo {
 public:
  static XReadStream& readFromStream(XReadStream& stream, TileSpriteBase& info);
  // Only resets the record.
  static XReadStream& writeToStream(XReadStream& stream, TileSpriteBase& info);
};

}  // namespace orv
