// 1,000 clip animation components with two looping states each, advanced one frame at a time by
// the frame loop's step, against a plain loop advancing the same 2,000 times with the same end
// rule (a state kept in a flat array, no component, no clip).

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "host/anim/animation.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

const int kComponents = orv::bench::SizeOr(1000, 10);
constexpr float kFrame = 1.0f / 30;

// Reading the step through a volatile hides its value from the compiler, so neither benchmark's
// loop can be specialised for a constant 1/30.
float RunTimeFrame() {
  static volatile float frame = kFrame;
  return frame;
}

void BM_AnimationStep(benchmark::State& state) {
  Host::Reset();
  auto walk = AnimationClip::Create("walk", 1.2f, WrapMode::Loop);
  auto wave = AnimationClip::Create("wave", 0.7f, WrapMode::Loop);
  std::vector<std::shared_ptr<Animation>> anims;
  for (int i = 0; i < kComponents; ++i) {
    auto a = SceneObject::Create("model")->AddComponent<Animation>();
    a->AddClip(walk, "walk");
    a->AddClip(wave, "wave");
    a->Play("walk");
    // Play is given only "walk"; "wave" is enabled by hand so that both states run at once. That
    // gives two states per component, the factor 2 in the item count.
    a->state("wave")->SetEnabled(true);
    a->state("wave")->SetSpeed(1.5f);
    anims.push_back(std::move(a));
  }
  const float dt = RunTimeFrame();
  // One untimed step first, so any work done only on the first step is not measured.
  Animation::StepAll(dt);
  for (auto _ : state) Animation::StepAll(dt);
  // s refers to a state of the last component, so it must be read before anims.clear().
  const auto& s = *anims.back()->state("wave");
  orv::bench::Check(state, s.enabled() && s.time() > 0 && anims.front()->state("walk")->time() > 0,
                    "states did not advance");
  state.SetItemsProcessed(state.iterations() * kComponents * 2);
  anims.clear();
  Host::Reset();
}
BENCHMARK(BM_AnimationStep);

struct PlainState {
  float time = 0, speed = 1, length = 1;
  bool enabled = true, once = false;
};

// Kept out of line so that the compiler cannot merge the pass into its caller, where the starting
// values are known.
[[gnu::noinline]] void PlainFrame(std::vector<PlainState>& states, float dt) {
  for (PlainState& s : states) {
    if (!s.enabled) continue;
    s.time += s.speed * dt;
    // No state here sets once, so length is never compared and time simply grows: after 60 steps
    // of 1/30 at speed 1 it is about 2.0, past a length of 1.2.
    if (s.once && s.time >= s.length) {
      s.enabled = false;
      s.time = 0;
    }
  }
}

void BM_PlainLoop(benchmark::State& state) {
  std::vector<PlainState> states(static_cast<size_t>(kComponents) * 2);
  for (size_t i = 0; i < states.size(); ++i) {
    // Even entries copy "walk" and odd ones "wave", so front() and back() in the check cover one
    // of each.
    states[i].length = i % 2 ? 0.7f : 1.2f;
    states[i].speed = i % 2 ? 1.5f : 1.0f;
  }
  const float dt = RunTimeFrame();
  PlainFrame(states, dt);
  for (auto _ : state) {
    PlainFrame(states, dt);
    benchmark::DoNotOptimize(states.data());
  }
  orv::bench::Check(state, states.back().time > 0 && states.front().time > 0,
                    "states did not advance");
  state.SetItemsProcessed(state.iterations() * kComponents * 2);
}
BENCHMARK(BM_PlainLoop);

}  // namespace
}  // namespace orv::host
