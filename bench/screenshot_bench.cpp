// A 1280 x 720 screenshot: the screen read back into an RGB texture, encoded as PNG and written
// (Texture2D::ReadPixels, ScreenUtil::EncodeToPNG, the atomic write), against stb's PNG writer
// on the same RGB picture plus a plain write. The road is checked: the file decodes to the
// screen's picture size.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "engine/platform/screen_util.h"
#include "host/files/files.h"
#include "host/image/image_codec.h"
#include "host/render/texture.h"
#include "host/screen/screen.h"
#include "host/screen/screen_pixels.h"

namespace {

// Both roads use this size for their pixels, and the decoded file is checked against it.
constexpr int kW = 1280;
constexpr int kH = 720;

// A picture with some structure (gradients and stripes), as a drawn frame has.
const std::vector<uint8_t>& Picture() {
  // Built once, on the first call. The stb loop asks for it inside the timing, so rebuilding it
  // there would be charged to the encoder.
  static const std::vector<uint8_t> rgb = [] {
    std::vector<uint8_t> p(static_cast<size_t>(kW) * kH * 3);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // Rows are packed with no padding, three bytes a pixel: (x 2, y 1) starts at (1 * 1280 +
        // 2) * 3 = 3846.
        uint8_t* px = p.data() + (static_cast<size_t>(y) * kW + x) * 3;
        // Scaled to stay within a byte: the last column gives 1279 * 255 / 1280 = 254.
        px[0] = static_cast<uint8_t>(x * 255 / kW);
        px[1] = static_cast<uint8_t>(y * 255 / kH);
        // Squares of 16 pixels alternate between 0 and 180: x 16, y 0 gives 180, while x 16, y 16
        // gives 0 again.
        px[2] = static_cast<uint8_t>(((x / 16 + y / 16) % 2) * 180);
      }
    return p;
  }();
  return rgb;
}

std::filesystem::path Scratch() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / "orv-screenshot-bench";
    std::filesystem::create_directories(d);
    orv::bench::RemoveAtExit(d);
    return d;
  }();
  return dir;
}

// A file that can't be opened reads as an empty string, which is handed to Decode like any other
// content. Width and height are compared, not pixel values.
bool DecodesToScreen(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto image = orv::host::image::Decode(bytes);
  return image && image->width == kW && image->height == kH;
}

void BM_ReadBackEncodeWrite(benchmark::State& state) {
  orv::host::Screen::SetResolution(kW, kH, true);
  // The screen is filled before the loop, so the timing starts at the texture's creation.
  if (!orv::bench::Check(state, orv::host::ScreenPixels::SetPixels(Picture()), "screen not set"))
    return;
  const std::string path = (Scratch() / "ours.png").string();
  bool ok = true;
  for (auto _ : state) {
    auto texture = orv::host::Texture2D::Create(kW, kH, orv::host::TextureFormat::RGB24);
    texture->ReadPixels(orv::host::Rect(0, 0, kW, kH), 0, 0);
    const std::string png = orv::ScreenUtil::EncodeToPNG(*texture);
    std::string error;
    // Each pass replaces the same file, so &= is what keeps an earlier failure from being hidden
    // by a later success.
    ok &= orv::host::AtomicWrite(orv::host::Files::Current(), path, png, &error);
  }
  orv::bench::Check(state, ok && DecodesToScreen(path), "the screenshot was not written whole");
}
BENCHMARK(BM_ReadBackEncodeWrite)->Unit(benchmark::kMillisecond);

// stb's write callback: context is the png string given below, and appending keeps the pieces in
// order if it is called more than once.
void Append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<size_t>(size));
}

void BM_StbPngPlusWrite(benchmark::State& state) {
  const std::string path = (Scratch() / "stb.png").string();
  bool ok = true;
  for (auto _ : state) {
    std::string png;
    // The last argument is the row stride, 1280 * 3 = 3840 bytes. stb returns 0 on failure.
    ok &= stbi_write_png_to_func(&Append, &png, kW, kH, 3, Picture().data(), kW * 3) != 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // The null test comes first, so fwrite is never handed a null file; a short write also counts
    // as failure.
    ok &= f != nullptr && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    if (f) std::fclose(f);
  }
  orv::bench::Check(state, ok && DecodesToScreen(path), "the yardstick's file is wrong");
}
BENCHMARK(BM_StbPngPlusWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
