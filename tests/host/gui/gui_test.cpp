/*
 * Runs the immediate-mode GUI on stepped host frames and checks what it drew, which callbacks ran
 * and what was logged. Drawer components call Gui from OnGui through a function supplied by the
 * test and append their callbacks to one shared event list. Frame() clears that list, runs one
 * host frame and returns the list, after which Gui::lastPass() holds the elements drawn. The host,
 * the log and the event list outlive a test, so the fixture resets them.
 */
#include "host/gui/gui.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/loop/routine.h"
#include "host/loop/time.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

using Lines = std::vector<std::string>;

// One list for the whole process, so it keeps its entries between tests until it is cleared.
Lines& Events() {
  static Lines events;
  return events;
}

// Draws what `draw` says in each GUI pass and records its late and GUI callbacks.
class Drawer : public Component {
 public:
  // May be empty; OnGui then records its event and draws nothing.
  std::function<void()> draw;

  void LateUpdate() override { Add("LateUpdate"); }
  void OnGui() override {
    Add("OnGui");
    if (draw) draw();
  }
  void Add(const std::string& what) { Events().push_back(name() + ":" + what); }
};

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    HostLog::Reset();
    HostLog::SetConsoleEnabled(false);
    // Lines are kept as type and message, for example "Error: Gui.Window 2 refused inside window
    // 1", so tests can compare both at once.
    HostLog::Subscribe([this](std::string_view message, std::string_view, LogType type) {
      logged_.push_back(std::string(LogTypeName(type)) + ": " + std::string(message));
    });
    Events().clear();
  }
  void TearDown() override {
    Host::Reset();
    HostLog::Reset();
  }

  std::shared_ptr<Drawer> AddDrawer(const std::string& name, std::function<void()> draw = {}) {
    auto drawer = SceneObject::Create(name)->AddComponent<Drawer>();
    drawer->draw = std::move(draw);
    return drawer;
  }
  // Returns a copy, so clearing the list for a later frame does not change an earlier result.
  Lines Frame() {
    Events().clear();
    Host::Frame(0.02);
    return Events();
  }

  Lines logged_;
};

TEST_F(GuiTest, APassRecordsAWindowWithItsLabelAndButtonOnTheScreen) {
  const GuiStyle red{Color::red(), 20};
  AddDrawer("error", [&] {
    Gui::Window(
        0, Rect(280, 704, 600, 1056),
        [&](int) {
          Gui::Label(Rect(0, 40, 600, 1056), "first error", red);
          Gui::Button(Rect(452, 840, 76, 70), "close");
        },
        "error");
    Gui::Label(Rect(10, 10, 250, 30), "outside");
  });

  // Two frames with the same drawing: had the second pass kept the first one's elements, it would
  // hold eight instead of four.
  for (int frame = 1; frame <= 2; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    Frame();
    const GuiPass& pass = Gui::lastPass();
    EXPECT_EQ(pass.frame, frame);
    ASSERT_EQ(pass.elements.size(), 4u);  // each pass starts empty

    const GuiElement& window = pass.elements[0];
    EXPECT_EQ(window.kind, GuiElementKind::Window);
    EXPECT_EQ(window.text, "error");
    EXPECT_EQ(window.windowId, 0);
    EXPECT_EQ(window.screenRect, Rect(280, 704, 600, 1056));

    const GuiElement* label = pass.Find(GuiElementKind::Label, "first error");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->windowId, 0);
    EXPECT_EQ(label->rect, Rect(0, 40, 600, 1056));
    // Rects inside a window are relative to its corner: the window at (280, 704) plus the label at
    // (0, 40) gives (280, 744). The button works the same way: 280 + 452 = 732 and 704 + 840 =
    // 1544.
    EXPECT_EQ(label->screenRect, Rect(280, 744, 600, 1056));
    EXPECT_EQ(label->style, red);

    const GuiElement* button = pass.Find(GuiElementKind::Button, "close");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->screenRect, Rect(732, 1544, 76, 70));
    EXPECT_EQ(button->style, GuiStyle{});
    EXPECT_FALSE(button->pressed);

    const GuiElement* outside = pass.Find(GuiElementKind::Label, "outside");
    ASSERT_NE(outside, nullptr);
    // -1 marks an element outside any window; 0 cannot, since it is a valid window id here.
    EXPECT_EQ(outside->windowId, -1);
    EXPECT_EQ(outside->screenRect, Rect(10, 10, 250, 30));
  }
  EXPECT_TRUE(logged_.empty());
}

// A press waits for the next pass, goes to the first button with its caption and is used up there,
// so b's "close" never fires while a's comes first. A press that finds no button is gone after
// that pass.
TEST_F(GuiTest, AnInjectedPressReachesTheFirstButtonWithItsCaptionOnce) {
  int closed = 0;
  int other_closed = 0;
  bool inject_in_pass = false;
  bool show_late = false;
  int late_pressed = 0;
  AddDrawer("a", [&] {
    if (inject_in_pass) Gui::InjectPress("close");  // before the button: still the next pass
    if (Gui::Button(Rect(0, 0, 50, 35), "close")) ++closed;
    if (show_late && Gui::Button(Rect(0, 40, 50, 35), "late")) ++late_pressed;
  });
  AddDrawer("b", [&] {
    if (Gui::Button(Rect(0, 80, 50, 35), "close")) ++other_closed;
  });

  Gui::InjectPress("close");
  Gui::InjectPress("late");  // no such button in the next pass: dropped
  Frame();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(other_closed, 0);
  EXPECT_TRUE(Gui::lastPass().elements[0].pressed);
  EXPECT_FALSE(Gui::lastPass().elements[1].pressed);

  inject_in_pass = true;
  show_late = true;
  // "late" is now drawn but its press was dropped in the first frame. The "close" press queued
  // inside this pass must wait, so closed stays at 1.
  Frame();
  EXPECT_EQ(closed, 1);
  // Stops further presses from being queued; the one from the last pass is delivered in the next
  // frame, and the frame after that has none.
  inject_in_pass = false;
  Frame();
  EXPECT_EQ(closed, 2);
  Frame();
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(other_closed, 0);
  EXPECT_EQ(late_pressed, 0);
}

TEST_F(GuiTest, OnlyStartedLiveComponentsAreCalled) {
  // Declared before a because a's draw function captures it by reference and reads it in frame 2,
  // once it has been set.
  std::shared_ptr<Drawer> b;
  auto a = AddDrawer("a", [&] {
    if (Time::frameCount() == 2) Object::DestroyImmediate(b->gameObject());
  });
  b = AddDrawer("b");
  auto disabled = AddDrawer("disabled");
  disabled->SetEnabled(false);
  auto inactive = AddDrawer("inactive");
  inactive->gameObject()->SetActive(false);
  std::shared_ptr<Drawer> added;
  // first takes a copy of the current draw function before the assignment replaces it, so the
  // wrapper can still run the original step.
  a->draw = [&, first = a->draw] {
    first();
    if (Time::frameCount() == 1) added = AddDrawer("added");  // starts next frame
  };

  EXPECT_EQ(Frame(), (Lines{"a:LateUpdate", "b:LateUpdate", "a:OnGui", "b:OnGui"}));
  // b had its LateUpdate before a's OnGui destroyed it in this frame, so it loses only its OnGui.
  // "added" was created during frame 1's pass and first appears here.
  EXPECT_EQ(Frame(),
            (Lines{"a:LateUpdate", "b:LateUpdate", "added:LateUpdate", "a:OnGui", "added:OnGui"}));
  EXPECT_EQ(Frame(), (Lines{"a:LateUpdate", "added:LateUpdate", "a:OnGui", "added:OnGui"}));
}

TEST_F(GuiTest, ThePassRunsAfterLateCallbacksAndBeforeEndOfFrameRoutines) {
  auto a = AddDrawer("a", [] { Gui::Label(Rect(0, 0, 10, 10), "a"); });
  AddDrawer("b");
  // The drawer is passed as a parameter and not captured: parameters are copied into the
  // coroutine's frame, while the lambda and its captures are gone once this statement ends.
  a->StartRoutine([](Drawer* d) -> Routine {
    while (true) {
      co_await EndOfFrame();
      d->Add(Gui::inPass() ? "EndOfFrame in pass" : "EndOfFrame");
    }
  }(a.get()));
  EXPECT_EQ(Frame(), (Lines{"a:LateUpdate", "b:LateUpdate", "a:OnGui", "b:OnGui", "a:EndOfFrame"}));
  EXPECT_NE(Gui::lastPass().Find(GuiElementKind::Label, "a"), nullptr);  // readable after it
}

TEST_F(GuiTest, MisuseIsLoggedAndLeavesTheNextCallsAtTopLevel) {
  Gui::InjectPress("x");
  EXPECT_FALSE(Gui::Button(Rect(0, 0, 10, 10), "x"));  // outside the pass
  Gui::Label(Rect(0, 0, 10, 10), "x");
  // Outside the pass a window is not drawn, but the caller still gets its rect back unchanged.
  EXPECT_EQ(Gui::Window(1, Rect(5, 5, 10, 10), {}, "w"), Rect(5, 5, 10, 10));
  EXPECT_EQ(logged_, (Lines{"Error: Gui.Button can only be called during the GUI pass",
                            "Error: Gui.Label can only be called during the GUI pass",
                            "Error: Gui.Window can only be called during the GUI pass"}));
  logged_.clear();

  AddDrawer("thrower", [] {
    Gui::Window(
        1, Rect(100, 100, 300, 300),
        [](int) {
          // Refusing the nested window logs an error and returns normally, so the throw after it
          // is still reached and gives the second log line.
          Gui::Window(2, Rect(0, 0, 10, 10), {}, "nested");
          throw std::runtime_error("boom");
        },
        "outer");
  });
  AddDrawer("next", [] { Gui::Label(Rect(1, 2, 3, 4), "after"); });
  Frame();

  ASSERT_EQ(logged_.size(), 2u);
  EXPECT_EQ(logged_[0], "Error: Gui.Window 2 refused inside window 1");
  EXPECT_NE(logged_[1].find("OnGui"), std::string::npos) << logged_[1];
  EXPECT_EQ(Gui::lastPass().Find(GuiElementKind::Window, "nested"), nullptr);
  const GuiElement* after = Gui::lastPass().Find(GuiElementKind::Label, "after");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->windowId, -1);
  // If the exception had left window 1 open, this label would carry its id and be shifted by its
  // corner to (101, 102).
  EXPECT_EQ(after->screenRect, Rect(1, 2, 3, 4));
}

}  // namespace
}  // namespace orv::host
