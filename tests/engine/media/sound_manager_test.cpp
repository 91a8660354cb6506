// The sound manager read from the host's audio journal and the bundle counters: which source
// plays what, the free and playing lists, the clip counts and the 3 s check.
#include "engine/platform/sound_manager.h"

#include <algorithm>

#include "host/scene/scene_object.h"
#include "tests/engine/media/media_world.h"

namespace orv {
namespace {

using host::AudioEvent;
using host::AudioJournal;

class SoundManagerTest : public test::MediaWorld {
 protected:
  void SetUp() override {
    MediaWorld::SetUp();
    Sound("ui/click");
    Sound("ui/open");
    Sound("bgm", 30.0f);
    sound_ = SoundManager::GetInstance();
  }
  std::shared_ptr<SoundManager> sound_;
};

// The first interface sound took index 0, the music source, and music then took another.
TEST_F(SoundManagerTest, MusicKeepsIndexZeroAndALoadingSoundStartsOnCompletion) {
  const std::deque<int32_t> free_at_start = sound_->freeIndexes();
  EXPECT_EQ(free_at_start, (std::deque<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(sound_->PlayUISound("ui/click", false, -1), 1);
  EXPECT_TRUE(Plays("DefaultSound_1").empty());  // the bundle has not loaded yet
  sound_->PlayBGMusic("bgm", true);
  Step(2);  // one batch completes per frame
  EXPECT_EQ(Plays("DefaultSound_1"), std::vector<std::string>{"click"});
  EXPECT_EQ(Plays("BackGroundMusic_0"), std::vector<std::string>{"bgm"});
  EXPECT_TRUE(sound_->SourceOf(0)->loop());
  EXPECT_EQ(sound_->playingIndexes(), std::vector<int32_t>{1});
  EXPECT_EQ(sound_->ClipCount("click"), 1);
  // An interface sound never lands on the music source, even when asked for it by index.
  EXPECT_EQ(sound_->PlayUISound("ui/open", false, 0), 0);
  Step();
  EXPECT_EQ(Plays("BackGroundMusic_0").size(), 1u);
  EXPECT_TRUE(sound_->SourceOf(0)->isPlaying());
}

// A deferred load played with the stored record's loop flag (false), not the request's.
TEST_F(SoundManagerTest, ALoopingSoundLoopsWhetherItsClipWasLoadedOrCached) {
  const int loaded = sound_->PlayUISound("ui/click", true, -1);
  Step();
  ASSERT_TRUE(sound_->SourceOf(loaded)->isPlaying());
  EXPECT_TRUE(sound_->SourceOf(loaded)->loop());
  const int cached = sound_->PlayUISound("ui/click", true, -1);
  EXPECT_NE(cached, loaded);
  EXPECT_TRUE(sound_->SourceOf(cached)->loop());
  Step(40);  // 2 s of a 1 s clip
  EXPECT_TRUE(sound_->SourceOf(loaded)->isPlaying());
  EXPECT_TRUE(sound_->SourceOf(cached)->isPlaying());
  EXPECT_EQ(sound_->ClipCount("click"), 2);
}

TEST_F(SoundManagerTest, SoundVolumeReachesLaterSoundsAndMusicVolumeThePlayingMusic) {
  sound_->PlayBGMusic("bgm", true);
  const int first = sound_->PlayUISound("ui/click", true, -1);
  Step(2);
  sound_->SetSoundVolume(0.5f);
  const int later = sound_->PlayUISound("ui/click", false, -1);
  EXPECT_FLOAT_EQ(sound_->SourceOf(first)->volume(), 1.0f);
  EXPECT_FLOAT_EQ(sound_->SourceOf(later)->volume(), 0.5f);
  EXPECT_FLOAT_EQ(AudioJournal::entries().back().volume, 0.5f);
  sound_->SetBGMusicVolume(0.3f);
  EXPECT_FLOAT_EQ(sound_->SourceOf(0)->volume(), 0.3f);
}

TEST_F(SoundManagerTest, StopAllSoundFreesEveryPlayingIndexWhileTheMusicPlaysOn) {
  sound_->PlayBGMusic("bgm", true);
  sound_->PlayUISound("ui/click", true, -1);
  sound_->PlayUISound("ui/open", true, -1);
  Step(3);
  ASSERT_EQ(sound_->playingIndexes().size(), 2u);
  sound_->StopAllSound();
  EXPECT_TRUE(sound_->playingIndexes().empty());
  auto free = sound_->freeIndexes();
  std::sort(free.begin(), free.end());
  EXPECT_EQ(free, (std::deque<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_TRUE(sound_->SourceOf(0)->isPlaying());
  EXPECT_EQ(sound_->ClipCount("click"), 0);
}

TEST_F(SoundManagerTest, TheCheckReturnsFinishedSourcesAndUnloadsUnheldClipsWithTheirBundles) {
  const int index = sound_->PlayUISound("ui/click", false, -1);
  Step();
  const int loaders = BatchManager::instance()->loaderCount();
  Step(25);  // the 1 s clip has ended
  EXPECT_FALSE(sound_->SourceOf(index)->isPlaying());
  EXPECT_EQ(sound_->playingIndexes(), std::vector<int32_t>{index});
  PastCheck();  // the finished source goes back, and its clip, now held by none, goes
  EXPECT_TRUE(sound_->playingIndexes().empty());
  EXPECT_EQ(sound_->freeIndexes().back(), index);
  EXPECT_FALSE(sound_->HasClip("click"));
  EXPECT_EQ(sound_->ClipCount("click"), -1);
  EXPECT_EQ(sound_->cachedBatchCount(), 0u);
  EXPECT_EQ(BatchManager::instance()->loaderCount(), loaders - 1);
  EXPECT_EQ(Count(AudioEvent::DataUnload), 1);
  // The next request loads it again.
  const int again = sound_->PlayUISound("ui/click", false, -1);
  Step();
  EXPECT_EQ(Plays("DefaultSound_" + std::to_string(again)), std::vector<std::string>{"click"});
}

// With nothing in the playing list the check stopped before the clips, which then stayed.
TEST_F(SoundManagerTest, AClipAtCountZeroGoesAlsoWhenNothingPlays) {
  const int index = sound_->PlayUISound("ui/open", true, -1);
  Step();
  sound_->StopUISound(index);
  EXPECT_TRUE(sound_->playingIndexes().empty());
  EXPECT_TRUE(sound_->HasClip("open"));
  Step();  // no check before 3 s
  EXPECT_TRUE(sound_->HasClip("open"));
  PastCheck();
  EXPECT_FALSE(sound_->HasClip("open"));
  // A clip whose data cannot be unloaded stays cached but loses its count.
  sound_->PlayUISound("ui/open", false, index);
  Step();
  sound_->StopUISound(index);
  host::AudioClip::FailDataUnloads(true);
  PastCheck();
  EXPECT_TRUE(sound_->HasClip("open"));
  EXPECT_EQ(sound_->ClipCount("open"), -1);
}

TEST_F(SoundManagerTest, NoIndexIsEverHandedOutTwice) {
  std::set<int> in_use;
  for (int i = 0; i < 12; ++i) {
    const int index = sound_->PlayUISound(i % 2 ? "ui/click" : "ui/open", true, -1);
    EXPECT_TRUE(in_use.insert(index).second) << index;
    EXPECT_NE(index, 0);
    Step();
  }
  EXPECT_EQ(*in_use.rbegin(), 12);  // two sources made on demand
  for (int index : {3, 7, 11}) {
    sound_->StopUISound(index);
    sound_->StopUISound(index);  // a second stop changes nothing
    in_use.erase(index);
  }
  sound_->SwitchMusic(false);  // the music source is stopped but does not become free
  for (int i = 0; i < 4; ++i) {
    const int index = sound_->PlayUISound("ui/click", true, -1);
    EXPECT_TRUE(in_use.insert(index).second) << index;
    EXPECT_NE(index, 0);
  }
  // Chosen by index, a source leaves the free list.
  const int free_one = sound_->freeIndexes().front();
  EXPECT_EQ(sound_->PlayUISound("ui/open", true, free_one), free_one);
  EXPECT_EQ(std::count(sound_->freeIndexes().begin(), sound_->freeIndexes().end(), free_one), 0);
}

TEST_F(SoundManagerTest, ObjectSoundsShareTheCacheAndDestroyingTheObjectGivesCountsBack) {
  sound_->PlayUISound("ui/click", false, -1);
  Step();
  auto hero = host::SceneObject::Create("hero");
  sound_->PlayObjectSound(hero, "ui/click", true);  // a path hits the cache: it plays at once
  EXPECT_EQ(Plays("hero"), std::vector<std::string>{"click"});
  EXPECT_EQ(sound_->ClipCount("click"), 2);
  sound_->PlayObjectSound(hero, "ui/open", false);  // loads; the first one is given back
  EXPECT_EQ(sound_->ClipCount("click"), 1);
  Step();
  EXPECT_EQ(Plays("hero").back(), "open");
  EXPECT_EQ(sound_->ClipCount("open"), 1);
  host::Object::DestroyImmediate(hero);
  EXPECT_EQ(sound_->ClipCount("open"), 0);
  EXPECT_EQ(AudioJournal::entries().back().event, AudioEvent::Stop);
}

TEST_F(SoundManagerTest, AFailedClipLoadPlaysNothingAndFreesItsSource) {
  struct Case {
    const char* name;
    bool fail_data;
  };
  for (const Case c : {Case{"ui/click", true}, Case{"ui/missing", false}}) {
    SCOPED_TRACE(c.name);
    host::AudioClip::FailDataLoads(c.fail_data);
    const int index = sound_->PlayUISound(c.name, false, -1);
    Step(2);
    EXPECT_EQ(Count(AudioEvent::Play), 0);
    EXPECT_FALSE(sound_->HasClip("click"));
    EXPECT_EQ(sound_->cachedBatchCount(), 0u);
    EXPECT_EQ(std::count(sound_->freeIndexes().begin(), sound_->freeIndexes().end(), index), 1);
  }
}

TEST_F(SoundManagerTest, PausedSoundsSurviveTheCheckAndResume) {
  const int index = sound_->PlayUISound("ui/click", true, -1);
  Step();
  sound_->PauseAllSound();
  PastCheck();
  EXPECT_EQ(sound_->playingIndexes(), std::vector<int32_t>{index});
  sound_->ResumeAllSound();
  EXPECT_TRUE(sound_->SourceOf(index)->isPlaying());
  EXPECT_EQ(AudioJournal::entries().back().event, AudioEvent::Resume);
}

}  // namespace
}  // namespace orv
