// The stand-in audio: sources playing on the stepped host clock times their pitch, the journal of
// what they did, and the clips' data loads with their failure switches.
#include "host/audio/audio_source.h"

#include <gtest/gtest.h>

#include "host/audio/audio_journal.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

// The clock, the journal and the clips' failure switches are shared by the whole process, so the
// host is reset on both sides of a test.
class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { Host::Reset(); }
  void TearDown() override { Host::Reset(); }

  std::shared_ptr<AudioSource> Source(const std::string& name, float length) {
    auto s = SceneObject::Create(name)->AddComponent<AudioSource>();
    s->SetClip(AudioClip::Create("clip_" + name, length, 44100, 1));
    return s;
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Host::Frame(0.1);
  }
  // Reduces the journal to its event kinds, in order, for tests that do not care about sources or
  // settings.
  static std::vector<AudioEvent> Events() {
    std::vector<AudioEvent> out;
    for (const auto& e : AudioJournal::entries()) out.push_back(e.event);
    return out;
  }
};

// Playing time is length over pitch. At pitch 1 the clip lasts 0.97 s, so it still plays after 9
// frames (0.9 s) and has ended after 10. At pitch 2 it lasts 0.485 s, so 4 frames and then 5; at
// 0.5 it lasts 1.94 s, so 19 and then 20.
TEST_F(AudioSourceTest, PlaysForItsLengthOverPitchThenEndsUnlessLooping) {
  struct Case {
    float pitch;
    bool loop;
    int frames_playing;  // of 0.1 s
  };
  for (const Case c : {Case{1, false, 9}, Case{2, false, 4}, Case{0.5f, false, 19}}) {
    SCOPED_TRACE(c.pitch);
    // Empties the journal between cases; otherwise Events() would also hold the previous case's
    // Play and End.
    Host::Reset();
    // A length of 0.97 keeps each end away from a frame boundary, so rounding in the summed 0.1 s
    // steps cannot change the result.
    auto s = Source("sfx", 0.97f);
    s->SetPitch(c.pitch);
    s->Play();
    Frames(c.frames_playing);
    EXPECT_TRUE(s->isPlaying());
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Events(), (std::vector{AudioEvent::Play, AudioEvent::End}));
  }
  auto looped = Source("music", 1.0f);
  looped->SetLoop(true);
  looped->Play();
  Frames(25);
  EXPECT_TRUE(looped->isPlaying());
  // 25 frames are 2.5 s, which is two full rounds of the 1 s clip and 0.5 s into the third.
  EXPECT_NEAR(looped->time(), 0.5f, 1e-3f);
}

TEST_F(AudioSourceTest, JournalsEveryEventWithItsSourceClipAndSettings) {
  auto s = Source("DefaultSound_1", 5.0f);
  s->SetVolume(0.25f);
  s->Play();
  Frames(2);
  s->Pause();
  Frames(3);  // paused time does not count
  EXPECT_NEAR(s->time(), 0.2f, 1e-4f);
  s->Pause();  // not playing: nothing
  s->UnPause();
  s->Stop();
  // The second Stop finds nothing to stop and adds no entry, so the list below has a single Stop.
  s->Stop();
  EXPECT_EQ(Events(), (std::vector{AudioEvent::Play, AudioEvent::Pause, AudioEvent::Resume,
                                   AudioEvent::Stop}));
  const auto& play = AudioJournal::entries().front();
  EXPECT_EQ(play.source, "DefaultSound_1");
  EXPECT_EQ(play.clip, "clip_DefaultSound_1");
  EXPECT_FLOAT_EQ(play.volume, 0.25f);
  EXPECT_FLOAT_EQ(play.pitch, 1.0f);
  // The pause came after two frames had run, and its entry carries that frame number.
  EXPECT_EQ(AudioJournal::entries()[1].frame, 2);
  EXPECT_NE(AudioJournal::Text().find("play DefaultSound_1 clip_DefaultSound_1 vol=0.25"),
            std::string::npos);
}

TEST_F(AudioSourceTest, NowPlayingListsLiveSourcesOnlyAndDestroyingStops) {
  auto a = Source("a", 5.0f);
  auto b = Source("b", 5.0f);
  auto silent = Source("silent", 5.0f);
  a->Play();
  b->Play();
  b->SetVolume(0.5f);
  Frames(1);
  auto now = AudioJournal::NowPlaying();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[1].source, "b");
  // The volume was changed after Play, so NowPlaying reports the source's current setting and not
  // the one it started with.
  EXPECT_FLOAT_EQ(now[1].volume, 0.5f);
  Object::DestroyImmediate(a->gameObject());
  now = AudioJournal::NowPlaying();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0].source, "b");
  // Destroying the object of a playing source is journaled as a Stop under that source's name.
  EXPECT_EQ(AudioJournal::entries().back().event, AudioEvent::Stop);
  EXPECT_EQ(AudioJournal::entries().back().source, "a");
  // No clip: nothing plays.
  auto empty = SceneObject::Create("empty")->AddComponent<AudioSource>();
  empty->Play();
  EXPECT_FALSE(empty->isPlaying());
}

TEST_F(AudioSourceTest, ClipDataLoadsAndUnloadsAreJournaledAndCanBeMadeToFail) {
  auto clip = AudioClip::Create("click", 1, 44100, 1);
  EXPECT_FALSE(clip->dataLoaded());
  EXPECT_TRUE(clip->LoadAudioData());
  EXPECT_TRUE(clip->dataLoaded());
  AudioClip::FailDataUnloads(true);
  EXPECT_FALSE(clip->UnloadAudioData());
  EXPECT_TRUE(clip->dataLoaded());
  // Load failure is switched on while the data is still loaded. The unload has to succeed first,
  // so that the next load has real work to fail at and leaves the clip without data.
  AudioClip::FailDataLoads(true);
  AudioClip::FailDataUnloads(false);
  EXPECT_TRUE(clip->UnloadAudioData());
  EXPECT_FALSE(clip->LoadAudioData());
  EXPECT_FALSE(clip->dataLoaded());
  std::vector<std::pair<AudioEvent, bool>> seen;
  // Failed attempts are journaled too, with ok set to false.
  for (const auto& e : AudioJournal::entries()) seen.emplace_back(e.event, e.ok);
  EXPECT_EQ(seen, (std::vector<std::pair<AudioEvent, bool>>{{AudioEvent::DataLoad, true},
                                                            {AudioEvent::DataUnload, false},
                                                            {AudioEvent::DataUnload, true},
                                                            {AudioEvent::DataLoad, false}}));
  Host::Reset();  // the switches go back
  EXPECT_TRUE(clip->LoadAudioData());
}

}  // namespace
}  // namespace orv::host
