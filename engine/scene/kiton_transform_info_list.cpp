/*
 * Turns the raw bytes of a placements asset into a plain vector, reporting failure through the
 * optional `error`.
 */
#include "engine/scene/kiton_transform_info_list.h"

#include <limits>
#include <utility>

namespace orv {

std::optional<std::vector<KitonTransformInfoProto>> KitonTransformInfoList::Parse(
    std::span<const uint8_t> bytes, std::string* error) {
  // ParseFromArray takes its length as an int, so a larger size would not survive the cast below.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    if (error) *error = "the placements are over 2 GiB";
    return std::nullopt;
  }
  KitonTransformInfoListProto message;
  if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    if (error) *error = "the placements are not a well-formed protocol-buffer message";
    return std::nullopt;
  }
  std::vector<KitonTransformInfoProto> list;
  list.reserve(static_cast<size_t>(message.list_size()));
  // The message is dropped on return, so its records are moved out rather than copied.
  for (auto& record : *message.mutable_list()) list.push_back(std::move(record));
  return list;
}

}  // namespace orv
