#pragma once
// The minimap record of a map file and its reader (read only to step over it). Stateless.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/foundation/x_read_stream.h"

namespace orv {

struct MiniMapBase {
  int32_t minimap_height = 0;
  int32_t minimap_width = 0;
  std::optional<std::string> minimap_path;
};

class MiniMapInfo {
 public:
  static XReadStream& readFromStream(XReadStream& stream, MiniMapBase& info);
  // Only resets the record.
  static XReadStream& writeToStream(XReadStream& stream, MiniMapBase& info);
};

}  // namespace orv
