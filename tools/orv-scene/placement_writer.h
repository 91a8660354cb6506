#pragma once
// Writes a scene's effect placements (the text asset "map_effect_info"): the list message with
// one KitonTransformInfoProto per placement in order, optionally with fields the engine does not
// know, to show they are skipped. Stateless.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/scene_records.pb.h"

namespace orv::tools {

struct PlacementSpec {
  KitonTransformInfoProto record;
  // Extra fields (tag, wire type 0, 1, 2 or 5) written after the record's own.
  std::vector<std::pair<int, int>> unknown;
};

std::vector<uint8_t> WritePlacements(const std::vector<PlacementSpec>& placements);
// From a JSON array of objects with the record's fields ("name" optional) and "unknown": an array
// of [tag, wire type] pairs. Throws std::runtime_error on a bad document.
std::vector<PlacementSpec> PlacementsFromJson(const nlohmann::json& doc);

}  // namespace orv::tools
