// 1,000 PlayUISound/StopUISound cycles of a cached clip on the sound manager (free list, playing
// list, clip counts, the source's play and stop with their journal entries), against the same
// cycles written plainly over ten host audio sources (a deque of free indexes, a clip map by
// short name, a reference count per clip, a playing list; the same source calls), and against a
// plain deque free list handing out the same indexes to plain source records (a floor). The
// roads are checked: every cycle got a default source (1..10) and played the clip.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/sound_manager.h"
#include "engine/resources/batch_manager.h"
#include "host/assets/bundle_writer.h"
#include "host/assets/asset_types.h"
#include "host/audio/audio_journal.h"
#include "host/audio/audio_source.h"
#include "host/scene/scene_object.h"
#include "host/loop/host.h"
#include "tests/support/bundle_world.h"

namespace {

const int kCycles = orv::bench::SizeOr(1000, 10);

std::shared_ptr<orv::SoundManager> CachedClickManager() {
  static std::shared_ptr<orv::SoundManager> manager = [] {
    const auto dir = std::filesystem::temp_directory_path() / "orv-sound-bench";
    std::filesystem::create_directories(dir);
    orv::bench::RemoveAtExit(dir);
    const std::string file = (dir / "click.assetpk").string();
    const std::string json = R"({"length": 0.2})";
    std::string error;
    if (!orv::host::WriteBundle(
            file, {{"click", "audio", "click.json", {json.begin(), json.end()}}}, &error))
      return std::shared_ptr<orv::SoundManager>();
    auto source = std::make_shared<orv::test::ServedFileSource>();
    source->files["/assetbundle/android/sound/ui/click.assetpk"] = file;
    orv::test::EnterBundleWorld(source);
    auto sound = orv::SoundManager::GetInstance();
    sound->PlayUISound("ui/click", false, -1);
    for (int i = 0; i < 3 && !sound->HasClip("click"); ++i) orv::test::StepBundleWorld();
    sound->StopAllSound();
    return sound;
  }();
  return manager;
}

void BM_SoundManagerPlayStop(benchmark::State& state) {
  auto sound = CachedClickManager();
  if (!orv::bench::Check(state, sound && sound->HasClip("click"), "the clip did not load")) return;
  bool ok = true;
  for (auto _ : state) {
    for (int i = 0; i < kCycles; ++i) {
      const int index = sound->PlayUISound("ui/click", false, -1);
      ok &= index >= 1 && index <= 10 && sound->SourceOf(index)->isPlaying();
      sound->StopUISound(index);
    }
    state.PauseTiming();
    orv::host::AudioJournal::Reset();
    state.ResumeTiming();
  }
  orv::bench::Check(state, ok, "a cycle did not play on a default source");
}
BENCHMARK(BM_SoundManagerPlayStop);

// The yardstick: the same cycles written plainly over ten host audio sources.
void BM_PlainSourcesPlayStop(benchmark::State& state) {
  orv::host::Host::Reset();
  auto obj = orv::host::SceneObject::Create("sounds");
  std::vector<std::shared_ptr<orv::host::AudioSource>> sources(11);
  std::deque<int> free_list;
  for (int i = 1; i <= 10; ++i) {
    sources[i] = obj->AddComponent<orv::host::AudioSource>();
    free_list.push_back(i);
  }
  std::unordered_map<std::string, std::shared_ptr<orv::host::AudioClip>> clips;
  clips["click"] = orv::host::AudioClip::Create("click", 0.2f, 44100, 1);
  std::unordered_map<std::string, int> refs;
  std::vector<int> playing;
  const std::string audioname = "ui/click";
  bool ok = true;
  for (auto _ : state) {
    for (int i = 0; i < kCycles; ++i) {
      const int index = free_list.front();
      free_list.pop_front();
      const std::string name = audioname.substr(audioname.rfind('/') + 1);
      const auto it = clips.find(name);
      orv::host::AudioSource& s = *sources[index];
      if (s.isPlaying()) s.Stop();
      s.SetClip(it->second);
      s.SetVolume(1);
      s.SetPitch(1);
      s.SetLoop(false);
      s.Play();
      ++refs[name];
      playing.push_back(index);
      ok &= index >= 1 && index <= 10 && sources[index]->isPlaying();
      if (s.isPlaying()) s.Stop();
      s.SetClip(nullptr);
      std::erase(playing, index);
      free_list.push_back(index);
      --refs[name];
    }
    state.PauseTiming();
    orv::host::AudioJournal::Reset();
    state.ResumeTiming();
  }
  orv::bench::Check(state, ok && playing.empty() && refs["click"] == 0,
                    "a cycle did not play on a source");
  orv::host::Host::Reset();
}
BENCHMARK(BM_PlainSourcesPlayStop);

// The yardstick: the same hand-out and return on a deque, with a plain record per source.
struct PlainSource {
  const void* clip = nullptr;
  float volume = 1;
  bool playing = false;
};

void BM_DequeFreeList(benchmark::State& state) {
  std::vector<PlainSource> sources(11);
  std::deque<int> free_list;
  std::vector<int> playing;
  for (int i = 1; i <= 10; ++i) free_list.push_back(i);
  const int clip = 0;
  bool ok = true;
  for (auto _ : state) {
    for (int i = 0; i < kCycles; ++i) {
      const int index = free_list.front();
      free_list.pop_front();
      PlainSource& s = sources[index];
      s.clip = &clip;
      s.volume = 1;
      s.playing = true;
      playing.push_back(index);
      ok &= index >= 1 && index <= 10 && s.playing;
      s.playing = false;
      s.clip = nullptr;
      std::erase(playing, index);
      free_list.push_back(index);
      benchmark::DoNotOptimize(s);
    }
  }
  orv::bench::Check(state, ok, "a cycle did not get a source");
}
BENCHMARK(BM_DequeFreeList);

}  // namespace

BENCHMARK_MAIN();
