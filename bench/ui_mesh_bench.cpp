// The drawing side of the interface toolkit against plain loops doing the same writes.
//
// Glyph quads: a text of 2,000 visible characters in the built-in font. BM_TextRebuild is the
// whole rebuild through the graphic step (layout with the font's character info, the mesh fill,
// the canvas renderer's copy); BM_GlyphQuadsIntoVertexHelper only populates the vertex helper
// with the laid-out quads, as the text's mesh fill does; BM_PlainVertexWrite is the yardstick,
// a loop writing the same vertex records and indices into reserved arrays.
//
// Images: 1,000 simple images under one canvas, all marked dirty every iteration, through the
// graphic step (BM_GraphicStepImages), against a loop computing the same quads from the same
// rects (BM_PlainImageQuads). Each side checks its output after the timed loop, so a broken road
// cannot report a fast time.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "host/ui/canvas.h"
#include "host/ui/canvas_renderer.h"
#include "host/ui/canvas_update_registry.h"
#include "host/ui/image.h"
#include "host/ui/rect_transform.h"
#include "host/ui/text.h"
#include "host/ui/vertex_helper.h"

namespace {

using namespace orv::host;

constexpr int kGlyphs = 2000;
constexpr int kImages = 1000;

std::string GlyphText() {
  std::string s;
  for (int i = 0; i < kGlyphs; ++i) {
    s.push_back(static_cast<char>('a' + i % 26));
    if (i % 50 == 49) s.push_back('\n');
  }
  return s;
}

struct TextScene {
  TextScene() {
    Host::Reset();
    HostLog::SetConsoleEnabled(false);
    Screen::SetResolution(1080, 1920, true);
    canvas = SceneObject::Create("canvas")->AddComponent<Canvas>();
    auto o = SceneObject::Create("text");
    o->transform()->SetParent(canvas->transform(), false);
    text = o->AddComponent<Text>();
    RectTransform::Of(o->transform().get())->SetSizeDelta({1000, 1800});
    text->SetFont(Font::GetBuiltin("Arial.ttf"));
    text->SetFontSize(16);
    text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    text->SetVerticalOverflow(VerticalWrapMode::Overflow);
    text->SetText(GlyphText());
    CanvasUpdateRegistry::PerformUpdate();
  }
  ~TextScene() {
    Host::Reset();
    Screen::Reset();
  }
  std::shared_ptr<Canvas> canvas;
  std::shared_ptr<Text> text;
};

void BM_TextRebuild(benchmark::State& state) {
  TextScene scene;
  for (auto _ : state) {
    scene.text->SetVerticesDirty();
    CanvasUpdateRegistry::PerformUpdate();
  }
  if (scene.text->canvasRenderer()->vertexCount() != 4 * kGlyphs)
    orv::bench::Fail(state, "the text did not build one quad per character");
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_TextRebuild);

void BM_GlyphQuadsIntoVertexHelper(benchmark::State& state) {
  TextScene scene;
  const auto& v = scene.text->cachedTextGenerator().verts();
  VertexHelper vh;
  for (auto _ : state) {
    vh.Clear();
    for (size_t i = 0; i + 3 < v.size(); i += 4)
      vh.AddUIVertexQuad({v[i], v[i + 1], v[i + 2], v[i + 3]});
    benchmark::DoNotOptimize(vh.vertices().data());
  }
  if (vh.currentVertCount() != 4 * kGlyphs ||
      std::memcmp(vh.vertices().data(), v.data(), v.size() * sizeof(UIVertex)) != 0)
    orv::bench::Fail(state, "the vertex helper lost quads");
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_GlyphQuadsIntoVertexHelper);

void BM_PlainVertexWrite(benchmark::State& state) {
  TextScene scene;
  const auto& v = scene.text->cachedTextGenerator().verts();
  std::vector<UIVertex> out(v.size());
  std::vector<int> idx(v.size() / 4 * 6);
  for (auto _ : state) {
    for (size_t q = 0; q < v.size() / 4; ++q) {
      for (int k = 0; k < 4; ++k) out[4 * q + k] = v[4 * q + k];
      const int b = static_cast<int>(4 * q);
      int* t = &idx[6 * q];
      t[0] = b, t[1] = b + 1, t[2] = b + 2, t[3] = b + 2, t[4] = b + 3, t[5] = b;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(idx.data());
  }
  if (std::memcmp(out.data(), v.data(), v.size() * sizeof(UIVertex)) != 0 || idx[5] != 0)
    orv::bench::Fail(state, "the plain loop lost quads");
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_PlainVertexWrite);

Vector2 ImageSize(int i) {
  return {10.0f + static_cast<float>(i % 40), 12.0f + static_cast<float>(i % 9)};
}

void BM_GraphicStepImages(benchmark::State& state) {
  Host::Reset();
  HostLog::SetConsoleEnabled(false);
  Screen::SetResolution(1080, 1920, true);
  auto canvas = SceneObject::Create("canvas")->AddComponent<Canvas>();
  auto sprite = Sprite::Create(Texture2D::Create(64, 64), {0, 0, 32, 32}, {0.5f, 0.5f});
  std::vector<std::shared_ptr<Image>> images;
  for (int i = 0; i < kImages; ++i) {
    auto o = SceneObject::Create("image");
    o->transform()->SetParent(canvas->transform(), false);
    auto image = o->AddComponent<Image>();
    image->SetSprite(sprite);
    RectTransform::Of(o->transform().get())->SetSizeDelta(ImageSize(i));
    images.push_back(image);
  }
  CanvasUpdateRegistry::PerformUpdate();
  for (auto _ : state) {
    for (const auto& image : images) image->SetVerticesDirty();
    CanvasUpdateRegistry::PerformUpdate();
  }
  for (int i = 0; i < kImages; ++i) {
    const auto& v = images[i]->canvasRenderer()->vertices();
    if (v.size() != 4 || v[1].position.x != ImageSize(i).x / 2 || v[2].uv0.x != 0.5f) {
      orv::bench::Fail(state, "an image has the wrong quad");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kImages);
  Host::Reset();
  Screen::Reset();
}
BENCHMARK(BM_GraphicStepImages);

void BM_PlainImageQuads(benchmark::State& state) {
  std::vector<Rect> rects;
  for (int i = 0; i < kImages; ++i) {
    const Vector2 s = ImageSize(i);
    rects.emplace_back(-s.x / 2, -s.y / 2, s.x, s.y);
  }
  const Vector4 uv(0, 0, 0.5f, 0.5f);
  const Color32 white(255, 255, 255, 255);
  std::vector<UIVertex> out(4 * kImages);
  for (auto _ : state) {
    for (int i = 0; i < kImages; ++i) {
      const Rect& r = rects[i];
      UIVertex* q = &out[4 * i];
      q[0].position = {r.xMin(), r.yMax(), 0}, q[0].uv0 = {uv.x, uv.w};
      q[1].position = {r.xMax(), r.yMax(), 0}, q[1].uv0 = {uv.z, uv.w};
      q[2].position = {r.xMax(), r.yMin(), 0}, q[2].uv0 = {uv.z, uv.y};
      q[3].position = {r.xMin(), r.yMin(), 0}, q[3].uv0 = {uv.x, uv.y};
      for (int k = 0; k < 4; ++k) q[k].color = white;
    }
    benchmark::DoNotOptimize(out.data());
  }
  for (int i = 0; i < kImages; ++i) {
    if (out[4 * i + 1].position.x != ImageSize(i).x / 2 || out[4 * i + 2].uv0.x != 0.5f) {
      orv::bench::Fail(state, "the plain loop has the wrong quad");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_PlainImageQuads);

}  // namespace
