// 10,000 host messages posted from a worker and delivered to a component on "GameMain" in one
// frame, against the yardstick: the worker pushing the same messages into a locked vector, the
// main thread swapping it out and making the same virtual call per message. Both check that every
// message reached the component.

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "host/activity/scripted_activity.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/loop/time.h"
#include "host/scene/scene_object.h"

namespace {

using namespace orv::host;

const int kMessages = orv::bench::SizeOr(10000, 100);

class Counter : public Component {
 public:
  bool OnMessage(std::string_view method, const std::string& arg) override {
    if (method != "HttpGetResponse") return false;
    received += 1;
    bytes += static_cast<long>(arg.size());
    return true;
  }
  long received = 0;
  long bytes = 0;
};

// A small start scene: the camera, the entry object and "GameMain" with its receiver.
std::shared_ptr<Counter> MakeScene() {
  Host::Reset();
  HostLog::SetConsoleEnabled(false);
  Time::SetFixedDeltaTime(1e9f);
  SceneObject::Create("MainCamera");
  SceneObject::Create("MainStart");
  auto counter = SceneObject::Create("GameMain")->AddComponent<Counter>();
  Host::Frame(0.016);
  return counter;
}

void PostAll(HostActivity& activity) {
  for (int i = 0; i < kMessages; ++i) activity.PostMessage("GameMain", "HttpGetResponse", "ok");
}

void BM_ActivityMessagesOneFrame(benchmark::State& state) {
  auto counter = MakeScene();
  auto activity = std::make_shared<ScriptedActivity>();
  Activity::Install(activity);
  for (auto _ : state) {
    std::thread worker([&] { PostAll(*activity); });
    worker.join();
    Host::Frame(0.016);
  }
  orv::bench::Check(state, counter->received == state.iterations() * kMessages, "messages missed");
  state.SetItemsProcessed(state.iterations() * kMessages);
  Activity::Install(nullptr);
  Host::Reset();
}
BENCHMARK(BM_ActivityMessagesOneFrame);

void BM_LockedVectorSwapAndCalls(benchmark::State& state) {
  auto counter = MakeScene();
  Component* receiver = counter.get();
  std::mutex lock;
  std::vector<ActivityMessage> queue;
  for (auto _ : state) {
    std::thread worker([&] {
      for (int i = 0; i < kMessages; ++i) {
        std::lock_guard<std::mutex> g(lock);
        queue.push_back({.target = "GameMain", .method = "HttpGetResponse", .argument = "ok"});
      }
    });
    worker.join();
    std::vector<ActivityMessage> taken;
    {
      std::lock_guard<std::mutex> g(lock);
      taken.swap(queue);
    }
    for (const auto& m : taken) receiver->OnMessage(m.method, m.argument);
  }
  orv::bench::Check(state, counter->received == state.iterations() * kMessages, "calls missed");
  state.SetItemsProcessed(state.iterations() * kMessages);
  Host::Reset();
}
BENCHMARK(BM_LockedVectorSwapAndCalls);

}  // namespace
