// Feeds arbitrary bytes to the effect placement reader. A list that is read must survive being
// written and read again with the same records in the same order.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/scene/kiton_transform_info_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto list =
      orv::KitonTransformInfoList::Parse(std::span<const uint8_t>(data, size), &error);
  if (!list) {
    if (error.empty()) std::abort();
    return 0;
  }
  orv::KitonTransformInfoListProto again;
  for (const auto& r : *list) *again.add_list() = r;
  const std::string bytes = again.SerializeAsString();
  const auto reread = orv::KitonTransformInfoList::Parse(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
      &error);
  if (!reread || reread->size() != list->size()) std::abort();
  for (size_t i = 0; i < list->size(); ++i) {
    if ((*reread)[i].hashkey() != (*list)[i].hashkey() ||
        (*reread)[i].name() != (*list)[i].name() ||
        (*reread)[i].has_name() != (*list)[i].has_name()) {
      std::abort();
    }
  }
  return 0;
}
