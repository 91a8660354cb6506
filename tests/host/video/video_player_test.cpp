// The stand-in video: the "video" asset kind of the bundles and the player on the stepped clock.
#include "host/video/video_player.h"

#include <gtest/gtest.h>

#include "host/assets/asset_bundle.h"
#include "host/assets/bundle_writer.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "tests/support/temp_dir.h"

namespace orv::host {
namespace {

// Turns JSON text into the byte vector a bundle entry takes as its body.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(VideoClip, BundlesDescribeSizeAndLengthAndRefuseImpossibleOnes) {
  test::TempDir dir;
  const std::string path = (dir.path() / "video.assetpk").string();
  std::string error;
  ASSERT_TRUE(WriteBundle(
      path,
      {{"intro", "video", "intro.json", Bytes(R"({"width": 1280, "height": 720, "length": 2.5})")},
       {"zero", "video", "zero.json", Bytes(R"({"width": 0, "height": 720})")},
       {"huge", "video", "huge.json", Bytes(R"({"width": 16385, "height": 1})")},
       {"back", "video", "back.json", Bytes(R"({"width": 2, "height": 2, "length": -1})")},
       {"text", "video", "text.json", Bytes(R"({"width": "wide"})")}},
      &error))
      << error;
  auto bundle = AssetBundle::LoadFromFile(path);
  ASSERT_TRUE(bundle);
  // LoadAsset hands back a base asset pointer, so the cast also proves that a "video" entry became
  // a VideoClip; any other type would leave intro null.
  auto intro = std::dynamic_pointer_cast<VideoClip>(bundle->LoadAsset("intro", AssetKind::Video));
  ASSERT_TRUE(intro);
  EXPECT_EQ(intro->width(), 1280);
  EXPECT_EQ(intro->height(), 720);
  EXPECT_FLOAT_EQ(intro->length(), 2.5f);
  EXPECT_EQ(KindOf(*intro), AssetKind::Video);
  // WriteBundle and LoadFromFile both accept the bad descriptions. The refusal comes from
  // LoadAsset, one asset at a time, so "intro" from the same bundle still loads.
  for (const char* bad : {"zero", "huge", "back", "text"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(bundle->LoadAsset(bad));
  }
  bundle->Unload(true);
}

TEST(VideoPlayer, PlaysPausesStopsAndEndsWithItsTargetJournaled) {
  Host::Reset();
  auto player = SceneObject::Create("screen")->AddComponent<VideoPlayer>();
  player->Play();  // no clip
  EXPECT_FALSE(player->isPlaying());
  // A length of 0.95 is no multiple of the 0.1 step, so rounding cannot decide which frame ends
  // the clip. The tenth played frame brings the time to about 1.0 and passes the end.
  player->SetClip(VideoClip::Create("intro", 640, 360, 0.95f));
  player->SetTargetTexture(RenderTexture::Create(640, 360, 16, RenderTextureFormat::ARGB32));
  player->Play();
  for (int i = 0; i < 4; ++i) Host::Frame(0.1);
  player->Pause();
  Host::Frame(0.1);
  player->Play();  // resumes where it was
  // Five frames have run, but the one during the pause does not count, so the time is 0.4 and not
  // 0.5.
  EXPECT_NEAR(player->time(), 0.4f, 1e-4f);
  for (int i = 0; i < 6; ++i) Host::Frame(0.1);
  EXPECT_FALSE(player->isPlaying());
  player->SetLooping(true);
  player->Play();
  // Fifteen frames are about 1.5 seconds and wrap past 0.95 once. A looping player keeps playing
  // there and journals no End, as the list below shows.
  for (int i = 0; i < 15; ++i) Host::Frame(0.1);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(VideoJournal::NowPlaying().size(), 1u);
  player->Stop();
  std::vector<VideoEvent> events;
  for (const auto& e : VideoJournal::entries()) events.push_back(e.event);
  // The first Play, made without a clip, left no entry.
  EXPECT_EQ(events, (std::vector{VideoEvent::Play, VideoEvent::Pause, VideoEvent::Play,
                                 VideoEvent::End, VideoEvent::Play, VideoEvent::Stop}));
  const auto& first = VideoJournal::entries().front();
  EXPECT_EQ(first.player, "screen");
  EXPECT_EQ(first.clip, "intro");
  EXPECT_TRUE(first.targeted);
  EXPECT_EQ(first.target_width, 640);
  // Entry 4 is the Play made after SetLooping(true).
  EXPECT_TRUE(VideoJournal::entries()[4].loop);
  Host::Reset();
  EXPECT_TRUE(VideoJournal::entries().empty());
}

}  // namespace
}  // namespace orv::host
