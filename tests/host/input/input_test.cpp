/*
 * Checks that scripted touches, keys, mouse buttons and wheel movement reach a component's Update
 * in the next frame and last as long as they should. Tests queue events through InputScript, step
 * Host::Frame, and a Watcher component appends one sample per frame to its lists. Index i in each
 * list is therefore the i-th frame after SetUp.
 */
#include "host/input/input.h"

#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

// Records what a component sees of the input in its Update, frame by frame.
class Watcher : public Component {
 public:
  std::vector<std::vector<Touch>> touches;
  // Kept as int so that whole runs compare with lists such as {1, 0, 1, 0}.
  std::vector<int> f9_down, f9_held, f9_up, left_down;
  std::vector<float> scroll;
  void Update() override {
    touches.push_back(Input::touches());
    f9_down.push_back(Input::GetKeyDown(KeyCode::F9));
    f9_held.push_back(Input::GetKey(KeyCode::F9));
    f9_up.push_back(Input::GetKeyUp(KeyCode::F9));
    left_down.push_back(Input::GetMouseButtonDown(0));
    scroll.push_back(Input::GetAxis("Mouse ScrollWheel"));
  }
};

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    watcher_ = SceneObject::Create("w")->AddComponent<Watcher>();
    // This frame is used up by start-up. Its samples are cleared below so that index 0 is the
    // first scripted frame.
    Host::Frame(0.02);  // Start
    watcher_->touches.clear();
    watcher_->f9_down.clear();
    watcher_->f9_held.clear();
    watcher_->f9_up.clear();
    watcher_->left_down.clear();
    watcher_->scroll.clear();
  }
  void TearDown() override { Host::Reset(); }
  std::shared_ptr<Watcher> watcher_;
};

// Five frames are stepped but only three events sent. The second frame must turn Began into
// Stationary with a zero delta, and the fifth must have dropped the ended touch.
TEST_F(InputTest, ATouchPhaseIsSeenForExactlyItsFrame) {
  InputScript::Touch(3, TouchPhase::Began, {100, 200});
  Host::Frame(0.02);
  Host::Frame(0.02);  // held still
  InputScript::Touch(3, TouchPhase::Moved, {110, 190}, {10, -10});
  Host::Frame(0.02);
  InputScript::Touch(3, TouchPhase::Ended, {110, 190});
  Host::Frame(0.02);
  Host::Frame(0.02);  // gone

  const auto& t = watcher_->touches;
  ASSERT_EQ(t.size(), 5u);
  const TouchPhase want[] = {TouchPhase::Began, TouchPhase::Stationary, TouchPhase::Moved,
                             TouchPhase::Ended};
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(t[i].size(), 1u) << i;
    EXPECT_EQ(t[i][0].fingerId, 3);
    EXPECT_EQ(t[i][0].phase, want[i]) << i;
  }
  EXPECT_EQ(t[1][0].deltaPosition, Vector2(0, 0));
  EXPECT_EQ(t[2][0].deltaPosition, Vector2(10, -10));
  EXPECT_EQ(t[2][0].position, Vector2(110, 190));
  EXPECT_TRUE(t[4].empty());
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);  // out of range: a default touch
}

TEST_F(InputTest, KeysButtonsAndTheWheelGoDownAndUpForOneFrame) {
  InputScript::Key(KeyCode::F9, true);
  InputScript::MouseButton(0, true);
  // Two scrolls in one frame add up, so the first sample is 0.1 + 0.2 = 0.3 and the next is back
  // to 0.
  InputScript::Scroll(0.1f);
  InputScript::Scroll(0.2f);
  InputScript::MouseMove({5, 6});
  Host::Frame(0.02);
  Host::Frame(0.02);
  InputScript::Key(KeyCode::F9, false);
  InputScript::Key(KeyCode::F9, true);  // up and down again within one frame: still held
  Host::Frame(0.02);
  InputScript::Key(KeyCode::F9, false);
  Host::Frame(0.02);

  // The third entries come from the quick release and press: down, held and up are all 1 in that
  // frame.
  EXPECT_EQ(watcher_->f9_down, (std::vector<int>{1, 0, 1, 0}));
  EXPECT_EQ(watcher_->f9_held, (std::vector<int>{1, 1, 1, 0}));
  EXPECT_EQ(watcher_->f9_up, (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(watcher_->left_down, (std::vector<int>{1, 0, 0, 0}));
  EXPECT_NEAR(watcher_->scroll[0], 0.3f, 1e-6f);
  EXPECT_EQ(watcher_->scroll[1], 0);
  // The button was never released, so it is still held after four frames although its down flag
  // showed once.
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), Vector3(5, 6, 0));
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
}

}  // namespace
}  // namespace orv::host
