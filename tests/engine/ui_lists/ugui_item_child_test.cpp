// A list cell's node cache: lookups by node name and by parent, the widget kind table, and the
// canvas group a cell gets.
#include "engine/ui_lists/ugui_item_child.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/ui/ugui_button.h"
#include "engine/ui/ugui_input.h"
#include "engine/ui/ugui_label.h"
#include "engine/ui/ugui_panel.h"
#include "engine/ui/ugui_slider.h"
#include "engine/ui/ugui_sprite.h"
#include "engine/ui/ugui_sprite_renderer.h"
#include "engine/ui/ugui_texture.h"
#include "engine/ui/ugui_toggle.h"
#include "engine/ui_lists/ugui_rich_text.h"
#include "engine/ui_lists/ugui_scroll_view.h"
#include "host/physics/physics.h"
#include "host/ui/image.h"
#include "tests/engine/ui_lists/list_fixture.h"

namespace orv {
namespace {

using ItemChild = test::ListFixture;
using K = CanGetCompTypes;

// Empty subclasses that probe how the kind table treats inheritance: a derived sprite, button or
// panel keeps the kind of its base, while a derived canvas group gets no kind at all.
class DerivedSprite : public UGUISprite {};
class DerivedGroup : public host::CanvasGroup {};
class DerivedButton : public UGUIButton {};
class DerivedPanel : public UGUIPanel {};

TEST_F(ItemChild, DuplicateNodeNamesAreToldApartByParent) {
  // Three nodes named x sit under two parents: a sprite under a, then a sprite and a label under
  // b. All of them are in place before Init runs, and the lookups come after it.
  auto cell = Node("cell", {60, 50}, root_);
  auto a = Node("a", {10, 10}, cell);
  auto b = Node("b", {10, 10}, cell);
  auto first = Node("x", {10, 10}, a)->AddComponent<UGUISprite>();
  auto second = Node("x", {10, 10}, b)->AddComponent<UGUISprite>();
  Node("x", {10, 10}, b)->AddComponent<UGUILabel>();
  b->SetActive(false);  // inactive nodes are cached too
  auto child = cell->AddComponent<UGUIItemChild>();
  child->Init();

  // The name alone is ambiguous between the two sprites, and the one created later, under b, is
  // returned. Callers that need the other one have to name its parent.
  auto found = child->FindNode("x", K::SPRITE);
  EXPECT_TRUE(found.state);
  EXPECT_EQ(found.comp, second);
  EXPECT_EQ(found.type, "x");
  // The kind is part of the lookup, so the label x and the sprites x do not hide each other.
  EXPECT_TRUE(child->FindNode("x", K::LABEL).state);
  EXPECT_EQ(child->FindNodeByParent(a, "x", K::SPRITE).comp, first);
  EXPECT_EQ(child->FindNodeByParent(b, "x", K::SPRITE).comp, second);
  // The cell's own node is in the cache as well as its descendants. The canvas group found here
  // was put there by Init, since the test adds none.
  EXPECT_TRUE(child->FindNode("cell", K::RECTT).state);
  EXPECT_TRUE(child->FindNode("cell", K::CANVASGROUP).state);

  // Each lookup misses for its own reason: an unknown name, a kind that no x has, a label that
  // sits under b and not a, an unknown name under a real parent, and a null parent. A miss has a
  // false state, a null component and an empty type.
  for (const auto& miss :
       {child->FindNode("nothing", K::SPRITE), child->FindNode("x", K::TOGGLE),
        child->FindNodeByParent(a, "x", K::LABEL), child->FindNodeByParent(cell, "y", K::RECTT),
        child->FindNodeByParent(nullptr, "x", K::SPRITE)}) {
    EXPECT_FALSE(miss.state);
    EXPECT_FALSE(miss.comp);
    EXPECT_EQ(miss.type, "");
  }
}

// Running Init again must keep the group that others may already hold.
TEST_F(ItemChild, InitAddsACanvasGroupOnce) {
  auto cell = Node("cell", {60, 50}, root_);
  auto child = cell->AddComponent<UGUIItemChild>();
  child->Init();
  auto group = child->CanvasGroupScript();
  ASSERT_TRUE(group);
  child->Init();
  EXPECT_EQ(child->CanvasGroupScript(), group);
  // Comparing the pointers alone would not notice a second group added beside the first, so the
  // components are counted too.
  EXPECT_EQ(cell->GetComponents<host::CanvasGroup>().size(), 1u);
}

// Puts a T on a fresh node under the parent and returns it as a plain component, so that one table
// can hold widgets of unrelated types.
template <typename T>
std::shared_ptr<host::Component> Make(const std::shared_ptr<host::SceneObject>& parent) {
  auto go = host::SceneObject::Create("w");
  go->transform()->SetParent(parent->transform(), false);
  // The rect transform goes on first, so it is already there when the widget is added.
  go->AddComponent<host::RectTransform>();
  return go->AddComponent<T>();
}

TEST_F(ItemChild, WidgetKindsFollowTheTableDerivedWidgetsCountAsTheirBase) {
  struct Case {
    const char* name;
    std::shared_ptr<host::Component> comp;
    K kind;
  } cases[] = {
      {"null", nullptr, K::Unkonw},
      {"texture", Make<UGUITexture>(root_), K::RAWIMAGE},
      {"label", Make<UGUILabel>(root_), K::LABEL},
      {"rich text", Make<UGUIRichText>(root_), K::RICHLABEL},
      {"sprite", Make<UGUISprite>(root_), K::SPRITE},
      {"derived sprite", Make<DerivedSprite>(root_), K::SPRITE},
      {"sprite renderer", Make<UGUISpriteRenderer>(root_), K::SPRITERENDERER},
      {"button", Make<UGUIButton>(root_), K::BUTTON},
      {"derived button", Make<DerivedButton>(root_), K::BUTTON},
      {"scroll view", Make<UGUIScrollView>(root_), K::SCROLLVIEW},
      {"toggle", Make<UGUIToggle>(root_), K::TOGGLE},
      {"slider", Make<UGUISlider>(root_), K::SLIDER},
      {"input field", Make<UGUIInput>(root_), K::UGUIINPUT},
      {"panel", Make<UGUIPanel>(root_), K::UGUIPANEL},
      {"derived panel", Make<DerivedPanel>(root_), K::UGUIPANEL},
      {"canvas group", Make<host::CanvasGroup>(root_), K::CANVASGROUP},
      {"derived canvas group", Make<DerivedGroup>(root_), K::Unkonw},
      {"rect transform", root_->GetComponentInChildren<host::RectTransform>(true), K::RECTT},
      {"plain transform", host::SceneObject::Create("t")->transform(), K::Unkonw},
      {"box collider", Make<host::BoxCollider>(root_), K::BOXCOLLIDER},
      {"toolkit image", Make<host::Image>(root_), K::Unkonw},
  };
  // Collects the kinds the table expects, for the completeness check after the loop.
  std::set<K> seen;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UGUIItemChild::GetCompType(c.comp), c.kind);
    seen.insert(c.kind);
  }
  // Walks the enum from 0 to Unkonw, so a kind inserted before Unkonw fails until it gets a row
  // above. This relies on Unkonw being the last value; a kind placed after it would go unnoticed.
  for (int k = 0; k <= static_cast<int>(K::Unkonw); ++k)
    EXPECT_TRUE(seen.count(static_cast<K>(k))) << "kind " << k << " has no case";
}

// Buttons, input fields and panels used to have no kind, so a cell's lookup never found them.
TEST_F(ItemChild, FindNodeReachesButtonsInputFieldsAndPanels) {
  auto cell = Node("cell", {60, 50}, root_);
  auto button = Node("ok", {10, 10}, cell)->AddComponent<UGUIButton>();
  auto input = Node("name", {10, 10}, cell)->AddComponent<UGUIInput>();
  auto panel = Node("sub", {10, 10}, cell)->AddComponent<UGUIPanel>();
  auto child = cell->AddComponent<UGUIItemChild>();
  child->Init();
  EXPECT_EQ(child->FindNode("ok", K::BUTTON).comp, button);
  EXPECT_EQ(child->FindNode("name", K::UGUIINPUT).comp, input);
  EXPECT_EQ(child->FindNode("sub", K::UGUIPANEL).comp, panel);
  // The button is a direct child of the cell, so the cell itself serves as the parent key.
  EXPECT_EQ(child->FindNodeByParent(cell, "ok", K::BUTTON).comp, button);
}

}  // namespace
}  // namespace orv
