/*
 * Builds a map file in memory in two stages. The JSON reader fills a spec, the body writer lays
 * its records end to end as little-endian bytes, and the wrapper puts three header words in front
 * of the zlib-compressed result. The layout has no tags or padding, so the order of the write
 * calls is the format itself. A spec whose overrides are unset gives counts and a stated length
 * that agree with the data, while each override breaks one such agreement on purpose.
 */
#include "tools/orv-scene/map_file_writer.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace orv::tools {

namespace {

// Append-only byte buffer that both the body and the header are built in; nothing written is
// patched later, so each count must be known before its turn comes.
class Body {
 public:
  // Lowest byte first whatever the host's own order: 0x01020304 becomes 04 03 02 01.
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  // Copies the bit pattern instead of converting the value, so 1.0f is written as 00 00 80 3F.
  void F32(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    U32(u);
  }
  // Length then ASCII bytes; no string and an empty one both take only the length.
  void Str(const std::optional<std::string>& s) {
    const std::string text = s.value_or("");
    I32(static_cast<int32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  // Tile sprites and particles share this record, so a change here moves both sections. The braced
  // list below is in file order.
  void Sprite(const TileSpriteBase& t) {
    I32(t.type);
    Str(t.name);
    U32(t.level);
    for (int32_t v : {t.pos_x, t.pos_y, t.start_x, t.start_y, t.end_x, t.end_y, t.degree}) I32(v);
    F32(t.scale_x);
    F32(t.scale_y);
    I32(t.shield_level);
  }
  std::vector<uint8_t> bytes;
};

// Maps one grid character to 0 through 31: '7' gives 7, 'a' gives 10, 'v' gives 31. Upper-case
// letters are refused, not folded.
uint8_t CellValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'v') return static_cast<uint8_t>(c - 'a' + 10);
  if (c == '.') return 0;
  throw std::runtime_error(std::string("grid cell '") + c + "' is not a base-32 digit");
}

}  // namespace

std::vector<uint8_t> WriteMapBody(const MapFileSpec& spec) {
  // Works on a copy, so that deriving the counts leaves the caller's spec alone. With
  // `keep_counts` the header may disagree with the sections, because the loops below follow the
  // lists and not these counts.
  SceneBase s = spec.scene;
  if (!spec.keep_counts) {
    s.tile_sprite_count = static_cast<int32_t>(spec.tile_sprites.size());
    s.particle_count = static_cast<int32_t>(spec.particles.size());
    s.water_count = static_cast<int32_t>(spec.water.size());
  }
  Body b;
  b.I32(s.tile_size);
  b.Str(s.tile_path);
  b.I32(s.map_height);
  b.I32(s.map_width);
  b.I32(s.tile_level);
  b.U32(s.tile_data_size);
  b.U32(s.tile_sprite_data_size);
  b.I32(s.tile_sprite_count);
  b.I32(s.particle_count);
  b.U32(s.mask_data_size);
  b.I32(s.water_count);
  b.I32(s.grid_count);
  b.Str(s.terrain_texture_list);
  b.I32(spec.minimap.minimap_height);
  b.I32(spec.minimap.minimap_width);
  b.Str(spec.minimap.minimap_path);
  const BackGroundBase& g = spec.background;
  b.Str(g.base_map);
  for (int32_t v : {g.base_cam_x, g.base_cam_y, g.base_cam_ratio, g.base_map_width,
                    g.base_map_height, g.ori_map_width, g.ori_map_height}) {
    b.I32(v);
  }
  // Grid entries: a pattern no zone byte or count of the tests uses.
  if (s.grid_count > 0) b.bytes.insert(b.bytes.end(), size_t(s.grid_count) * 16, 0xEE);
  for (const auto& t : spec.tile_sprites) b.Sprite(t);
  for (const auto& t : spec.particles) b.Sprite(t);
  for (const auto& w : spec.water) {
    b.Str(w.texture_name);
    b.F32(w.alpha);
    b.Str(w.water_grid_list);
    b.F32(w.water_speed);
  }
  // Map sizes round up to whole cells of 16, so a width of 33 gives 3 cells; a negative size gives
  // none.
  const int width = s.map_width < 0 ? 0 : (s.map_width + 15) / 16;
  const int height = s.map_height < 0 ? 0 : (s.map_height + 15) / 16;
  const size_t cells = size_t(width) * size_t(height);
  // `grid_bytes` can only shorten the section, as a larger value is capped at the full grid.
  const size_t count = std::min(spec.grid_bytes.value_or(cells), cells);
  for (size_t i = 0; i < count; ++i) {
    // The file runs down each column while the spec holds rows: with a height of 2, byte 3 is x =
    // 1, y = 1. A height of 0 makes `cells` 0, so the loop never gets to divide by it.
    const size_t x = i / size_t(height), y = i % size_t(height);
    uint8_t v = 0;
    // Rows may be short or absent and leave the cell 0. Characters beyond the grid or past `count`
    // are never looked at, so a bad one there raises no error.
    if (y < spec.grid.size() && x < spec.grid[y].size()) v = CellValue(spec.grid[y][x]);
    b.bytes.push_back(v);
  }
  // Comes last so that the cut can fall in any section; a limit at or above the full size changes
  // nothing.
  if (spec.truncate_body && *spec.truncate_body < b.bytes.size()) {
    b.bytes.resize(*spec.truncate_body);
  }
  return b.bytes;
}

std::vector<uint8_t> WrapMapBody(const std::vector<uint8_t>& body, uint32_t fourcc,
                                 uint32_t version, uint32_t orient_length) {
  Body out;
  out.U32(fourcc);
  out.U32(version);
  out.U32(orient_length);
  // compressBound gives the worst-case size, which lets compress2 finish in one call. That call
  // then overwrites `packed_size` with the real length, and only that many bytes are copied out.
  uLongf packed_size = compressBound(static_cast<uLong>(body.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, body.data(), static_cast<uLong>(body.size()), 6) !=
      Z_OK) {
    throw std::runtime_error("the body does not deflate");
  }
  out.bytes.insert(out.bytes.end(), packed.begin(), packed.begin() + long(packed_size));
  return out.bytes;
}

std::vector<uint8_t> WriteMapFile(const MapFileSpec& spec) {
  const auto body = WriteMapBody(spec);
  // The default length is measured after any truncation, so a shortened body still matches its
  // header unless `orient_length` is set as well.
  return WrapMapBody(body, spec.fourcc, spec.version,
                     spec.orient_length.value_or(static_cast<uint32_t>(body.size())));
}

MapFileSpec MapFileSpecFromJson(const nlohmann::json& doc) {
  if (!doc.is_object()) throw std::runtime_error("the map description is not a JSON object");
  MapFileSpec spec;
  spec.scene.map_width = doc.value("map_width", 0);
  spec.scene.map_height = doc.value("map_height", 0);
  spec.scene.grid_count = doc.value("grid_count", 0);
  spec.version = doc.value("version", 11u);
  if (doc.contains("orient_length")) spec.orient_length = doc["orient_length"].get<uint32_t>();
  if (doc.contains("fourcc")) {
    const std::string f = doc["fourcc"].get<std::string>();
    if (f.size() != 4) throw std::runtime_error("fourcc must be four letters");
    spec.fourcc = 0;
    // The first letter goes into the lowest byte, which U32 writes first, so the file shows the
    // letters in the order given: "ABCD" becomes 0x44434241 and is written as 41 42 43 44.
    for (int i = 0; i < 4; ++i) spec.fourcc |= uint32_t(uint8_t(f[size_t(i)])) << (8 * i);
  }
  for (const auto& row : doc.value("grid", nlohmann::json::array())) {
    spec.grid.push_back(row.get<std::string>());
  }
  // Used for both sprite lists. Record members not read here, such as `level` and `degree`, keep
  // the defaults of the struct.
  const auto sprite = [](const nlohmann::json& j) {
    TileSpriteBase t;
    t.type = j.value("type", 0);
    if (j.contains("name")) t.name = j["name"].get<std::string>();
    t.pos_x = j.value("pos_x", 0);
    t.pos_y = j.value("pos_y", 0);
    t.scale_x = j.value("scale_x", 1.0f);
    t.scale_y = j.value("scale_y", 1.0f);
    t.shield_level = j.value("shield_level", 1);
    return t;
  };
  for (const auto& j : doc.value("tile_sprites", nlohmann::json::array())) {
    spec.tile_sprites.push_back(sprite(j));
  }
  for (const auto& j : doc.value("particles", nlohmann::json::array())) {
    spec.particles.push_back(sprite(j));
  }
  for (const auto& j : doc.value("water", nlohmann::json::array())) {
    WaterObjectBase w;
    if (j.contains("texture_name")) w.texture_name = j["texture_name"].get<std::string>();
    w.alpha = j.value("alpha", 1.0f);
    if (j.contains("water_grid_list")) w.water_grid_list = j["water_grid_list"].get<std::string>();
    w.water_speed = j.value("water_speed", 0.0f);
    spec.water.push_back(w);
  }
  return spec;
}

}  // namespace orv::tools
