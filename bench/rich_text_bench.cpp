// The rich text's two hot paths against their yardsticks:
//  - parsing 1,000 characters holding 40 tags, against one memchr pass counting the "<";
//  - laying out 1,000 plain glyphs, against a loop that reads the same glyphs from the same font
//    and sums their advances.
//  - building the mesh of 1,000 outlined glyphs (5,000 quads), against a memcpy of the same
//    vertex bytes.
// Each side checks its work (40 tags marked, 40 "<" found; 1,000 quads on one line whose width
// is the summed advances; 20,000 vertices and 30,000 indices, the copy equal to the mesh).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <vector>
#include "bench/bench_support.h"
#include "engine/ui_lists/host_rich_text_font.h"
#include "engine/ui_lists/ugui_rich_text.h"
#include "engine/ui_lists/usrt_static_util.h"

#include "host/scene/scene_object.h"
#include "host/ui/rect_transform.h"
#include "host/ui/vertex_helper.h"

namespace {

// 1,000 characters: 40 tags (20 pairs) with words between them.
const std::string& MarkedText() {
  static const std::string text = [] {
    const char* tags[] = {"<b>", "</b>", "<u>", "</u>", "<i>", "</i>", "<d>", "</d>"};
    std::string s;
    for (int k = 0; k < 40; ++k) {
      s += tags[k % 8];
      s += "word text ";
    }
    while (s.size() < 1000) s += 'x';
    return s;
  }();
  return text;
}

void BM_ParseMarkup(benchmark::State& state) {
  const std::string& text = MarkedText();
  size_t marked = 0;
  for (auto _ : state) {
    const auto r = orv::USRTStaticUtil::Parse(text, true);
    marked = 0;
    for (int v : r.mask) marked += v != 0;
    benchmark::DoNotOptimize(marked);
  }
  orv::bench::Check(state, marked == 40, "parse did not mark the 40 tags");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_MemchrLessThan(benchmark::State& state) {
  const std::string& text = MarkedText();
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while ((p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p))))) {
      ++found;
      ++p;
    }
    benchmark::DoNotOptimize(found);
  }
  orv::bench::Check(state, found == 40, "memchr did not find the 40 tags");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The real font: DejaVu Sans behind the host font.
std::shared_ptr<orv::RichTextFont> LayoutFont() { return orv::HostRichTextFont::Builtin(); }

struct LayoutFixture {
  std::shared_ptr<orv::host::SceneObject> obj;
  std::shared_ptr<orv::UGUIRichText> rich;
  std::u32string glyphs;
};

LayoutFixture& Layout() {
  static LayoutFixture f = [] {
    LayoutFixture x;
    x.obj = orv::host::SceneObject::Create("bench");
    x.obj->AddComponent<orv::host::RectTransform>()->SetSizeDelta({100, 100});
    x.rich = x.obj->AddComponent<orv::UGUIRichText>();
    x.rich->SetHorizontalOverflow(orv::USRTHorizontalWrap::Overflow);
    x.rich->SetVerticalOverflow(orv::USRTVerticalWrap::Overflow);
    x.rich->SetFontSize(24);
    x.rich->SetFont(LayoutFont());
    if (!x.rich->font()) std::fprintf(stderr, "no built-in font\n");
    std::string text;
    for (int k = 0; k < 1000; ++k) text += static_cast<char>('a' + k % 26);
    x.rich->SetText(text);
    x.glyphs = orv::USRTStaticUtil::ToCodePoints(text);
    return x;
  }();
  return f;
}

float SumAdvances(const orv::RichTextFont& font, const std::u32string& glyphs) {
  float sum = 0;
  orv::USRTGlyph g;
  for (char32_t c : glyphs) {
    if (font.GetCharacterInfo(c, g, 24, orv::USRTFontStyle::Normal)) sum += g.advance;
  }
  return sum;
}

void BM_LayoutPlainGlyphs(benchmark::State& state) {
  auto& f = Layout();
  for (auto _ : state) {
    f.rich->UpdateTextLines();
    benchmark::DoNotOptimize(f.rich->lines().data());
  }
  const auto& lines = f.rich->lines();
  const float expected = SumAdvances(*f.rich->font(), f.glyphs);
  orv::bench::Check(
      state, lines.size() == 1 && lines[0]->charDatas.size() == 1000 && lines[0]->width == expected,
      "layout did not place the 1,000 glyphs on one line");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 1000));
}

void BM_SumAdvances(benchmark::State& state) {
  auto& f = Layout();
  const auto& font = *f.rich->font();
  float sum = 0;
  for (auto _ : state) {
    sum = SumAdvances(font, f.glyphs);
    benchmark::ClobberMemory();
  }
  orv::bench::Check(state, sum == f.rich->lines()[0]->width, "advances do not add up");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 1000));
}

// The laid-out 1,000 glyphs with the outline on: five quads each.
LayoutFixture& Outlined() {
  static LayoutFixture& f = [&]() -> LayoutFixture& {
    auto& x = Layout();
    x.rich->SetIsNeedOutLine(true);
    x.rich->SetOutLineWidth(1);
    return x;
  }();
  return f;
}

void BM_OutlinedMesh(benchmark::State& state) {
  auto& f = Outlined();
  orv::host::VertexHelper vh;
  vh.Reserve(20000, 30000);
  for (auto _ : state) {
    f.rich->OnPopulateMesh(vh);
    benchmark::DoNotOptimize(vh.vertices().data());
  }
  orv::bench::Check(state, vh.currentVertCount() == 20000 && vh.currentIndexCount() == 30000,
                    "the mesh is not 5,000 quads");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 5000));
}

void BM_MemcpyMeshBytes(benchmark::State& state) {
  auto& f = Outlined();
  orv::host::VertexHelper vh;
  f.rich->OnPopulateMesh(vh);
  const auto& src = vh.vertices();
  std::vector<orv::host::UIVertex> dst(src.size());
  const size_t bytes = src.size() * sizeof(orv::host::UIVertex);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::ClobberMemory();
  }
  orv::bench::Check(state, src.size() == 20000 && std::memcmp(dst.data(), src.data(), bytes) == 0,
                    "the copy does not hold the 5,000 quads");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 5000));
}

}  // namespace

BENCHMARK(BM_ParseMarkup);
BENCHMARK(BM_MemchrLessThan);
BENCHMARK(BM_LayoutPlainGlyphs);
BENCHMARK(BM_SumAdvances);
BENCHMARK(BM_OutlinedMesh);
BENCHMARK(BM_MemcpyMeshBytes);
