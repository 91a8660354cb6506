/*
 * Checks the static helpers that scripts use on scene objects: finding children, placing and
 * parenting them, writing alpha, and getting or adding components by numeric code. Close
 * neighbours are tested with them, such as the toolkit's versions of the same calls, the commands
 * that address objects by id, the keyboard, the screenshot host and the event trigger. Several
 * tests set a helper beside its toolkit twin, because the two look alike and behave differently.
 * Scene and id registry are global, so each test starts from a reset host and clears both at its
 * end.
 */
#include "engine/ui/plugin_static_function.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/mote_objects_manager.h"
#include "engine/ui/q_keyboard.h"
#include "engine/ui/screenshot_manager.h"
#include "engine/ui/static_objects_command.h"
#include "engine/ui/ugui_tool.h"
#include "engine/ui/ui_event_trigger.h"
#include "host/loop/host.h"
#include "host/physics/physics_raycaster.h"
#include "host/render/camera.h"
#include "host/ui/canvas_group.h"
#include "tests/engine/foundation/log_capture.h"

namespace orv {
namespace {

using GoPtr = std::shared_ptr<host::SceneObject>;

class PluginStaticFunctionTest : public ::testing::Test {
 protected:
  void SetUp() override { host::Host::Reset(); }
  void TearDown() override {
    MoteObjectsManager::Clear();
    host::Host::Reset();
  }
  // Attaches without keeping the world position, so the child keeps its own local values.
  static GoPtr Child(const GoPtr& parent, const std::string& name) {
    auto go = host::SceneObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
  }
};

// root "n"
//   a
//     n        (first match below the root, depth first)
//   off        (inactive)
//     n        (only with includeSelf)
//   b
//     n        (last active match)
TEST_F(PluginStaticFunctionTest, GetChildSearchesDepthFirstWithTheObjectFirst) {
  auto root = host::SceneObject::Create("n");
  auto a = Child(root, "a");
  auto a_n = Child(a, "n");
  auto off = Child(root, "off");
  auto off_n = Child(off, "n");
  // Switched off after its child is in place, which makes the whole branch inactive for the
  // search.
  off->SetActive(false);
  auto b = Child(root, "b");
  auto b_n = Child(b, "n");
  auto other = host::SceneObject::Create("other");
  Child(other, "x");
  // Lies a level deeper than the next "n" but comes first in depth-first order, so it tells this
  // order apart from a search level by level.
  auto other_n1 = Child(Child(other, "p"), "n");
  auto other_n2 = Child(other, "n");
  auto hidden = host::SceneObject::Create("hidden");
  auto hidden_n = Child(Child(hidden, "off"), "n");
  hidden_n->transform()->parent()->gameObject()->SetActive(false);

  // `include` decides whether inactive branches are searched, and `reverse` whether the search
  // starts from the last child.
  struct Case {
    GoPtr from;
    std::string name;
    bool reverse, include;
    GoPtr want;
  };
  const Case cases[] = {
      {root, "n", false, false, root},  // the object itself first
      {root, "n", true, false, b_n},    // from the back: the last active one
      {root, "n", true, true, b_n},
      {other, "n", false, false, other_n1},
      {other, "n", true, false, other_n2},
      {hidden, "n", false, false, nullptr},  // inactive branch left out
      {hidden, "n", false, true, hidden_n},
      {root, "N", false, true, nullptr},  // case-sensitive
      {root, "", false, true, nullptr},
      {nullptr, "n", false, true, nullptr},
  };
  for (const Case& c : cases) {
    // The null start object is one of the cases, so the label must not ask it for a name.
    SCOPED_TRACE((c.from ? c.from->name() : "null") + "/" + c.name + (c.reverse ? " rev" : "") +
                 (c.include ? " incl" : ""));
    EXPECT_EQ(PluginStaticFunction::GetChild(c.from, c.name, c.reverse, c.include), c.want);
  }
  // The template form finds the child in the same way and returns the wanted component of it.
  EXPECT_EQ(PluginStaticFunction::GetChild<host::Transform>(a, "n"), a_n->transform());
}

TEST_F(PluginStaticFunctionTest, SetLocalPositionFromTwoValuesPutsZAtOne) {
  auto go = host::SceneObject::Create("w");
  PluginStaticFunction::SetLocalPosition(go->transform(), host::Vector2(10, 20));
  // The transform is read again from the object, because the call replaced the plain one with a
  // RectTransform.
  auto rect = std::dynamic_pointer_cast<host::RectTransform>(go->transform());
  ASSERT_NE(rect, nullptr);  // added on the way
  EXPECT_EQ(rect->anchoredPosition3D(), host::Vector3(10, 20, 1));
  PluginStaticFunction::SetLocalPosition(rect, 3, 4);
  EXPECT_EQ(rect->anchoredPosition3D(), host::Vector3(3, 4, 1));
  PluginStaticFunction::SetLocalPosition(nullptr, 3, 4);  // nothing
}

// Both functions have the same signature, so one table can run them through a function pointer.
// They differ only in whether an unchanged alpha counts as a write.
TEST_F(PluginStaticFunctionTest, HelperAlphaSkipsAnEqualAlphaAndTheToolkitsAlwaysWrites) {
  struct Case {
    const char* who;
    void (*set)(const std::shared_ptr<host::MaskableGraphic>&, float);
    int writes_on_equal;
  };
  for (const Case& c : {Case{"helper", &PluginStaticFunction::SetMaskableGraphicAlpha, 0},
                        Case{"toolkit", &UGUITool::SetMaskableGraphicAlpha, 1}}) {
    SCOPED_TRACE(c.who);
    auto g = host::SceneObject::Create("icon")->AddComponent<host::MaskableGraphic>();
    g->SetColor({0.1f, 0.2f, 0.3f, 1});
    // Taken after SetColor, so that the setup's own write is left out of the count.
    const int writes = g->colorWrites();
    // The alpha is 1 already, so the helper returns without a write while the toolkit writes once.
    c.set(g, 1);
    EXPECT_EQ(g->colorWrites(), writes + c.writes_on_equal);
    c.set(g, 0.5f);
    EXPECT_EQ(g->colorWrites(), writes + c.writes_on_equal + 1);
    // Only alpha changes; the three colour channels stay as they were.
    EXPECT_EQ(g->color(), host::Color(0.1f, 0.2f, 0.3f, 0.5f));
    c.set(nullptr, 0.5f);  // nothing, no crash
  }
}

TEST_F(PluginStaticFunctionTest, ComponentCodesWithoutAComponentAnswerNull) {
  auto go = host::SceneObject::Create("w");
  auto group = go->AddComponent<host::CanvasGroup>();
  go->AddComponent<host::RectTransform>();
  EXPECT_EQ(PluginStaticFunction::GetComponentEx(go, 11), group);
  // Code 12 yields the object's transform, which is the RectTransform added above.
  EXPECT_EQ(PluginStaticFunction::GetComponentEx(go, 12), go->transform());
  for (int code : {9, 13, 14, 99, -1}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(PluginStaticFunction::GetComponentEx(go, code), nullptr);
    EXPECT_EQ(PluginStaticFunction::AddComponentExtend(go, code), nullptr);
  }
  // Null alone would not show whether something was added on the way, so the components are
  // counted as well.
  const size_t components = go->components().size();
  EXPECT_EQ(PluginStaticFunction::AddComponentExtend(go, 9), nullptr);
  EXPECT_EQ(go->components().size(), components);
}

// A null result does not mean that nothing happened: the named object is already made, on the UI
// layer and under its parent.
TEST_F(PluginStaticFunctionTest, CreateUIComponentWithAnUnknownCodeLeavesAnEmptyObject) {
  auto parent = host::SceneObject::Create("parent");
  EXPECT_EQ(UGUITool::CreateUIComponent("made", 9, parent), nullptr);
  // Asserted because the next line takes the first child.
  ASSERT_EQ(parent->transform()->childCount(), 1);
  auto made = parent->transform()->children()[0];
  EXPECT_EQ(made->name(), "made");
  EXPECT_EQ(made->layer(), host::LayerMask::NameToLayer("UI"));
  EXPECT_EQ(made->components().size(), 1u);  // its transform only
}

TEST_F(PluginStaticFunctionTest, AddChildAndSetParentResetTheTransform) {
  auto parent = host::SceneObject::Create("parent");
  parent->SetLayer(5);
  // The doubled scale tells local from world: the new child has a local scale of one even though
  // its parent is scaled.
  parent->transform()->SetLocalScale({2, 2, 2});
  auto rect = PluginStaticFunction::AddChild(parent, "kid");
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->gameObject()->layer(), 5);
  EXPECT_EQ(rect->localScale(), host::Vector3::one());
  EXPECT_EQ(rect->parent(), parent->transform());

  auto moved = host::SceneObject::Create("moved");
  moved->transform()->SetLocalPosition({5, 6, 7});
  // True keeps the world position here. Under a parent at the origin with scale 2, the local
  // position becomes (2.5, 3, 3.5).
  PluginStaticFunction::SetParent(moved, parent->transform(), true, false);
  EXPECT_EQ(moved->transform()->position(), host::Vector3(5, 6, 7));  // world kept
  // The toolkit's true means the opposite: the local position goes to zero and the scale to one.
  // The two flags must not be swapped for one another.
  UGUITool::SetParent(moved, parent->transform(), true);
  EXPECT_EQ(moved->transform()->localPosition(), host::Vector3::zero());
  EXPECT_EQ(moved->transform()->localScale(), host::Vector3::one());
}

TEST_F(PluginStaticFunctionTest, PhysicsRaycasterLooksAtTheOneLayer) {
  auto cam = host::SceneObject::Create("cam")->AddComponent<host::Camera>();
  // A layer past 31 wraps round: 37 - 32 = 5. C++ does not define a shift of a 32-bit value by 37,
  // so the number has to be reduced first.
  auto caster = PluginStaticFunction::AddPhysicsRaycaster3D(cam, 37);
  ASSERT_NE(caster, nullptr);
  EXPECT_EQ(caster->eventMask(), 1 << 5);
  EXPECT_EQ(PluginStaticFunction::AddPhysicsRaycaster3D(cam, 8), caster);  // got, not added
  // The mask is replaced, not added to, so layer 5 is no longer looked at.
  EXPECT_EQ(caster->eventMask(), 1 << 8);
}

TEST_F(PluginStaticFunctionTest, StaticObjectsCommandSetParentIgnoresADestroyedId) {
  auto parent = host::SceneObject::Create("parent");
  auto child = host::SceneObject::Create("child");
  child->transform()->SetLocalPosition({1, 2, 3});
  const int parent_id = MoteObjectsManager::Push(parent);
  const int child_id = MoteObjectsManager::Push(child);

  auto gone = host::SceneObject::Create("gone");
  const int gone_id = MoteObjectsManager::Push(gone);
  // The id stays in use after its object is destroyed, which is the state the two calls below have
  // to cope with, once as parent and once as child.
  host::Object::DestroyImmediate(gone);
  StaticObjectsCommand::SetParent(child_id, gone_id);
  StaticObjectsCommand::SetParent(gone_id, parent_id);
  EXPECT_EQ(child->transform()->parent(), nullptr);
  EXPECT_EQ(parent->transform()->childCount(), 0);

  StaticObjectsCommand::SetParent(child_id, parent_id);
  EXPECT_EQ(child->transform()->parent(), parent->transform());
  EXPECT_EQ(child->transform()->localPosition(), host::Vector3(1, 2, 3));  // local kept
  // The shared pointer itself is not null; the destroyed object behind it is what counts.
  EXPECT_TRUE(StaticObjectsCommand::CheckObjectIsNull(gone));
  EXPECT_FALSE(StaticObjectsCommand::CheckObjectIsNull(child));
}

TEST_F(PluginStaticFunctionTest, QKeyboardOpensOneInertKeyboard) {
  auto k = QKeyboard::Open(0, 0, 100, 20, "hint", "typed", 0, 0, 0);
  // The second call gets the first keyboard back, whatever its arguments are.
  EXPECT_EQ(QKeyboard::Open(1, 1, 1, 1, "", "", 1, 1, 1), k);
  k->SetText("abc");
  // Neither the text given to Open nor the one just set is kept, and the keyboard reports itself
  // done at once.
  EXPECT_EQ(k->text(), "");
  EXPECT_TRUE(k->done());
  EXPECT_FALSE(k->wasCanceled());
}

TEST_F(PluginStaticFunctionTest, ScreenshotManagerIsMadeOnceAndRunsRoutinesEachFrame) {
  // Asking for the instance does not make it; only Init does.
  EXPECT_EQ(ScreenshotManager::Instance(), nullptr);
  ScreenshotManager::Init();
  auto host_component = ScreenshotManager::Instance();
  ASSERT_NE(host_component, nullptr);
  ScreenshotManager::Init();
  EXPECT_EQ(ScreenshotManager::Instance(), host_component);
  EXPECT_EQ(host_component->gameObject()->name(), "ScreenshotManager");
  int steps = 0;
  // The counter goes in as a parameter, which the coroutine copies into its own frame. A capture
  // would dangle, because the lambda object is gone at the end of this statement. The pointer is
  // to a local, so no frame may run after the test has returned.
  host_component->StartContinueIterator([](int* n) -> host::Routine {
    for (;;) {
      ++*n;
      co_await host::NextFrame();
    }
  }(&steps));
  host::Host::Frame(0.02);
  host::Host::Frame(0.02);
  // One step from the start call and one from each of the two frames.
  EXPECT_EQ(steps, 3);  // the first step runs at once
}

TEST_F(PluginStaticFunctionTest, UIEventTriggerCallsOnClickAfterTheTrigger) {
  auto go = host::SceneObject::Create("t");
  auto trigger = go->AddComponent<UIEventTrigger>();
  std::vector<std::string> order;
  trigger->On(host::EventTriggerType::PointerClick).AddListener([&](host::BaseEventData&) {
    order.push_back("trigger");
  });
  trigger->OnClick = [&](const GoPtr& o) { order.push_back("OnClick " + o->name()); };
  // The event needs no event system behind it, since the handler is called directly.
  host::PointerEventData data(nullptr);
  trigger->OnPointerClick(data);
  // Listeners of the trigger run first, then OnClick, which is given the clicked object.
  EXPECT_EQ(order, (std::vector<std::string>{"trigger", "OnClick t"}));
}

}  // namespace
}  // namespace orv
