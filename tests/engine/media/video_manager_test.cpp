// The video manager read from the host's video journal and the bundle counters.
#include "engine/platform/video_manager.h"

#include "host/scene/scene_object.h"
#include "host/video/video_player.h"
#include "tests/engine/media/media_world.h"

namespace orv {
namespace {

using host::VideoJournal;

// Checks the video manager by reading back what the host journal recorded and how the asset bundle
// counters moved. The fixture serves two clips as bundles and makes one panel object; a test then
// asks the singleton to load or create a player and steps the world so that the load and the play
// can happen. The clips differ in size, so the texture's width tells which one was applied last.
class VideoManagerTest : public test::MediaWorld {
 protected:
  void SetUp() override {
    MediaWorld::SetUp();
    Bundle("video", "intro", "intro", "video", R"({"width": 1280, "height": 720, "length": 10})");
    Bundle("video", "outro", "outro", "video", R"({"width": 640, "height": 360, "length": 10})");
    screen_ = host::SceneObject::Create("video_panel");
  }
  std::shared_ptr<host::SceneObject> screen_;
};

TEST_F(VideoManagerTest, TheClipResizesTheTextureBeforeItPlays) {
  auto video = VideoManager::GetInstance();
  video->CreateVideoPlayer(screen_, "intro", false);
  ASSERT_TRUE(video->texture());
  // No step has run yet, so this is the texture's size before the clip's own 1280 by 720 is
  // applied.
  EXPECT_EQ(video->texture()->width(), 256);
  EXPECT_EQ(video->panel()->texture(), video->texture());
  Step();
  // The entry carries the target's size, so 1280 by 720 here, and not 256, shows that the resize
  // came before the play.
  ASSERT_EQ(VideoJournal::entries().size(), 1u);
  const auto& play = VideoJournal::entries().front();
  EXPECT_EQ(play.event, host::VideoEvent::Play);
  EXPECT_EQ(play.clip, "intro");
  EXPECT_EQ(play.player, "video_panel");
  EXPECT_FALSE(play.loop);
  EXPECT_EQ(play.target_width, 1280);
  EXPECT_EQ(play.target_height, 720);
  video->PauseVideo(screen_);
  EXPECT_FALSE(video->currentPlayer()->isPlaying());
  video->PlayVideo(screen_);
  EXPECT_TRUE(video->currentPlayer()->isPlaying());
}

TEST_F(VideoManagerTest, LoadingBeforeAnyPlayerLoadsTheBundleAndPlaysNothing) {
  auto video = VideoManager::GetInstance();
  video->LoadVideo("intro", true);
  Step();
  EXPECT_TRUE(VideoJournal::entries().empty());
  // The bundle stays cached although no player took the clip.
  EXPECT_EQ(video->cachedBatchCount(), 1u);
}

// The new player had no target and the old one played on.
TEST_F(VideoManagerTest, ChangeVideoTargetsTheTextureAndStopsTheOldPlayer) {
  auto video = VideoManager::GetInstance();
  // The first clip loops, so it would not end by itself and the stop below comes from the change.
  video->CreateVideoPlayer(screen_, "intro", true);
  Step();
  auto first = video->currentPlayer();
  ASSERT_TRUE(first->isPlaying());
  video->ChangeVideo(screen_, "outro", false);
  // Checked before the next step: the old player stops inside the call, without waiting for the
  // new clip to load.
  EXPECT_FALSE(first->isPlaying());
  Step();
  auto second = video->currentPlayer();
  ASSERT_NE(second, first);
  EXPECT_TRUE(second->isPlaying());
  EXPECT_EQ(second->targetTexture(), video->texture());
  EXPECT_EQ(video->texture()->width(), 640);
  EXPECT_EQ(VideoJournal::NowPlaying().size(), 1u);
}

TEST_F(VideoManagerTest, UnloadingReleasesTheBundlesAndEndsTheManager) {
  auto video = VideoManager::GetInstance();
  video->CreateVideoPlayer(screen_, "intro", true);
  Step();
  // Both counts are taken as baselines, so the checks below hold whatever was loaded or unloaded
  // before.
  const int loaders = BatchManager::instance()->loaderCount();
  const int unloaded = host::AssetBundle::stats().bundles_unloaded;
  video->UnLoadVideo(screen_);
  EXPECT_EQ(video->cachedBatchCount(), 0u);
  EXPECT_EQ(BatchManager::instance()->loaderCount(), loaders - 1);
  EXPECT_EQ(host::AssetBundle::stats().bundles_unloaded, unloaded + 1);
  // The bundles are released within the call; the manager's own end is looked at only after a
  // step.
  Step();
  EXPECT_TRUE(video->destroyed());
  EXPECT_TRUE(VideoJournal::NowPlaying().empty());
  auto next = VideoManager::GetInstance();
  EXPECT_NE(next, video);
}

}  // namespace
}  // namespace orv
