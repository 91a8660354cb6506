/*
 * Checks the screen settings directly through the static Screen calls, then from Lua scripts
 * through the bound host table. Both routes work on the same static state, so each test starts
 * from the defaults that Reset restores. The cases pin two rules: a refused setting leaves the old
 * value in place, and a change of size makes the safe area the whole screen again.
 */
#include "host/screen/screen.h"

#include <string>

#include <gtest/gtest.h>

#include "host/lua/lua.h"

namespace orv::host {

// Stands outside the unnamed namespace so that it names the function linked in from orv::host;
// declared inside, it would be a different function local to this file.
void BindScreen(lua::Binder& b);

namespace {

// Resets on both sides, since Screen is static and would carry one test's settings into the next.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { Screen::Reset(); }
  void TearDown() override { Screen::Reset(); }
};

TEST_F(ScreenTest, DefaultsToAPortraitPhoneWhollySafe) {
  EXPECT_EQ(Screen::width(), 1080);
  EXPECT_EQ(Screen::height(), 1920);
  EXPECT_EQ(Screen::dpi(), 0.0f);
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
  EXPECT_EQ(Screen::sleepTimeout(), Screen::SystemSetting);
  EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1080, 1920));
}

TEST_F(ScreenTest, ResolutionResetsTheSafeAreaAndRefusesEmptySizes) {
  ASSERT_TRUE(Screen::SetSafeArea(Rect(0, 80, 1080, 1760)));
  EXPECT_TRUE(Screen::SetResolution(640, 1136, false));
  EXPECT_EQ(Screen::width(), 640);
  EXPECT_FALSE(Screen::fullScreen());
  EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 640, 1136));
  // The 640 x 1136 windowed state set above must survive each refusal whole, so width, height and
  // the full-screen flag are all compared.
  for (auto [w, h] : {std::pair{0, 100}, {100, 0}, {-5, 100}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    EXPECT_FALSE(Screen::SetResolution(w, h, true));
    EXPECT_EQ(Screen::width(), 640);
    EXPECT_EQ(Screen::height(), 1136);
    EXPECT_FALSE(Screen::fullScreen());
  }
}

TEST_F(ScreenTest, RefusesBadSettingsAndKeepsTheOldValue) {
  EXPECT_FALSE(Screen::SetSafeArea(Rect(0, 0, 1081, 1920)));  // reaches outside
  EXPECT_FALSE(Screen::SetSafeArea(Rect(10, 10, 0, 100)));    // empty
  EXPECT_FALSE(Screen::SetSafeArea(Rect(-1, 0, 100, 100)));
  EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1080, 1920));
  EXPECT_FALSE(Screen::SetDpi(-1));
  EXPECT_TRUE(Screen::SetDpi(326));
  EXPECT_EQ(Screen::dpi(), 326.0f);
  EXPECT_FALSE(Screen::SetSleepTimeout(-3));
  EXPECT_TRUE(Screen::SetSleepTimeout(Screen::NeverSleep));
  EXPECT_EQ(Screen::sleepTimeout(), Screen::NeverSleep);
  EXPECT_FALSE(Screen::SetOrientation(ScreenOrientation::Unknown));
  EXPECT_FALSE(Screen::SetOrientation(static_cast<ScreenOrientation>(9)));
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
}

TEST_F(ScreenTest, TurningToLandscapeSwapsTheSides) {
  EXPECT_TRUE(Screen::SetOrientation(ScreenOrientation::PortraitUpsideDown));
  EXPECT_EQ(Screen::width(), 1080);  // still portrait
  EXPECT_TRUE(Screen::SetOrientation(ScreenOrientation::LandscapeLeft));
  EXPECT_EQ(Screen::width(), 1920);
  EXPECT_EQ(Screen::height(), 1080);
  EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1920, 1080));
  EXPECT_TRUE(Screen::SetOrientation(ScreenOrientation::AutoRotation));
  EXPECT_EQ(Screen::width(), 1920);  // auto rotation keeps what the device shows
}

class ScreenLuaTest : public ScreenTest {
 protected:
  // GoogleTest runs only this override, so the base reset has to be called by hand before the
  // binding.
  void SetUp() override {
    ScreenTest::SetUp();
    lua::Binder b(state_.L(), "host");
    BindScreen(b);
  }
  // Returns an empty string on success and the Lua error otherwise, so a comparison with "" prints
  // the script's failed assert. The guard checks that the run leaves the Lua stack at its old
  // height.
  std::string Run(const std::string& code) {
    lua::StackGuard guard(state_.L());
    std::string error;
    bool ok = state_.DoBuffer(code, "=test", &error);
    EXPECT_EQ(guard.Delta(), 0);
    return ok ? "" : error;
  }
  lua::State state_;
};

TEST_F(ScreenLuaTest, ScriptsReadAndSetTheScreen) {
  Screen::SetDpi(440);
  ASSERT_TRUE(Screen::SetSafeArea(Rect(0, 90, 1080, 1740)));
  EXPECT_EQ(Run(R"(
    local S = host.Screen
    assert(S.width == 1080 and S.height == 1920, S.width)
    assert(S.dpi == 440)
    local a = S.safeArea
    assert(a.x == 0 and a.y == 90 and a.width == 1080 and a.height == 1740)
    S.sleepTimeout = S.NeverSleep
    assert(S.sleepTimeout == -1)
    assert(S.SetResolution(720, 1280, true) == true)
    assert(S.SetResolution(0, 1280, true) == false)
    assert(S.width == 720 and S.fullScreen)
    S.orientation = host.ScreenOrientation.LandscapeRight
    assert(S.orientation == 4 and S.width == 1280)
    S.orientation = 42            -- refused, logged
    assert(S.orientation == 4)
  )"),
            "");
  // Read back in C++: the script's writes reached the same state. Its 720 x 1280 became 1280 x 720
  // with LandscapeRight, hence the height of 720.
  EXPECT_EQ(Screen::sleepTimeout(), Screen::NeverSleep);
  EXPECT_EQ(Screen::height(), 720);
}

}  // namespace
}  // namespace orv::host
