/*
 * Runs the views that show StatHelper's state: the error window, the alert list and the frame rate
 * graph. The GUI tests put texts into the helper, run a host frame, look up elements in the last
 * GUI pass and inject a press of "close". The graph tests turn on the helper's panel switch and
 * inspect the immediate draw operations. The graph's points are static, so TearDown clears them
 * along with the helper and the host.
 */
#include "engine/platform/stat_views.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/stat_helper.h"
#include "host/gui/gui.h"
#include "host/loop/host.h"
#include "host/render/camera.h"
#include "host/render/draw_log.h"
#include "host/scene/scene_object.h"

namespace orv {
namespace {

using host::Gui;
using host::GuiElementKind;

class StatViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::Host::Reset();
    StatHelper::ResetForTest();
  }
  void TearDown() override {
    StatHelper::ResetForTest();
    StaticPanel::Points().clear();
    host::Host::Reset();
  }
};

TEST_F(StatViewsTest, TheErrorWindowShowsTheOldestTextUntilClosed) {
  // Turning the switch on also creates the window, which the next line relies on.
  StatHelper::SetNeedShowErrorWindow(true);
  ASSERT_NE(ErrorWindow::Instance(), nullptr);
  EXPECT_EQ(ErrorWindow::CreateInstance(), ErrorWindow::Instance());  // one window
  StatHelper::AlertWindow("lua", "first", false);
  StatHelper::AlertWindow("lua", "second", false);
  host::Host::Frame(0.02);
  const auto* label = Gui::lastPass().Find(GuiElementKind::Label, "first");
  ASSERT_NE(label, nullptr);
  ASSERT_NE(Gui::lastPass().Find(GuiElementKind::Window, "error"), nullptr);
  Gui::InjectPress("close");
  // The first frame handles the press and the second draws what is left; a lookup after one frame
  // could still find the old text.
  host::Host::Frame(0.02);
  host::Host::Frame(0.02);
  EXPECT_NE(Gui::lastPass().Find(GuiElementKind::Label, "second"), nullptr);
  Gui::InjectPress("close");
  host::Host::Frame(0.02);
  host::Host::Frame(0.02);
  EXPECT_EQ(Gui::lastPass().Find(GuiElementKind::Window, "error"), nullptr);
}

TEST_F(StatViewsTest, TheAlertViewDropsTheOldestOnClose) {
  host::SceneObject::Create("alerts")->AddComponent<StatGUI>();
  StatHelper::SetErrorList({"one", "two"});
  host::Host::Frame(0.02);
  ASSERT_NE(Gui::lastPass().Find(GuiElementKind::Window, "error22"), nullptr);
  EXPECT_NE(Gui::lastPass().Find(GuiElementKind::Label, "one"), nullptr);
  Gui::InjectPress("close");
  host::Host::Frame(0.02);
  // One frame is enough here because the list itself is checked, not what was drawn.
  EXPECT_EQ(StatHelper::ErrorList(), std::vector<std::string>{"two"});
}

TEST_F(StatViewsTest, TheGraphKeepsAtMostThirtyPoints) {
  auto panel = host::SceneObject::Create("camera")->AddComponent<StaticPanel>();
  StatHelper::Instance().mOpenFpsPanel = true;
  // Returns the number of vertices in the last drawing, or 0 when nothing was drawn. The log is
  // cleared first so that earlier calls do not count.
  auto lines = [&] {
    host::DrawLog::Clear();
    panel->OnPostRender();
    auto ops = host::DrawLog::OfKind(host::DrawOpKind::Immediate);
    return ops.empty() ? size_t{0} : ops.back()->vertices.size();
  };
  struct Case {
    size_t before, after;
  };
  // Thirty points are kept, but 31 lose two and become 29. The vertices are 10 + 29 * 2 = 68 for
  // 30 points, 66 for 29 and 12 for two.
  for (Case c : {Case{30, 30}, Case{31, 29}, Case{2, 2}}) {
    auto& points = StaticPanel::Points();
    points.clear();
    for (size_t i = 0; i < c.before; ++i) points.emplace_back(float(i), 100.0f, 0.0f);
    const size_t vertices = lines();
    EXPECT_EQ(points.size(), c.after) << c.before;
    // The axis and four grid lines, then one line per neighbouring pair.
    EXPECT_EQ(vertices, 10 + (c.after - 1) * 2) << c.before;
  }
  // The newest point is never shifted; older ones scroll left by 10 pixels each.
  auto ops = host::DrawLog::OfKind(host::DrawOpKind::Immediate);
  ASSERT_FALSE(ops.empty());
  EXPECT_TRUE(ops.back()->normalised);
  StatHelper::Instance().mOpenFpsPanel = false;
  EXPECT_EQ(lines(), 0u);
}

// The graph used to draw twice a frame: once after its camera rendered and again in the GUI pass.
TEST_F(StatViewsTest, TheGraphDrawsOnceAFrameAfterItsCamera) {
  auto camera = host::SceneObject::Create("Main Camera");
  camera->AddComponent<host::Camera>();
  // The panel sits on the camera's own object, so its drawing follows that camera.
  camera->AddComponent<StaticPanel>();
  StatHelper::Instance().mOpenFpsPanel = true;
  host::Host::Frame(0.02);
  host::Host::Frame(0.02);
  EXPECT_EQ(host::DrawLog::OfKind(host::DrawOpKind::Immediate).size(), 1u);
  StatHelper::Instance().mOpenFpsPanel = false;
}

}  // namespace
}  // namespace orv
