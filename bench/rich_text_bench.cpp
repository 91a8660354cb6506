// The rich text's hot paths against their yardsticks:
//  - parsing 1,000 characters holding 40 tags of every kind, against a hand-written scanner of
//    the same tag grammar that fills the same mask, parameters and asset registrations (and,
//    as a floor, one memchr pass counting the "<");
//  - laying out 1,000 plain glyphs, against a loop that reads the same glyphs from the same font
//    and sums their advances.
//  - building the mesh of 1,000 outlined glyphs (5,000 quads), against a memcpy of the same
//    vertex bytes.
// Each side checks its work (the parser and the scanner give the same result on the benchmark's
// text and on a text of edge cases, 40 tags marked, 40 "<" found; 1,000 quads on one line whose
// width is the summed advances; 20,000 vertices and 30,000 indices, the copy equal to the mesh).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <vector>
#include "bench/bench_support.h"
#include "engine/ui_lists/host_rich_text_font.h"
#include "engine/ui_lists/usrt_const.h"
#include "engine/ui_lists/ugui_rich_text.h"
#include "engine/ui_lists/usrt_static_util.h"

#include "host/scene/scene_object.h"
#include "host/ui/rect_transform.h"
#include "host/ui/vertex_helper.h"

namespace {

// 1,000 characters: 40 tags (two rounds of 20 of every kind) with words between them.
const std::string& MarkedText() {
  static const std::string text = [] {
    const char* tags[] = {"<color=#ff8800>", "</color>", "<url=item 1042>", "</url>", "<b>",
                          "</b>", "<12>", "<size=28>", "</size>", "<u>", "</u>",
                          "<icon=ui_common btn_ok 32 32>", "<d>", "</d>", "<i>", "</i>", "<br>",
                          "<color=#ff880080ffffffff>", "</color>", "<505>"};
    std::string s;
    for (int k = 0; k < 40; ++k) {
      s += tags[k % 20];
      s += "word text ";
    }
    while (s.size() < 1000) s += 'x';
    return s;
  }();
  return text;
}

// Near misses and overlaps the grammar has to get right: capitals, wrong colour lengths, a
// parameter holding "<" or starting with ">", a newline inside a parameter, "<r>", an empty and
// a too-large emoji number, a tag of 100 characters or more, non-ASCII text.
const std::string& EdgeText() {
  static const std::string text =
      "<B>x<b></B><color=#12345>a<color=#1234567>b<color=#123456789abcdef0>c</color>"
      "<url=<b>x</b>><url=<url=y>><icon=<icon=v>><url=>q><url=a\nb><icon=\xE2\x9C\x93 ok><><0><1000><99999999999><500>"
      "a<r>b<size=>s<size=12><br><br/><icon=" + std::string(100, 'w') + "><url=z>"
      "\xC3\xA9<i>\xE6\x97\xA5</i><d></d></url></size></u><u></color><size=3";
  return text;
}

// A hand-written scanner of the tag grammar: one pass over the code points, each tag form tested
// where a "<" stands. A link or an icon parameter runs to the first ">" after at least one
// character and stops at a newline; a link or an icon match hides later ones of its own kind that
// start inside it, as each form is searched on its own, left to right. Emoji are registered
// before icons, in text order.
bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsHex(char32_t c) {
  return IsDigit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}

orv::USRTParseResult ScanMarkup(std::string_view str) {
  using C = orv::USRTConst;
  orv::USRTParseResult out;
  std::u32string in = orv::USRTStaticUtil::ToCodePoints(str);
  in.push_back(U'\n');
  out.mask.assign(in.size(), 0);
  out.text.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == U'<' && i + 2 < in.size() && in[i + 1] == U'r' && in[i + 2] == U'>') {
      out.text.push_back(U'\n');
      i += 2;
    } else {
      out.text.push_back(in[i]);
    }
  }
  const std::u32string& t = out.text;
  const size_t n = t.size();
  auto at = [&](size_t k) -> char32_t { return k < n ? t[k] : 0; };
  auto starts = [&](size_t k, std::u32string_view w) { return t.compare(k, w.size(), w) == 0; };
  std::vector<std::string> icons;
  size_t link_free = 0, icon_free = 0;
  // Marks a tag of `len` code points at `i` with parameter t[p, p + plen).
  auto mark = [&](size_t i, size_t len, int base, size_t p, size_t plen) {
    if (len >= static_cast<size_t>(C::RICHTEXT_MULL_BASE)) return false;
    out.mask[i] = base + static_cast<int>(len);
    out.param[static_cast<int>(i)] =
        orv::USRTStaticUtil::ToUtf8(std::u32string_view(t).substr(p, plen));
    return true;
  };
  // A "=" parameter up to the first ">", at least one character, no newline; the tag's end or 0.
  auto open_param = [&](size_t p) -> size_t {
    if (p >= n || t[p] == U'\n') return 0;
    for (size_t k = p + 1; k < n; ++k) {
      if (t[k] == U'>') return k + 1;
      if (t[k] == U'\n') return 0;
    }
    return 0;
  };
  for (size_t i = 0; i < n; ++i) {
    if (t[i] != U'<') continue;
    const char32_t c = at(i + 1);
    if (IsDigit(c) || c == U'>') {  // <digits>
      size_t j = i + 1;
      while (IsDigit(at(j))) ++j;
      if (at(j) != U'>') continue;
      if (mark(i, j + 1 - i, C::RICHTEXT_EMOTE_BASE, i + 1, j - i - 1) && j > i + 1) {
        const std::string& digits = out.param[static_cast<int>(i)];
        int32_t v = 0;
        if (orv::USRTStaticUtil::TryParseInt32(digits, v)) {
          if (v >= C::ANIM_EMOTE_IDX_BEGIN && v <= C::ANIM_EMOTE_IDX_END) {
            out.preLoadAsset.Add(C::actionEmojiPath_Kiton_Name, C::RICHTEXT_ANIM_EMOTE_BASE);
          } else {
            out.preLoadAsset.Add(std::to_string(v), C::RICHTEXT_EMOTE_BASE);
          }
        }
      }
      continue;
    }
    struct Fixed {
      std::u32string_view body;
      int base;
    };
    static constexpr Fixed kFixed[] = {
        {U"/url>", C::RICHTEXT_UNDE_LINK_BASE},   {U"/color>", C::RICHTEXT_COLOR_END},
        {U"u>", C::RICHTEXT_UNDER_LINE_BASE},     {U"/u>", C::RICHTEXT_UNDER_LINE_END},
        {U"d>", C::RICHTEXT_DELETE_LINE_BASE},    {U"/d>", C::RICHTEXT_DELETE_LINE_END},
        {U"b>", C::RICHTEXT_BOLD_BASE},           {U"/b>", C::RICHTEXT_BOLD_END},
        {U"i>", C::RICHTEXT_ITALIC_BASE},         {U"/i>", C::RICHTEXT_ITALIC_END},
        {U"/size>", C::RICHTEXT_SIZE_END},        {U"br>", C::RICHTEXT_NEWLINE_BASE},
    };
    bool fixed = false;
    for (const Fixed& f : kFixed) {
      if (f.body[0] == c && starts(i + 1, f.body)) {
        mark(i, f.body.size() + 1, f.base, i, f.body.size() + 1);
        fixed = true;
        break;
      }
    }
    if (fixed) continue;
    if (starts(i + 1, U"color=#")) {  // 6, 8 or 16 hex digits
      size_t j = i + 8;
      while (j < i + 8 + 17 && IsHex(at(j))) ++j;
      const size_t h = j - (i + 8);
      if ((h == 6 || h == 8 || h == 16) && at(j) == U'>') {
        mark(i, j + 1 - i, C::RICHTEXT_COLOR_BASE, i + 8, h);
      }
    } else if (starts(i + 1, U"size=")) {
      size_t j = i + 6;
      while (IsDigit(at(j))) ++j;
      if (j > i + 6 && at(j) == U'>') mark(i, j + 1 - i, C::RICHTEXT_SIZE_BASE, i + 6, j - i - 6);
    } else if (i >= link_free && starts(i + 1, U"url=")) {
      if (const size_t end = open_param(i + 5)) {
        mark(i, end - i, C::RICHTEXT_LINK_BASE, i + 5, end - i - 6);
        link_free = end;
      }
    } else if (i >= icon_free && starts(i + 1, U"icon=")) {
      if (const size_t end = open_param(i + 6)) {
        if (mark(i, end - i, C::RICHTEXT_ICON_BASE, i + 6, end - i - 7)) {
          icons.push_back(out.param[static_cast<int>(i)]);
        }
        icon_free = end;
      }
    }
  }
  for (const std::string& key : icons) out.preLoadAsset.Add(key, C::RICHTEXT_ICON_BASE);
  return out;
}

bool SameParse(const orv::USRTParseResult& a, const orv::USRTParseResult& b) {
  return a.text == b.text && a.mask == b.mask && a.param == b.param &&
         a.preLoadAsset.entries() == b.preLoadAsset.entries();
}

// Both the parser and the scanner agree on the benchmark's text and on the edge cases.
bool ScannerAgrees() {
  static const bool same = [] {
    for (const std::string* s : {&MarkedText(), &EdgeText()}) {
      if (!SameParse(orv::USRTStaticUtil::Parse(*s, true), ScanMarkup(*s))) return false;
    }
    return true;
  }();
  return same;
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
  orv::bench::Check(state, ScannerAgrees(), "parse and the scanner disagree");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_HandWrittenTagScanner(benchmark::State& state) {
  const std::string& text = MarkedText();
  size_t marked = 0;
  for (auto _ : state) {
    const auto r = ScanMarkup(text);
    marked = 0;
    for (int v : r.mask) marked += v != 0;
    benchmark::DoNotOptimize(marked);
  }
  orv::bench::Check(state, marked == 40, "the scanner did not mark the 40 tags");
  orv::bench::Check(state, ScannerAgrees(), "parse and the scanner disagree");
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
BENCHMARK(BM_HandWrittenTagScanner);
BENCHMARK(BM_MemchrLessThan);
BENCHMARK(BM_LayoutPlainGlyphs);
BENCHMARK(BM_SumAdvances);
BENCHMARK(BM_OutlinedMesh);
BENCHMARK(BM_MemcpyMeshBytes);
