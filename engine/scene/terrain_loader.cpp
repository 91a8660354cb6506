#include "engine/scene/terrain_loader.h"

#include <string>
#include <vector>

#include "engine/foundation/data_deflate.h"
#include "engine/foundation/struct_operate_helper.h"
#include "engine/log/q_log.h"
#include "engine/scene/back_ground_info.h"
#include "engine/scene/mini_map_info.h"
#include "engine/scene/scene_config.h"
#include "engine/scene/scene_info.h"
#include "engine/scene/tile_sprite_info.h"
#include "engine/scene/water_object_info.h"

namespace orv {

namespace {

constexpr const char* kRunsPastEnd = "a record runs past the end of the data";

// Reads `count` records of one kind into one scratch record; stops at the first short read so a
// huge count over a short body costs nothing.
template <typename Record, typename Reader>
bool SkipRecords(XReadStream& stream, int32_t count, Reader read) {
  Record scratch;
  for (int32_t i = 0; i < count && !stream.failed(); ++i) read(stream, scratch);
  return !stream.failed();
}

}  // namespace

void TerrainLoader::loadMapFile(std::span<const uint8_t> bytes) {
  if (bytes.empty()) {
    QLog::Log("No map file set!");
    return;
  }
  std::string failure;
  if (!AnalyseFileToMgr(bytes, &failure) && !failure.empty()) {
    QLog::Log("TerrainLoader AnalyseFileToMgr Error ! Please check the map file! {0}", failure);
  }
}

bool TerrainLoader::AnalyseFileToMgr(std::span<const uint8_t> bytes, std::string* failure) {
  if (bytes.empty()) {
    QLog::LogWarning("Can't Find Terrain Data!");
    return false;
  }
  const auto header = StructOperateHelper::ByteToStruct<MapFileHeader>(bytes);
  if (!header) {
    *failure = "the header is shorter than 12 bytes";
    return false;
  }
  if (header->fourcc != SceneConfig::WINCLIENT_SCENE_FILE) {
    QLog::LogWarning("TerrianFile Format Error!");
    return false;
  }
  if (header->version != SceneConfig::SCENE_FILE_VERSION) {
    QLog::LogWarning("TerrianFile Need Update!");
    return false;
  }
  if (header->orient_length > kMaxBodyLength) {
    *failure = "the body length " + std::to_string(header->orient_length) + " is over 64 MiB";
    return false;
  }
  const auto body = bytes.subspan(sizeof(MapFileHeader));
  const int length = static_cast<int>(header->orient_length);
  std::vector<uint8_t> inflated(header->orient_length);
  // A body that does not inflate is a damaged download, not an engine fault: a warning, never an
  // error line (which would open the alert window).
  if (DataDeflate::Inflate(body, static_cast<int>(body.size()), inflated, length) != length) {
    QLog::LogWarning("TerrainLoader: the map body does not inflate to its stated {0} bytes",
                     length);
    return false;
  }
  XReadStream stream(std::move(inflated), header->orient_length);
  return AnalyseMapInfo(stream, failure);
}

bool TerrainLoader::AnalyseMapInfo(XReadStream& stream, std::string* failure) {
  SceneBase scene;
  MiniMapBase minimap;
  BackGroundBase background;
  SceneInfo::readFromStream(stream, scene);
  MiniMapInfo::readFromStream(stream, minimap);
  BackGroundInfo::readFromStream(stream, background);
  if (stream.failed()) {
    *failure = kRunsPastEnd;
    return false;
  }
  if (scene.grid_count > 0) {
    // 16 bytes per entry, counted in 64 bits; Seek stops at the end of the data.
    const int64_t skip = int64_t{scene.grid_count} * 16;
    stream.Seek(static_cast<int>(std::min<int64_t>(skip, stream.GetSpace())));
  }
  const bool records_ok =
      SkipRecords<TileSpriteBase>(stream, scene.tile_sprite_count,
                                  TileSpriteInfo::readFromStream) &&
      SkipRecords<TileSpriteBase>(stream, scene.particle_count, TileSpriteInfo::readFromStream) &&
      SkipRecords<WaterObjectBase>(stream, scene.water_count, WaterObjectInfo::readFromStream);
  if (!records_ok) {
    *failure = kRunsPastEnd;
    return false;
  }
  if (scene.map_width < 0 || scene.map_height < 0) {
    *failure = "negative map size " + std::to_string(scene.map_width) + " x " +
               std::to_string(scene.map_height);
    return false;
  }
  // In 64 bits: a width near INT32_MAX must not wrap before the check.
  const int64_t width = (int64_t{scene.map_width} + 15) / 16;
  const int64_t height = (int64_t{scene.map_height} + 15) / 16;
  if (width > kMaxGridSide || height > kMaxGridSide) {
    *failure = "a grid of " + std::to_string(width) + " x " + std::to_string(height) +
               " cells is over 4096 x 4096";
    return false;
  }
  mask_width = static_cast<int>(width);
  mask_height = static_cast<int>(height);
  AnalyseZoneData(stream, mask_width, mask_height);
  return true;
}

void TerrainLoader::AnalyseZoneData(XReadStream& stream, int width, int height) {
  auto grid =
      std::make_shared<ZoneGrid>(static_cast<size_t>(std::max(width, 0)),
                                 std::vector<uint8_t>(static_cast<size_t>(std::max(height, 0))));
  stream.Read(*grid, width, height);
  // A short grid section is allowed: the cells it lacks stay ZONE_TYPE_NONE.
  stream.ClearError();
  m_v = std::move(grid);
}

}  // namespace orv
