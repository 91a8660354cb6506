// The three-colour gradient and the ring mask over real vertex helpers, against plain loops of
// the same size.
//
// BM_Gradient: 2,000 quads (the toolkit's TL, TR, BR, BL with two triangles each) restored into
// the vertex helper, then GradientThreeColor::ModifyMesh, which writes twelve vertices per quad;
// the yardstick BM_PlainGradient writes the same twelve vertices per quad from the same quads in a
// plain loop (checked equal to ours), and BM_MemcpyGradientBytes, a floor, copies those twelve
// vertex records per quad. BM_Ring: the
// mask's ring mode with 360 segments; the yardstick BM_PlainRing writes the same 722 vertices
// (outer and inner point, white, uv from the rectangle) and 2,160 indices in a plain loop,
// checked equal to ours; the floor BM_PlainSinCos computes the 361 angle pairs and writes their
// two points each. Each road checks its output after the timed loop, so a broken
// road cannot report a fast time.

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/ui/gradient_three_color.h"
#include "engine/ui/mask_mesh_effect.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/ui/canvas.h"
#include "host/ui/image.h"
#include "host/ui/rect_transform.h"
#include "host/ui/vertex_helper.h"

namespace {

using namespace orv;
using host::UIVertex;

const int kQuads = bench::SizeOr(2000, 50);
constexpr int kSegments = 360;

std::shared_ptr<host::SceneObject> Scene() {
  host::Host::Reset();
  host::HostLog::SetConsoleEnabled(false);
  auto canvas = host::SceneObject::Create("canvas");
  canvas->AddComponent<host::Canvas>();
  auto o = host::SceneObject::Create("img");
  o->transform()->SetParent(canvas->transform(), false);
  o->AddComponent<host::Image>();
  host::RectTransform::Of(o->transform().get())->SetSizeDelta({100, 100});
  return o;
}

void FillQuads(host::VertexHelper& vh) {
  vh.Clear();
  std::array<UIVertex, 4> q{};
  for (int i = 0; i < kQuads; ++i) {
    const float x = static_cast<float>(i % 50) * 10, y = static_cast<float>(i / 50) * 10;
    q[0].position = {x, y + 10, 0};
    q[1].position = {x + 10, y + 10, 0};
    q[2].position = {x + 10, y, 0};
    q[3].position = {x, y, 0};
    vh.AddUIVertexQuad(q);
  }
}

void BM_Gradient(benchmark::State& state) {
  auto go = Scene();
  auto g = go->AddComponent<UI::Extension::GradientThreeColor>();
  host::VertexHelper vh;
  for (auto _ : state) {
    state.PauseTiming();
    FillQuads(vh);
    state.ResumeTiming();
    g->ModifyMesh(vh);
    benchmark::DoNotOptimize(vh.vertices().data());
  }
  bench::Check(state, vh.currentVertCount() == kQuads * 12 && vh.vertices()[2].color.b == 255,
               "gradient output");
  host::Host::Reset();
}
BENCHMARK(BM_Gradient);

// The same split written plainly: per quad TL, TR, MR, MR, ML, TL, ML, MR, BR, BR, BL, ML, the
// corners tinted, the middle points the average of their edge with the centre colour.
void PlainGradient(const std::vector<UIVertex>& quads, std::vector<UIVertex>& out,
                   const UI::Extension::GradientThreeColor& g) {
  const host::Color32 top(g.colorTop), centre(g.colorCenter), bottom(g.colorBottom);
  auto mid = [&](const UIVertex& a, const UIVertex& b) {
    UIVertex m;
    m.position = (a.position + b.position) * 0.5f;
    m.normal = (a.normal + b.normal) * 0.5f;
    m.tangent = (a.tangent + b.tangent) * 0.5f;
    m.uv0 = (a.uv0 + b.uv0) * 0.5f;
    m.uv1 = (a.uv1 + b.uv1) * 0.5f;
    m.color = centre;
    return m;
  };
  out.clear();
  for (size_t i = 0; i + 3 < quads.size(); i += 4) {
    UIVertex tl = quads[i], tr = quads[i + 1], br = quads[i + 2], bl = quads[i + 3];
    const UIVertex ml = mid(tl, bl), mr = mid(tr, br);
    tl.color = tr.color = top;
    br.color = bl.color = bottom;
    out.insert(out.end(), {tl, tr, mr, mr, ml, tl, ml, mr, br, br, bl, ml});
  }
}

bool SameVertex(const UIVertex& a, const UIVertex& b) {
  return a.position == b.position && a.normal == b.normal && a.tangent == b.tangent &&
         a.color == b.color && a.uv0 == b.uv0 && a.uv1 == b.uv1 && a.uv2 == b.uv2 &&
         a.uv3 == b.uv3;
}

void BM_PlainGradient(benchmark::State& state) {
  auto go = Scene();
  auto g = go->AddComponent<UI::Extension::GradientThreeColor>();
  host::VertexHelper vh;
  FillQuads(vh);
  const std::vector<UIVertex> quads = vh.vertices();
  std::vector<UIVertex> out;
  out.reserve(quads.size() * 3);
  for (auto _ : state) {
    PlainGradient(quads, out, *g);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  g->ModifyMesh(vh);
  bool same = out.size() == static_cast<size_t>(kQuads) * 12 &&
              static_cast<size_t>(vh.currentVertCount()) == out.size();
  for (size_t i = 0; same && i < out.size(); ++i) same = SameVertex(out[i], vh.vertices()[i]);
  bench::Check(state, same, "plain gradient differs from ours");
  host::Host::Reset();
}
BENCHMARK(BM_PlainGradient);

void BM_MemcpyGradientBytes(benchmark::State& state) {
  std::vector<UIVertex> src(static_cast<size_t>(kQuads) * 12), dst(src.size());
  src.back().position.x = 7;
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size() * sizeof(UIVertex));
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  bench::Check(state, dst.back().position.x == 7, "copied bytes");
}
BENCHMARK(BM_MemcpyGradientBytes);

void BM_Ring(benchmark::State& state) {
  auto go = Scene();
  auto m = go->AddComponent<MaskMeshEffect>();
  m->_Segments = kSegments;
  m->_ClosingAngle = 360;
  m->_Radius = 50;
  m->_InnerRadius = 20;
  host::VertexHelper vh;
  for (auto _ : state) {
    m->ModifyMesh(vh);
    benchmark::DoNotOptimize(vh.vertices().data());
  }
  bench::Check(
      state,
      vh.currentVertCount() == 2 * (kSegments + 1) && vh.currentIndexCount() == 6 * kSegments,
      "ring output");
  host::Host::Reset();
}
BENCHMARK(BM_Ring);

void BM_PlainRing(benchmark::State& state) {
  auto go = Scene();
  auto m = go->AddComponent<MaskMeshEffect>();
  m->_Segments = kSegments;
  m->_ClosingAngle = 360;
  m->_Radius = 50;
  m->_InnerRadius = 20;
  const float w = 100, h = 100;  // the image's size
  const float deg = 3.14159265358979f / 180.0f;
  std::vector<UIVertex> verts;
  std::vector<int> idx;
  for (auto _ : state) {
    verts.clear();
    idx.clear();
    const float step = 360 * deg / kSegments;
    for (int j = 0; j <= kSegments; ++j) {
      const float a = -static_cast<float>(j) * step;
      const float c = std::cos(a), s = std::sin(a);
      for (const float r : {50.0f, 20.0f}) {
        UIVertex v;
        v.position = {c * r, s * r, 0};
        v.uv0 = {c * r / w + 0.5f, s * r / h + 0.5f};
        verts.push_back(v);
      }
    }
    for (int j = 0; j < kSegments; ++j) {
      const int v = 2 * j;
      idx.insert(idx.end(), {v, v + 3, v + 1, v + 2, v + 3, v});
    }
    benchmark::DoNotOptimize(verts.data());
    benchmark::ClobberMemory();
  }
  host::VertexHelper vh;
  m->ModifyMesh(vh);
  bool same = verts.size() == 2u * (kSegments + 1) && vh.vertices().size() == verts.size() &&
              vh.indices() == idx;
  for (size_t i = 0; same && i < verts.size(); ++i) {
    const UIVertex &a = verts[i], &b = vh.vertices()[i];
    same = a.position == b.position && a.color == b.color && a.uv0 == b.uv0;
  }
  bench::Check(state, same, "plain ring differs from ours");
  host::Host::Reset();
}
BENCHMARK(BM_PlainRing);

void BM_PlainSinCos(benchmark::State& state) {
  std::vector<float> out(static_cast<size_t>(kSegments + 1) * 4);
  const float step = 3.14159265f * 2 / kSegments;
  for (auto _ : state) {
    for (int j = 0; j <= kSegments; ++j) {
      const float a = -static_cast<float>(j) * step;
      const float c = std::cos(a), s = std::sin(a);
      out[4 * j] = c * 50;
      out[4 * j + 1] = s * 50;
      out[4 * j + 2] = c * 20;
      out[4 * j + 3] = s * 20;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  bench::Check(state, std::fabs(out[0] - 50) < 1e-3f, "plain points");
}
BENCHMARK(BM_PlainSinCos);

}  // namespace
