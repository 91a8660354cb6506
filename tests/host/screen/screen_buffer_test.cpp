// The screen picture and its read-back into textures, in the platform's bottom-left coordinates.
#include "host/screen/screen_buffer.h"

#include <gtest/gtest.h>

#include "host/render/texture.h"
#include "host/screen/screen.h"

namespace orv::host {
namespace {

// A 4 x 3 screen whose pixel at column x, row r from the top is (x, r, 7).
void Pattern() {
  ASSERT_TRUE(Screen::SetResolution(4, 3, true));
  std::vector<uint8_t> rgb;
  for (int r = 0; r < 3; ++r)
    for (int x = 0; x < 4; ++x) rgb.insert(rgb.end(), {uint8_t(x), uint8_t(r), 7});
  ASSERT_TRUE(ScreenBuffer::SetPixels(std::move(rgb)));
}

// Column x, row r from the top of the texture's pixel array.
std::vector<uint8_t> At(const Texture2D& t, int x, int r) {
  const auto* p = t.pixels().data() + (static_cast<size_t>(r) * t.width() + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

TEST(ScreenBuffer, ReadsARectangleFromTheBottomLeftIntoTheTexture) {
  Pattern();
  auto whole = Texture2D::Create(4, 3, TextureFormat::RGB24);
  ASSERT_TRUE(ScreenBuffer::ReadPixels(*whole, Rect(0, 0, 4, 3), 0, 0));
  EXPECT_EQ(At(*whole, 3, 0), (std::vector<uint8_t>{3, 0, 7, 255}));
  EXPECT_EQ(whole->format(), TextureFormat::RGB24);
  // The 2 x 2 rectangle at (1, 0) is the lower right part of the picture: rows 1 and 2 from
  // the top.
  auto part = Texture2D::Create(2, 2, TextureFormat::RGB24);
  ASSERT_TRUE(ScreenBuffer::ReadPixels(*part, Rect(1, 0, 2, 2), 0, 0));
  EXPECT_EQ(At(*part, 0, 0), (std::vector<uint8_t>{1, 1, 7, 255}));
  EXPECT_EQ(At(*part, 1, 1), (std::vector<uint8_t>{2, 2, 7, 255}));
  // Outside the screen stays as it was (black), and an empty rectangle is refused.
  auto edge = Texture2D::Create(2, 2, TextureFormat::RGB24);
  ASSERT_TRUE(ScreenBuffer::ReadPixels(*edge, Rect(3, 2, 2, 2), 0, 0));
  EXPECT_EQ(At(*edge, 0, 1), (std::vector<uint8_t>{3, 0, 7, 255}));
  EXPECT_EQ(At(*edge, 1, 1), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_FALSE(ScreenBuffer::ReadPixels(*edge, Rect(0, 0, 0, 2), 0, 0));
  // Another screen size shows black; a picture of the wrong size is refused.
  ASSERT_TRUE(Screen::SetResolution(2, 2, true));
  EXPECT_EQ(ScreenBuffer::pixels(), std::vector<uint8_t>(12, 0));
  EXPECT_FALSE(ScreenBuffer::SetPixels(std::vector<uint8_t>(11, 1)));
  Screen::Reset();
}

}  // namespace
}  // namespace orv::host
