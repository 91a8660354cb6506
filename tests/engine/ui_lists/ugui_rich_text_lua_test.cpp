/*
 * Drives the rich text widget from Lua scripts and checks the results from C++. A script sets the
 * content and callbacks, a few frames let the widget lay out and place its objects, and the values
 * the script stored are then read back as globals. A click sent from here travels the other way
 * and ends in a Lua callback.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/ugui_sprite.h"
#include "engine/ui_lists/ugui_rich_text.h"
#include "host/ui/canvas_renderer.h"
#include "tests/engine/ui_lists/rich_text_lua_fixture.h"

namespace orv {
namespace {

class UGUIRichTextLua : public test::RichTextLuaFixture {
 protected:
  void SetUp() override {
    RichTextLuaFixture::SetUp();
    AddCamera();
    // Started, first empty mesh built and placed.
    Frame();
    Frame();
  }
};

TEST_F(UGUIRichTextLua, ScriptShowsColourLinkEmojiAndIconAndReceivesTheClick) {
  // Compared at the end, so a binding that leaves values on the Lua stack fails the test.
  host::lua::StackGuard guard(lua_.L());
  Run(R"(
    layouts = 0
    rich.layoutCallback = function(w, width, height, links)
      layouts = layouts + 1
      last_links = links
    end
    rich.ContentColor = Color.New(1, 1, 1, 1)
    rich.Content = "<color=#ff0000>ab</color><url=open_bag>cd</url><5><6><icon=ui star 30 40>"
    rich:SetOnClickLinkCallBack(function(p) clicked = p end)
    plain = rich.GetNormalText
    count = rich:GetNormalTextCount()
  )");
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Global<std::string>("plain"), "abcd\n");
  // The four letters and the appended newline; emoji and icons are not counted.
  EXPECT_EQ(Global<int>("count"), 5);
  EXPECT_EQ(Global<int>("layouts"), 3);
  EXPECT_EQ(Global<int>("last_links"), 1);
  // Just the four letters are in the text mesh, at four vertices each. Emoji and the icon are
  // separate objects, counted below.
  EXPECT_EQ(rich->canvasRenderer()->vertexCount(), 4 * 4);
  ASSERT_EQ(rich->lines().size(), 1u);
  EXPECT_EQ(rich->lines()[0]->charDatas[0].vertices[0].color, (host::Color32{255, 0, 0, 255}));
  EXPECT_EQ(rich->lines()[0]->charDatas[2].vertices[0].color, (host::Color32{255, 255, 255, 255}));
  int sprites = 0;
  for (const auto& o : rich->placedObjects()) {
    if (o->GetEntity() && o->GetEntity()->GetComponent<UGUISprite>()) ++sprites;
  }
  EXPECT_EQ(sprites, 3) << "two emoji and an icon";

  const auto& link = rich->lines()[0]->linkInfos.at(0).rect;
  // The middle of the link's area, so the hit does not depend on its edges.
  Click(link.x + link.width / 2, link.y + link.height / 2);
  EXPECT_EQ(Global<std::string>("clicked"), "open_bag");

  // The widget as the plugin layer makes it (code 2), and the gated outline reads.
  Run(R"(
    made = UGUITool.CreateUIComponent("made", 2, nil)
    made_size = made.FontSize
    width_off = rich.OutLineWidth
    rich.IsNeedOutLine = true
    rich.OutLineWidth = 3
    width_on = rich.OutLineWidth
  )");
  EXPECT_EQ(Global<int>("made_size"), 28);
  // The width reads as 0 while the outline is off and as the stored 3 once it is on.
  EXPECT_EQ(Global<float>("width_off"), 0);
  EXPECT_EQ(Global<float>("width_on"), 3);
  EXPECT_EQ(guard.Delta(), 0);
}

}  // namespace
}  // namespace orv
