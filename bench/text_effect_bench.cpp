// The text effect's mesh step and the shader outline's step on the glyphs of a real label, against
// memcpy of the vertex bytes each of them writes.
//
// BM_TextEffect/<mode>: the label's glyph quads (2,000 glyphs of the built-in font) restored into
// the vertex helper, then TextEffect::ModifyMesh in one of the modes below; BM_OutlineEx: the same
// quads through OutlineEx::ModifyMesh (the triangle pass). BM_PlainTextEffect/<mode> is the
// same two-colour recolouring (mode 0) and vertex outline (mode 1) written as a plain loop over
// the same quads, checked vertex for vertex and index for index against ours. The floor
// BM_MemcpyVertices/<n> copies n vertex records per glyph, the size of that road's output. Each road checks its vertex
// count and one moved or recoloured vertex after the timed loop, so a broken road cannot report a
// fast time.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/ui/outline_ex.h"
#include "engine/ui/plugin_static_function.h"
#include "engine/ui/text_effect.h"
#include "engine/ui/ugui_label.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"
#include "host/ui/vertex_helper.h"

namespace {

using namespace orv;

const int kGlyphs = bench::SizeOr(2000, 50);

struct Mode {
  GradientType type;
  bool outline, shader;
  int per_glyph;
};
// 0 two colours, 1 vertex outline, 2 three colours, 3 three colours with a vertex outline,
// 4 three colours with a shader outline (the effect's own part).
const Mode kModes[] = {{GradientType::TwoColor, false, false, 4},
                       {GradientType::TwoColor, true, false, 20},
                       {GradientType::ThreeColor, false, false, 8},
                       {GradientType::ThreeColor, true, false, 40},
                       {GradientType::ThreeColor, true, true, 12}};

struct LabelScene {
  LabelScene() {
    host::Host::Reset();
    host::HostLog::SetConsoleEnabled(false);
    host::Screen::SetResolution(1080, 1920, true);
    auto canvas = host::SceneObject::Create("canvas")->AddComponent<host::Canvas>();
    auto go = host::SceneObject::Create("label");
    go->transform()->SetParent(canvas->transform(), false);
    label = go->AddComponent<UGUILabel>();
    label->SetSize(1000, 1800);
    label->SetFontSizeValue(16);
    std::string text;
    for (int i = 0; i < kGlyphs; ++i) {
      text.push_back(static_cast<char>('a' + i % 26));
      if (i % 50 == 49) text.push_back('\n');
    }
    label->Setcontent(text);
    label->OnPopulateMesh(glyphs);
    effect = PluginStaticFunction::AddTextEffect(go);
  }
  ~LabelScene() { host::Host::Reset(); }

  std::shared_ptr<UGUILabel> label;
  std::shared_ptr<TextEffect> effect;
  host::VertexHelper glyphs;
};

// The glyph quads back in place (vertices and triangles; the arrays keep their capacity).
void Restore(host::VertexHelper& vh, const host::VertexHelper& from) { vh = from; }

void BM_TextEffect(benchmark::State& state) {
  LabelScene scene;
  const Mode& mode = kModes[state.range(0)];
  scene.effect->SetGradientType(mode.type);
  scene.effect->SetEnableOutline(mode.outline);
  scene.effect->SetOutLineWidth(2);
  scene.effect->SetShaderOutLine(mode.shader);
  scene.effect->outlineEx()->SwitchShaderOutLine(false);
  host::VertexHelper vh;
  for (auto _ : state) {
    Restore(vh, scene.glyphs);
    scene.effect->ModifyMesh(vh);
    benchmark::DoNotOptimize(vh.vertices().data());
  }
  const int glyphs = scene.glyphs.currentVertCount() / 4;
  bool ok = glyphs == kGlyphs && vh.currentVertCount() == glyphs * mode.per_glyph;
  // The first vertex is the first outline copy (moved by (-2, +2)) or the glyph itself (white).
  const auto& first = vh.vertices().front();
  const auto& src = scene.glyphs.vertices().front();
  if (mode.outline && !mode.shader) {
    ok = ok && first.position.x == src.position.x - 2 && first.position.y == src.position.y + 2;
  } else {
    ok = ok && first.color == host::Color32(255, 255, 255, 255);
  }
  bench::Check(state, ok, "text effect output wrong");
  state.SetItemsProcessed(state.iterations() * glyphs);
}
BENCHMARK(BM_TextEffect)->DenseRange(0, 4);

void BM_OutlineEx(benchmark::State& state) {
  LabelScene scene;
  auto outline = scene.label->gameObject()->AddComponent<OutlineEx>();
  outline->SwitchShaderOutLine(true);
  outline->SetOutLineWidth(1);
  host::VertexHelper vh;
  for (auto _ : state) {
    Restore(vh, scene.glyphs);
    outline->ModifyMesh(vh);
    benchmark::DoNotOptimize(vh.vertices().data());
  }
  const int glyphs = scene.glyphs.currentVertCount() / 4;
  const auto& first = vh.vertices().front();
  const auto& src = scene.glyphs.vertices().front();
  bench::Check(state,
               vh.currentVertCount() == glyphs * 6 && first.position.x == src.position.x - 1 &&
                   first.normal.z == 1,
               "outline output wrong");
  state.SetItemsProcessed(state.iterations() * glyphs);
}
BENCHMARK(BM_OutlineEx);

// The same modes 0 and 1 written plainly: the quads arrive in a working array, every vertex has
// uv2 and uv3 cleared and the top and bottom colours; with the outline, four copies moved by
// (-w, w), (w, w), (-w, -w), (w, -w) in the outline colour come first. Two triangles per quad.
void BM_PlainTextEffect(benchmark::State& state) {
  LabelScene scene;
  const bool outline = state.range(0) == 1;
  const Mode& mode = kModes[state.range(0)];
  const host::Color32 top(scene.effect->GetTopColor()), bottom = scene.effect->bottomColor();
  const host::Color32 oc(scene.effect->GetOutLineColor());
  const float w = 2;
  const host::Vector3 dis[4] = {{-w, w, 0}, {w, w, 0}, {-w, -w, 0}, {w, -w, 0}};
  std::vector<host::UIVertex> in, out;
  std::vector<int> idx;
  out.reserve(static_cast<size_t>(kGlyphs) * 20);
  idx.reserve(static_cast<size_t>(kGlyphs) * 30);
  for (auto _ : state) {
    in = scene.glyphs.vertices();
    out.clear();
    idx.clear();
    for (size_t i = 0; i + 3 < in.size(); i += 4) {
      host::UIVertex q[4] = {in[i], in[i + 1], in[i + 2], in[i + 3]};
      for (int k = 0; k < 4; ++k) {
        q[k].uv2 = host::Vector2();
        q[k].uv3 = host::Vector2();
        q[k].color = k < 2 ? top : bottom;
      }
      if (outline) {
        for (const host::Vector3& d : dis) {
          for (host::UIVertex v : q) {
            v.position = v.position + d;
            v.color = oc;
            out.push_back(v);
          }
        }
      }
      out.insert(out.end(), q, q + 4);
    }
    for (int j = 0; j + 3 < static_cast<int>(out.size()); j += 4) {
      idx.insert(idx.end(), {j, j + 1, j + 2, j + 2, j + 3, j});
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // Ours on the same quads gives the same vertices and indices.
  scene.effect->SetGradientType(mode.type);
  scene.effect->SetEnableOutline(mode.outline);
  scene.effect->SetOutLineWidth(w);
  scene.effect->SetShaderOutLine(mode.shader);
  scene.effect->outlineEx()->SwitchShaderOutLine(false);
  host::VertexHelper vh;
  Restore(vh, scene.glyphs);
  scene.effect->ModifyMesh(vh);
  bool same = out.size() == static_cast<size_t>(kGlyphs) * mode.per_glyph &&
              vh.vertices().size() == out.size() && vh.indices() == idx;
  for (size_t i = 0; same && i < out.size(); ++i) {
    const host::UIVertex &a = out[i], &b = vh.vertices()[i];
    same = a.position == b.position && a.normal == b.normal && a.tangent == b.tangent &&
           a.color == b.color && a.uv0 == b.uv0 && a.uv1 == b.uv1 && a.uv2 == b.uv2 &&
           a.uv3 == b.uv3;
  }
  bench::Check(state, same, "plain text effect differs from ours");
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_PlainTextEffect)->DenseRange(0, 1);

// The yardstick: copying `state.range(0)` vertex records per glyph.
void BM_MemcpyVertices(benchmark::State& state) {
  const size_t count = static_cast<size_t>(kGlyphs) * static_cast<size_t>(state.range(0));
  std::vector<host::UIVertex> from(count), to(count);
  from.back().position.x = 7;
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), count * sizeof(host::UIVertex));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  bench::Check(state, to.back().position.x == 7, "copy missing");
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_MemcpyVertices)->Arg(4)->Arg(6)->Arg(8)->Arg(12)->Arg(20)->Arg(40);

}  // namespace
