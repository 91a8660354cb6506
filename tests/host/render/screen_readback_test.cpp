// Reading the screen's pixels back into textures, and textures filled mip level by level.
#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/render/render_texture.h"
#include "host/render/texture.h"
#include "host/screen/screen.h"
#include "host/screen/screen_pixels.h"

namespace orv::host {
namespace {

Color32 Pattern(int x, int y) {
  return {static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 5),
          static_cast<uint8_t>((x + y) % 256), 255};
}

class ScreenReadbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    Screen::SetResolution(64, 32, true);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) ScreenPixels::SetPixel(x, y, Pattern(x, y));
  }
  void TearDown() override {
    Host::Reset();
    Screen::Reset();
  }
};

TEST_F(ScreenReadbackTest, ARectangleOfTheScreenLandsInTheTexture) {
  ASSERT_EQ(ScreenPixels::pixels().size(), 64u * 32 * 3);
  // Rows are stored from the top: the first bytes are the top-left pixel (0, 31).
  EXPECT_EQ(ScreenPixels::pixels()[1], Pattern(0, 31).g);

  auto shot = Texture2D::Create(20, 10, TextureFormat::RGB24, false, "shot");
  shot->ReadPixels({10, 5, 20, 10}, 0, 0);
  shot->Apply();
  EXPECT_EQ(shot->format(), TextureFormat::RGB24);
  EXPECT_EQ(shot->mipmapCount(), 1);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      ASSERT_EQ(shot->GetPixel(x, y), Pattern(10 + x, 5 + y));
    }
}

TEST_F(ScreenReadbackTest, WhatLiesOutsideIsLeftOutAndRenderTexturesReadBlack) {
  auto t = Texture2D::Create(8, 8, TextureFormat::RGB24);
  // Four pixels of the rectangle lie inside the screen's top-right corner.
  t->ReadPixels({62, 30, 8, 8}, 0, 0);
  EXPECT_EQ(t->GetPixel(0, 0), Pattern(62, 30));
  EXPECT_EQ(t->GetPixel(1, 1), Pattern(63, 31));
  EXPECT_EQ(t->GetPixel(2, 2), Color32(0, 0, 0, 0));  // never written
  // A destination corner that pushes the rectangle past the texture.
  t->ReadPixels({0, 0, 8, 8}, 6, 6);
  EXPECT_EQ(t->GetPixel(7, 7), Pattern(1, 1));

  auto rt = RenderTexture::GetTemporary(16, 16);
  RenderTexture::SetActive(rt);
  t->ReadPixels({0, 0, 4, 4}, 0, 0);
  EXPECT_EQ(t->GetPixel(3, 3), Color32(0, 0, 0, 255));
  RenderTexture::SetActive(nullptr);
  RenderTexture::ReleaseTemporary(rt);
}

TEST_F(ScreenReadbackTest, MipLevelsAreFilledOneByOne) {
  auto t = Texture2D::Create(8, 4, TextureFormat::RGB24, true, "mips");
  ASSERT_EQ(t->mipmapCount(), 4);  // 8x4, 4x2, 2x1, 1x1
  const Color32 colours[] = {
      {255, 0, 255, 255}, {255, 235, 4, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}};
  const int sizes[] = {32, 8, 2, 1};
  for (int level = 0; level < 4; ++level)
    ASSERT_TRUE(t->SetPixels(std::vector<Color32>(sizes[level], colours[level]), level));
  EXPECT_FALSE(t->SetPixels(std::vector<Color32>(3, colours[0]), 1));  // wrong count
  EXPECT_FALSE(t->SetPixels(std::vector<Color32>(1, colours[0]), 4));  // no such level
  for (int level = 0; level < 4; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(t->GetPixel(0, 0, level), colours[level]);
  }
  t->Apply(false, true);  // kept as filled, then no longer readable
  EXPECT_FALSE(t->isReadable());
  EXPECT_EQ(t->GetPixel(0, 0, 2), Color32());

  // Applied with mip maps: each level is the average of the one above.
  auto g = Texture2D::Create(2, 2, TextureFormat::RGBA32, true);
  g->SetPixels({{0, 0, 0, 0}, {200, 0, 0, 0}, {0, 100, 0, 0}, {200, 100, 0, 255}}, 0);
  g->Apply();
  EXPECT_EQ(g->GetPixel(0, 0, 1), Color32(100, 50, 0, 64));
}

}  // namespace
}  // namespace orv::host
