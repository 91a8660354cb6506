#pragma once
// Reads the effect placements of a scene (the text asset "map_effect_info"): a protocol-buffer
// message whose repeated field 1 holds one KitonTransformInfoProto per placed effect. Stateless;
// any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/scene_records.pb.h"

namespace orv {

class KitonTransformInfoList {
 public:
  // The placements in list order (an empty asset gives none); none, with the reason in `error`,
  // when the bytes are not such a message. A missing field reads as 0, a missing name as none
  // (has_name() false); unknown fields are skipped.
  static std::optional<std::vector<KitonTransformInfoProto>> Parse(std::span<const uint8_t> bytes,
                                                                   std::string* error);
};

}  // namespace orv
