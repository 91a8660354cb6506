/*
 * Checks how layout sizes are chosen and when layout controllers run. Element and LayoutElement
 * supply sizes, LayoutUtility picks one value out of them, and Fitter applies it to its rect when
 * a rebuild reaches it. Marking a rect queues a rebuild that Host::Frame() carries out, or
 * ForceRebuildLayoutImmediate() runs one at once. Fitter and Probe write their calls to the shared
 * list behind Calls(), which tests compare to prove the order, so the list has to be cleared
 * before each stretch that is checked.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/ui/canvas_update_registry.h"
#include "host/ui/layout_element.h"
#include "host/ui/layout_rebuilder.h"
#include "host/ui/layout_utility.h"
#include "host/ui/rect_transform.h"

namespace orv::host {
namespace {

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Sizes its rect to the preferred size, per axis, and records its calls. `mark_in_pass` marks
// its own rect again from inside the pass.
class Fitter : public Component, public ILayoutSelfController {
 public:
  // Makes each pass queue another one, so a fitter with this set never comes to rest.
  bool mark_in_pass = false;
  void SetLayoutHorizontal() override { Fit(0, "H"); }
  void SetLayoutVertical() override { Fit(1, "V"); }
  void OnEnable() override { Mark(); }
  // A resize made by Fit() itself also lands here and queues another rebuild; the chain ends once
  // a pass leaves the size unchanged.
  void OnRectTransformDimensionsChange() override { Mark(); }
  std::vector<RequiredComponent> RequiredComponents() const override {
    return {Requires<RectTransform>()};
  }
  void Mark() { LayoutRebuilder::MarkLayoutForRebuild(Rect()); }
  // The unchecked cast holds because RequiredComponents() demands a RectTransform, which takes the
  // place of the object's plain transform.
  std::shared_ptr<RectTransform> Rect() const {
    return std::static_pointer_cast<RectTransform>(transform());
  }

 private:
  // Logs the call before resizing, so the log shows the order in which controllers were entered.
  // The axis is 0 for horizontal and 1 for vertical, and serves both the enum cast and the
  // preferred size lookup.
  void Fit(int axis, const char* tag) {
    Calls().push_back(name() + ":" + tag);
    auto rect = Rect();
    rect->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis),
                                    LayoutUtility::GetPreferredSize(*rect, axis));
    if (mark_in_pass) Mark();
  }
};

// A plain element with fixed values (-1: none).
class Element : public Component, public ILayoutElement {
 public:
  Element(float min, float preferred, int priority)
      : min_(min), preferred_(preferred), priority_(priority) {}
  float minWidth() const override { return min_; }
  float preferredWidth() const override { return preferred_; }
  float flexibleWidth() const override { return -1; }
  float minHeight() const override { return -1; }
  float preferredHeight() const override { return -1; }
  float flexibleHeight() const override { return -1; }
  int layoutPriority() const override { return priority_; }

 private:
  float min_, preferred_;
  int priority_;
};

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scene and the rebuild queue are shared by the whole process, as is the call log, so each
    // test starts by clearing them.
    Host::Reset();
    Calls().clear();
  }
  void TearDown() override { Host::Reset(); }

  // Adds the size source before the fitter. Adding the fitter enables it, which already queues a
  // rebuild, so callers need no mark of their own.
  std::shared_ptr<Fitter> FittedObject(const char* name, float w, float h,
                                       const std::shared_ptr<Transform>& parent = nullptr) {
    auto o = SceneObject::Create(name);
    if (parent) o->transform()->SetParent(parent, false);
    auto e = o->AddComponent<LayoutElement>();
    e->SetPreferredWidth(w);
    e->SetPreferredHeight(h);
    return o->AddComponent<Fitter>();
  }
};

TEST_F(LayoutTest, HighestPriorityWithAValueWinsThenTheLargest) {
  struct Case {
    const char* name;
    std::vector<std::tuple<float, float, int>> elements;  // min, preferred, priority
    float min, preferred;
  };
  // Minimum and preferred size are resolved separately. In the last case the priority 3 element
  // has no minimum, so 15 comes from priority 1 while 50 still comes from priority 3. A preferred
  // size of 30 under a minimum of 40 is raised to 40.
  const Case cases[] = {
      {"no elements: the defaults", {}, 0, 0},
      {"one element", {{10, 30, 1}}, 10, 30},
      {"same priority: the largest", {{10, 30, 1}, {20, 25, 1}}, 20, 30},
      {"higher priority wins though smaller", {{10, 30, 1}, {5, 12, 2}}, 5, 12},
      {"a higher priority without a value leaves it", {{10, 30, 1}, {-1, -1, 5}}, 10, 30},
      {"preferred never below min", {{40, 30, 1}}, 40, 40},
      {"min of one priority, preferred of another", {{-1, 50, 3}, {15, -1, 1}}, 15, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto o = SceneObject::Create("e");
    auto rect = o->AddComponent<RectTransform>();
    for (const auto& [min, preferred, priority] : c.elements)
      o->AddComponent<Element>(min, preferred, priority);
    EXPECT_EQ(LayoutUtility::GetMinWidth(*rect), c.min);
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(*rect), c.preferred);
    // Element reports -1 for its flexible width, which counts as no value and leaves the default
    // of 0.
    EXPECT_EQ(LayoutUtility::GetFlexibleWidth(*rect), 0);
  }
  // A disabled element gives nothing.
  auto o = SceneObject::Create("disabled");
  auto rect = o->AddComponent<RectTransform>();
  o->AddComponent<Element>(10, 30, 1)->SetEnabled(false);
  EXPECT_EQ(LayoutUtility::GetPreferredWidth(*rect), 0);
}

TEST_F(LayoutTest, LayoutElementStatesSizesAndMarksItsRect) {
  auto o = SceneObject::Create("label");
  auto e = o->AddComponent<LayoutElement>();
  auto rect = std::dynamic_pointer_cast<RectTransform>(o->transform());
  ASSERT_TRUE(rect);
  EXPECT_EQ(e->layoutPriority(), 1);
  EXPECT_EQ(e->preferredWidth(), -1);
  e->SetMinHeight(12);
  e->SetFlexibleWidth(2);
  EXPECT_EQ(LayoutUtility::GetMinSize(*rect, 1), 12);
  // No preferred height is set, so the minimum of 12 stands in for it.
  EXPECT_EQ(LayoutUtility::GetPreferredSize(*rect, 1), 12);
  EXPECT_EQ(LayoutUtility::GetFlexibleSize(*rect, 0), 2);
  // Without a controller on the rect nothing is queued.
  EXPECT_EQ(CanvasUpdateRegistry::pendingLayoutRebuilds(), 0);
  o->AddComponent<Fitter>();
  EXPECT_EQ(CanvasUpdateRegistry::pendingLayoutRebuilds(), 1);
  e->SetPreferredWidth(80);  // queued once only
  EXPECT_EQ(CanvasUpdateRegistry::pendingLayoutRebuilds(), 1);
  Host::Frame(0.02);
  // The fitter applies the preferred width of 80 and, for want of a preferred height, the minimum
  // of 12.
  EXPECT_EQ(rect->rect().size(), Vector2(80, 12));
}

TEST_F(LayoutTest, ControllersRunHorizontalThenVerticalOncePerPassParentsFirst) {
  auto parent = FittedObject("parent", 300, 200);
  auto child = FittedObject("child", 50, 40, parent->transform());
  // The child is marked before its parent, so the expected order cannot come from the order of the
  // marks.
  child->Mark();
  parent->Mark();
  Host::Frame(0.02);
  // The parent's rebuild reaches the child, whose own mark adds no second run.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"parent:H", "child:H", "parent:V", "child:V"}));
  EXPECT_EQ(parent->Rect()->rect().size(), Vector2(300, 200));
  EXPECT_EQ(child->Rect()->rect().size(), Vector2(50, 40));
  // Resizing in the pass re-marked both rects through their dimensions callbacks: one more
  // pass in the next frame, then the layout is at rest.
  Calls().clear();
  Host::Frame(0.02);
  EXPECT_EQ(Calls().size(), 4u);
  Calls().clear();
  Host::Frame(0.02);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(LayoutTest, MarksMadeDuringThePassRunInTheNextFrame) {
  auto f = FittedObject("f", 10, 10);
  f->mark_in_pass = true;
  Host::Frame(0.02);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"f:H", "f:V"}));
  // Both axes marked the rect during the pass, yet one rebuild is queued, and it waits for the
  // next frame instead of extending this one.
  EXPECT_EQ(CanvasUpdateRegistry::pendingLayoutRebuilds(), 1);
  Calls().clear();
  Host::Frame(0.02);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"f:H", "f:V"}));
}

// Order of the frame: the canvas update runs after LateUpdate, before end-of-frame routines.
class Probe : public Component {
 public:
  void LateUpdate() override {
    Calls().push_back("late");
    // The routine loops for good, so it is started once; a second one would log the end of the
    // frame twice.
    if (!started_routine_) {
      started_routine_ = true;
      StartRoutine(EndOfFrameProbe());
    }
  }

 private:
  static Routine EndOfFrameProbe() {
    while (true) {
      // Suspends until the end of the current frame, which keeps the endless loop to one entry per
      // frame.
      co_await EndOfFrame();
      Calls().push_back("end of frame");
    }
  }
  bool started_routine_ = false;
};

TEST_F(LayoutTest, CanvasUpdateRunsBetweenLateUpdateAndTheEndOfTheFrame) {
  auto probe = SceneObject::Create("probe")->AddComponent<Probe>();
  Host::Frame(0.02);  // starts the probe
  Calls().clear();
  // Creating the object queues its layout. The first frame has already started the probe's
  // routine, so this frame's log holds one full round.
  FittedObject("g", 10, 10);
  Host::Frame(0.02);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"late", "g:H", "g:V", "end of frame"}));
}

TEST_F(LayoutTest, ForceRebuildRunsAtOnceAndDestroyedRootsAreSkipped) {
  auto f = FittedObject("f", 25, 35);
  // No frame runs here; the size has to be right as soon as the call returns.
  LayoutRebuilder::ForceRebuildLayoutImmediate(f->Rect());
  EXPECT_EQ(f->Rect()->rect().size(), Vector2(25, 35));
  Calls().clear();
  auto g = FittedObject("g", 1, 1);
  // The rebuild queued when g was created outlives its object and must be dropped when the frame
  // reaches it.
  Object::DestroyImmediate(g->gameObject());
  Host::Frame(0.02);
  // Looks only for entries that begin with "g:", since f may still have a rebuild of its own in
  // this frame.
  for (const auto& call : Calls()) EXPECT_EQ(call.rfind("g:", 0), std::string::npos) << call;
}

}  // namespace
}  // namespace orv::host
