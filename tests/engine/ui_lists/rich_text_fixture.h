#pragma once
// A rich-text widget on its own object with a 200 x 200 rect pivoted at its top-left corner (so
// aligned upper-left lines start at x 0, y 0), the scripted font at size 20 (advance 10, glyphs
// from y -5 to 15), and the log's warnings and errors captured.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log/debugger.h"
#include "engine/ui_lists/ugui_rich_text.h"
#include "engine/ui_lists/usrt_static_util.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/ui/rect_transform.h"
#include "tests/support/scripted_rich_text_font.h"

namespace orv::test {

class RichTextFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host::Host::Reset();
    Debugger::Reset();
    Debugger::logWarning = [this](std::string_view t, const LogArgs&) { warnings.emplace_back(t); };
    Debugger::logError = [this](std::string_view t, const LogArgs&) { errors.emplace_back(t); };
    USRTStaticUtil::dy_emoji.clear();
    obj = host::SceneObject::Create("rich");
    rect = obj->AddComponent<host::RectTransform>();
    rect->SetPivot({0, 1});
    rect->SetSizeDelta({200, 200});
    rich = obj->AddComponent<UGUIRichText>();
    font = std::make_shared<ScriptedRichTextFont>();
    rich->SetFontSize(20);
    rich->SetFont(font);
  }
  void TearDown() override {
    Debugger::Reset();
    host::Host::Reset();
  }

  void Size(float w, float h) { rect->SetSizeDelta({w, h}); }
  // Lays the text out and returns its lines.
  const std::vector<std::shared_ptr<LineInfo>>& Lay(const std::string& text) {
    rich->SetText(text);
    return rich->lines();
  }
  static std::vector<const CharData*> Quads(const LineInfo& line, CharType type) {
    std::vector<const CharData*> out;
    for (const auto& q : line.charDatas) {
      if (q.charType == type) out.push_back(&q);
    }
    return out;
  }
  // Left edges of the glyph quads of a line.
  static std::vector<float> Lefts(const LineInfo& line) {
    std::vector<float> out;
    for (const auto* q : Quads(line, CharType::Normal)) out.push_back(q->vertices[0].position.x);
    return out;
  }

  std::shared_ptr<host::SceneObject> obj;
  std::shared_ptr<host::RectTransform> rect;
  std::shared_ptr<UGUIRichText> rich;
  std::shared_ptr<ScriptedRichTextFont> font;
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
};

}  // namespace orv::test
