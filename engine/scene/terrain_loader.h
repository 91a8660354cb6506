#pragma once
// Reads a scene's map file (the text asset "map_data") and keeps its zone grid; every other record
// of the file is only stepped over. The grid is handed on by reference: the walk map's path finder
// holds this very object, so cell changes it makes are seen through `m_v`. Main thread only.
//
// Outside bytes: the body length, the inflated length and the grid size are checked before any
// buffer is sized from them. Without a grid `m_v` stays empty and the sizes stay 0.

#include <cstdint>
#include <span>
#include <string>

#include "engine/foundation/x_read_stream.h"
#include "engine/scene/zone_grid.h"

namespace orv {

// The 12 uncompressed bytes in front of the deflated body.
struct MapFileHeader {
  uint32_t fourcc;
  uint32_t version;
  uint32_t orient_length;  // byte count of the inflated body
};

class TerrainLoader {
 public:
  // Limits on what a header or a scene record may ask for.
  static constexpr uint32_t kMaxBodyLength = 64u << 20;
  static constexpr int kMaxGridSide = 4096;

  explicit TerrainLoader(int gird_size = 16) : gird_size(gird_size) {}

  // Reads a map file; a failure is logged and leaves no grid.
  void loadMapFile(std::span<const uint8_t> bytes);

  // Checks the header, inflates the body and parses it. False when no grid was read; `failure`
  // then holds what was wrong with the data, or stays empty when a warning already told (no data,
  // another format, another version).
  bool AnalyseFileToMgr(std::span<const uint8_t> bytes, std::string* failure);
  // Parses an inflated body up to and including the zone grid.
  bool AnalyseMapInfo(XReadStream& stream, std::string* failure);
  // Allocates a width x height grid and fills it column by column; a short section leaves the
  // missing cells ZONE_TYPE_NONE.
  void AnalyseZoneData(XReadStream& stream, int width, int height);

  int gird_size;
  int mask_width = 0;
  int mask_height = 0;
  SharedZoneGrid m_v = std::make_shared<ZoneGrid>();
};

}  // namespace orv
