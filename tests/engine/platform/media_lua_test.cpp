// What the scripts reach of sound, video and screen captures, through the bindings as the driver
// registers them: the getters, the operations with their results, the enumeration and the
// class-wide fields.
#include <gtest/gtest.h>

#include "engine/platform/screen_util.h"
#include "host/lua/binder.h"
#include "host/lua/host_bindings.h"
#include "host/lua/stack_guard.h"
#include "tests/engine/platform/media_world.h"
#include "tests/support/lua_test_state.h"

namespace orv {
void BindSoundManager(host::lua::Binder& b);
void BindVideoManager(host::lua::Binder& b);
void BindScreenUtil(host::lua::Binder& b);

namespace {

class MediaLua : public test::MediaWorld {
 protected:
  void SetUp() override {
    MediaWorld::SetUp();
    ScreenUtil::Reset();
    Sound("ui/click");
    Bundle("video", "intro", "intro", "video", R"({"width": 320, "height": 240, "length": 5})");
    host::lua::Binder b(lua_.L());
    host::BindObject(b);
    host::BindSceneObject(b);
    host::BindComponent(b);
    BindSoundManager(b);
    BindVideoManager(b);
    BindScreenUtil(b);
  }
  void TearDown() override {
    ScreenUtil::Reset();
    MediaWorld::TearDown();
  }
  test::LuaTestState lua_;
};

TEST_F(MediaLua, ScriptsPlaySoundsAndVideosAndSetTheCaptureFields) {
  host::lua::StackGuard guard(lua_.L());
  lua_.Run(R"(
    sound = SoundManager.GetInstance()
    index = sound:PlayUISound("ui/click", true, -1)
    same = sound:PlayUISound("", false, 7)
    panel = SceneObject.New("panel")
    video = VideoManager.GetInstance()
    video.videoname = "intro"
    video:CreateVideoPlayer(panel, video.videoname, false)
    ScreenUtil.screenshotCount = 4
  )");
  Step(2);  // one batch completes per frame
  EXPECT_EQ(lua_.Eval("index"), "1");
  EXPECT_EQ(lua_.Eval("same"), "7");  // an empty name plays nothing
  EXPECT_EQ(lua_.Eval("SoundType.SOUND_BG"), "1");
  EXPECT_EQ(Plays("DefaultSound_1"), std::vector<std::string>{"click"});
  auto player = VideoManager::GetInstance()->currentPlayer();
  ASSERT_TRUE(player && player->clip());
  EXPECT_EQ(player->clip()->name(), "intro");
  EXPECT_EQ(ScreenUtil::screenshotCount, 4);
  lua_.Run("sound:StopUISound(index); sound:SwitchSound(false); sound:SetSoundVolume(0.5)");
  EXPECT_TRUE(SoundManager::GetInstance()->playingIndexes().empty());
  EXPECT_FLOAT_EQ(SoundManager::DFVOLUME, 0.5f);
  EXPECT_EQ(guard.Delta(), 0);
}

}  // namespace
}  // namespace orv
