// Drawing a full interface screen in software against a plain memset-and-blit.
//
// A 1280 x 720 overlay canvas holds 200 widgets (a full-screen backdrop, textured panels, half
// of them translucent, in rows) and 40 labels of 50 glyphs each (2,000 glyphs). BM_CanvasPaint
// clears the buffer and paints the canvas (glyph bitmaps are already baked, as after the first
// frame); BM_MemsetAndBlit is the yardstick: the same buffer cleared with memset and one
// full-screen RGB picture copied over it row by row. Both check their pixels after the timed
// loop. BM_FrameWithoutRead runs host frames with the painter installed and nothing reading the
// screen, and checks that nothing was painted.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "host/assets/font.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/render/software_rasterizer.h"
#include "host/render/texture.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "host/screen/screen_pixels.h"
#include "host/ui/canvas.h"
#include "host/ui/canvas_painter.h"
#include "host/ui/canvas_renderer.h"
#include "host/ui/raw_image.h"
#include "host/ui/rect_transform.h"
#include "host/ui/text.h"

namespace {

using namespace orv::host;

constexpr int kW = 1280, kH = 720;
constexpr int kWidgets = 200, kLabels = 40, kGlyphsPerLabel = 50;

std::shared_ptr<Texture2D> Gradient(int w, int h) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), 128,
                               static_cast<uint8_t>(128 + x)});
  auto t = Texture2D::Create(w, h);
  t->SetPixels(w, h, std::move(rgba));
  return t;
}

template <typename T>
std::shared_ptr<T> Add(const std::shared_ptr<SceneObject>& root, const Vector2& pos,
                       const Vector2& size) {
  auto o = SceneObject::Create("w");
  o->transform()->SetParent(root->transform(), false);
  auto c = o->AddComponent<T>();
  auto* rt = RectTransform::Of(o->transform().get());
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(pos);
  return c;
}

// The screen of the benchmark; returns the glyph count laid out.
int BuildScreen() {
  Host::Reset();
  HostLog::SetConsoleEnabled(false);
  Screen::SetResolution(kW, kH, true);
  auto root = SceneObject::Create("Canvas");
  root->AddComponent<Canvas>();
  auto tex = Gradient(64, 64);
  Add<RawImage>(root, {0, 0}, {kW, kH})->SetColor(Color(0.1f, 0.1f, 0.2f, 1));
  for (int i = 1; i < kWidgets; ++i) {
    auto w =
        Add<RawImage>(root, {-560.0f + (i % 20) * 59.0f, -300.0f + (i / 20) * 66.0f}, {120, 90});
    w->SetTexture(tex);
    w->SetColor(Color(1, 1, 1, i % 2 ? 0.6f : 1));
  }
  const std::string line(kGlyphsPerLabel, 'W');
  const auto font = Font::GetBuiltin("Arial.ttf");
  std::vector<std::shared_ptr<Text>> labels;
  for (int i = 0; i < kLabels; ++i) {
    auto t = Add<Text>(root, {-320.0f + (i % 2) * 640.0f, -340.0f + (i / 2) * 34.0f}, {640, 34});
    t->SetFont(font);
    t->SetFontSize(14);
    t->SetText(line);
    labels.push_back(t);
  }
  Canvas::ForceUpdateCanvases();
  Font::UpdateAllGlyphBitmaps();
  int glyphs = 0;
  for (const auto& t : labels) glyphs += t->canvasRenderer()->vertexCount() / 4;
  return glyphs;
}

void BM_CanvasPaint(benchmark::State& state) {
  const int glyphs = BuildScreen();
  SoftwareRasterizer raster;
  for (auto _ : state) {
    raster.Begin(kW, kH, Color32(0, 0, 0, 255));
    CanvasPainter::Paint(raster);
    benchmark::DoNotOptimize(raster.rgb().data());
  }
  // The backdrop covers every pixel, and glyphs drew white-ish ink over the panels.
  const auto& rgb = raster.rgb();
  size_t black = 0, bright = 0;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    black += rgb[i] == 0 && rgb[i + 1] == 0 && rgb[i + 2] == 0;
    bright += rgb[i] > 240 && rgb[i + 1] > 240 && rgb[i + 2] > 240;
  }
  orv::bench::Check(state, glyphs == kLabels * kGlyphsPerLabel && black == 0 && bright > 10000,
                    "the canvas was not drawn");
  state.SetBytesProcessed(state.iterations() * kW * kH * 3);
  Host::Reset();
}
BENCHMARK(BM_CanvasPaint)->Unit(benchmark::kMillisecond);

void BM_MemsetAndBlit(benchmark::State& state) {
  std::vector<uint8_t> picture(static_cast<size_t>(kW) * kH * 3);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7 + 1);
  std::vector<uint8_t> buffer(picture.size());
  for (auto _ : state) {
    std::memset(buffer.data(), 0, buffer.size());
    for (int y = 0; y < kH; ++y) {
      const size_t row = static_cast<size_t>(y) * kW * 3;
      std::memcpy(&buffer[row], &picture[row], static_cast<size_t>(kW) * 3);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  orv::bench::Check(state, buffer == picture, "the blit copied the wrong bytes");
  state.SetBytesProcessed(state.iterations() * kW * kH * 3);
}
BENCHMARK(BM_MemsetAndBlit)->Unit(benchmark::kMillisecond);

void BM_FrameWithoutRead(benchmark::State& state) {
  BuildScreen();
  CanvasPainter::Install();
  for (auto _ : state) Host::Frame(0.02);
  orv::bench::Check(state, ScreenPixels::paintCount() == 0, "a frame nobody read was painted");
  Host::Reset();
}
BENCHMARK(BM_FrameWithoutRead);

}  // namespace
