// A map file typed in from the format's description, field by field, not made by our writer: the
// reader reaches the zone grid through every record kind, and the writer makes the same body.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/terrain_loader.h"
#include "tests/support/zlib_compress.h"
#include "tools/orv-scene/map_file_writer.h"

namespace orv {
namespace {

// The inflated body of a 40 x 17 map: 3 columns of 2 zone bytes.
const std::vector<uint8_t> kBody = {
    // Scene record.
    0x40, 0x00, 0x00, 0x00,                 // tile_size 64
    0x03, 0x00, 0x00, 0x00, 't', '/', 'a',  // tile_path "t/a"
    0x11, 0x00, 0x00, 0x00,                 // map_height 17: two rows of cells
    0x28, 0x00, 0x00, 0x00,                 // map_width 40: three columns
    0x02, 0x00, 0x00, 0x00,                 // tile_level 2
    0x00, 0x00, 0x00, 0x00,                 // tile_data_size
    0x00, 0x00, 0x00, 0x00,                 // tile_sprite_data_size
    0x01, 0x00, 0x00, 0x00,                 // tile_sprite_count 1
    0x01, 0x00, 0x00, 0x00,                 // particle_count 1
    0x06, 0x00, 0x00, 0x00,                 // mask_data_size 6
    0x01, 0x00, 0x00, 0x00,                 // water_count 1
    0x01, 0x00, 0x00, 0x00,                 // grid_count 1
    0x00, 0x00, 0x00, 0x00,                 // terrain_texture_list: no string
    // Minimap record.
    0x09, 0x00, 0x00, 0x00,       // minimap_height 9
    0x0C, 0x00, 0x00, 0x00,       // minimap_width 12
    0x01, 0x00, 0x00, 0x00, 'm',  // minimap_path "m"
    // Background record.
    0x02, 0x00, 0x00, 0x00, 'b', 'g',  // base_map "bg"
    0x01, 0x00, 0x00, 0x00,            // base_cam_x 1
    0x02, 0x00, 0x00, 0x00,            // base_cam_y 2
    0x03, 0x00, 0x00, 0x00,            // base_cam_ratio 3
    0x04, 0x00, 0x00, 0x00,            // base_map_width 4
    0x05, 0x00, 0x00, 0x00,            // base_map_height 5
    0x06, 0x00, 0x00, 0x00,            // ori_map_width 6
    0x07, 0x00, 0x00, 0x00,            // ori_map_height 7
    // One 16-byte grid entry, stepped over.
    0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
    // Tile sprite record.
    0x01, 0x00, 0x00, 0x00,                      // type 1
    0x04, 0x00, 0x00, 0x00, 't', 'r', 'e', 'e',  // name "tree"
    0x03, 0x00, 0x00, 0x00,                      // level 3
    0x0A, 0x00, 0x00, 0x00,                      // pos_x 10
    0x14, 0x00, 0x00, 0x00,                      // pos_y 20
    0x00, 0x00, 0x00, 0x00,                      // start_x
    0x00, 0x00, 0x00, 0x00,                      // start_y
    0x00, 0x00, 0x00, 0x00,                      // end_x
    0x00, 0x00, 0x00, 0x00,                      // end_y
    0x5A, 0x00, 0x00, 0x00,                      // degree 90
    0x00, 0x00, 0xC0, 0x3F,                      // scale_x 1.5
    0x00, 0x00, 0x00, 0x3F,                      // scale_y 0.5
    0x01, 0x00, 0x00, 0x00,                      // shield_level 1
    // Particle record, in the tile sprite layout.
    0x02, 0x00, 0x00, 0x00,  // type 2
    0x00, 0x00, 0x00, 0x00,  // name: no string
    0x00, 0x00, 0x00, 0x00,  // level
    0x00, 0x00, 0x00, 0x00,  // pos_x
    0x00, 0x00, 0x00, 0x00,  // pos_y
    0x00, 0x00, 0x00, 0x00,  // start_x
    0x00, 0x00, 0x00, 0x00,  // start_y
    0x00, 0x00, 0x00, 0x00,  // end_x
    0x00, 0x00, 0x00, 0x00,  // end_y
    0x00, 0x00, 0x00, 0x00,  // degree
    0x00, 0x00, 0x80, 0x3F,  // scale_x 1.0
    0x00, 0x00, 0x80, 0x3F,  // scale_y 1.0
    0x0A, 0x00, 0x00, 0x00,  // shield_level 10
    // Water record.
    0x04, 0x00, 0x00, 0x00, 'l', 'a', 'k', 'e',  // texture_name "lake"
    0x00, 0x00, 0x80, 0x3E,                      // alpha 0.25
    0x03, 0x00, 0x00, 0x00, '1', ',', '2',       // water_grid_list "1,2"
    0x00, 0x00, 0x00, 0x40,                      // water_speed 2.0
    // Zone grid, column after column: column x holds the bytes of cells (x, 0) and (x, 1).
    0x01, 0x04,  // column 0: block; safe
    0x02, 0x00,  // column 1: way; none
    0x10, 0x08,  // column 2: obstruction; shadow
};

std::vector<uint8_t> MapFile(const std::vector<uint8_t>& body) {
  std::vector<uint8_t> file = {
      'P',  'A',  'M',  'S',                                 // fourcc 0x534D4150
      0x0B, 0x00, 0x00, 0x00,                                // version 11
      static_cast<uint8_t>(body.size()),                     // orient_length, low byte first
      static_cast<uint8_t>(body.size() >> 8), 0x00, 0x00,
  };
  const std::string z =
      test::ZlibCompress(std::string(body.begin(), body.end()), /*window_bits=*/15, /*level=*/6);
  file.insert(file.end(), z.begin(), z.end());
  return file;
}

TEST(MapFileFormat, TheReaderReachesTheZoneGridThroughEveryRecordKind) {
  TerrainLoader loader;
  loader.loadMapFile(MapFile(kBody));
  ASSERT_EQ(loader.mask_width, 3);
  ASSERT_EQ(loader.mask_height, 2);
  const ZoneGrid& g = *loader.m_v;
  ASSERT_EQ(g.size(), 3u);
  const std::vector<std::vector<uint8_t>> expect = {{0x01, 0x04}, {0x02, 0x00}, {0x10, 0x08}};
  for (size_t x = 0; x < 3; ++x) {
    SCOPED_TRACE(x);
    ASSERT_EQ(g[x].size(), 2u);
    EXPECT_EQ(g[x][0], expect[x][0]);
    EXPECT_EQ(g[x][1], expect[x][1]);
  }
}

TEST(MapFileFormat, TheWriterMakesTheSameBody) {
  tools::MapFileSpec spec;
  spec.keep_counts = true;
  spec.scene.tile_size = 64;
  spec.scene.tile_path = "t/a";
  spec.scene.map_height = 17;
  spec.scene.map_width = 40;
  spec.scene.tile_level = 2;
  spec.scene.tile_sprite_count = 1;
  spec.scene.particle_count = 1;
  spec.scene.mask_data_size = 6;
  spec.scene.water_count = 1;
  spec.scene.grid_count = 1;
  spec.minimap = {.minimap_height = 9, .minimap_width = 12, .minimap_path = "m"};
  spec.background = {.base_map = "bg",
                     .base_cam_x = 1,
                     .base_cam_y = 2,
                     .base_cam_ratio = 3,
                     .base_map_width = 4,
                     .base_map_height = 5,
                     .ori_map_width = 6,
                     .ori_map_height = 7};
  TileSpriteBase sprite;
  sprite.type = 1;
  sprite.name = "tree";
  sprite.level = 3;
  sprite.pos_x = 10;
  sprite.pos_y = 20;
  sprite.degree = 90;
  sprite.scale_x = 1.5f;
  sprite.scale_y = 0.5f;
  sprite.shield_level = 1;
  spec.tile_sprites = {sprite};
  TileSpriteBase particle;
  particle.type = 2;
  particle.scale_x = 1.0f;
  particle.scale_y = 1.0f;
  particle.shield_level = 10;
  spec.particles = {particle};
  WaterObjectBase water;
  water.texture_name = "lake";
  water.alpha = 0.25f;
  water.water_grid_list = "1,2";
  water.water_speed = 2.0f;
  spec.water = {water};
  spec.grid = {"12g", "4.8"};  // row y, cell x, in base-32 digits
  EXPECT_EQ(tools::WriteMapBody(spec), kBody);
}

}  // namespace
}  // namespace orv
