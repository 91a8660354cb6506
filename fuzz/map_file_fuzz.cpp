// Feeds arbitrary bytes to the map reader: whole map files (first byte even) or, since random
// bytes seldom inflate, inflated bodies handed straight to AnalyseMapInfo (first byte odd). A
// grid, when one is read, must have the stated size and stay within 4096 x 4096.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/foundation/x_read_stream.h"
#include "engine/scene/terrain_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool body_only = data[0] & 1;
  std::span<const uint8_t> rest(data + 1, size - 1);
  orv::TerrainLoader loader;
  if (body_only) {
    orv::XReadStream stream(std::vector<uint8_t>(rest.begin(), rest.end()),
                            static_cast<uint32_t>(rest.size()));
    std::string failure;
    loader.AnalyseMapInfo(stream, &failure);
  } else {
    loader.loadMapFile(rest);
  }
  if (loader.mask_width < 0 || loader.mask_width > 4096 || loader.mask_height < 0 ||
      loader.mask_height > 4096 || loader.m_v->size() != size_t(loader.mask_width)) {
    std::abort();
  }
  for (const auto& column : *loader.m_v) {
    if (column.size() != size_t(loader.mask_height)) std::abort();
  }
  return 0;
}
