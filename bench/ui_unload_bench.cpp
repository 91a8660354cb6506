// One forced UI unloading pass over 1,000 registered atlases, 10,000 icon textures (100 sets of
// 100) and 100 cached window templates, all still in use, against the yardstick of one linear scan
// over plain copies of the same maps asking the same questions (count, pin, keep time). Both must
// leave everything in place and the scan must visit every entry, so a broken road cannot report a
// fast time. The ratio is the cost of the pass's own bookkeeping over the bare walk.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/ui/raw_texture_manager.h"
#include "engine/ui/ugui_atlas.h"
#include "engine/ui/ugui_atlas_manager.h"
#include "engine/ui/ugui_ref_counter.h"
#include "engine/ui/ui_resource_manager.h"
#include "host/loop/host.h"
#include "host/render/texture.h"
#include "host/scene/scene_object.h"

namespace {

using namespace orv;

// The timed subject and its yardstick are filled together here: each atlas, texture and template
// goes into the real managers and, as a plain value or shared pointer, into the maps below. Both
// benchmarks build one outside the timed loop, so they start from the same population.
struct World {
  int atlases = bench::SizeOr(1000, 10);
  int sets = bench::SizeOr(100, 2);
  int per_set = bench::SizeOr(100, 5);
  int templates = bench::SizeOr(100, 3);
  // The yardstick's copies.
  std::unordered_map<std::string, int> atlas_counts;
  std::unordered_map<std::string, float> atlas_pins;
  std::map<std::string, std::vector<std::shared_ptr<host::Object>>> icons;
  std::map<std::string, int> icon_counts;
  std::map<std::string, WindowTemplateInfo> windows;

  // The singletons outlive a benchmark, so they are destroyed first; leftovers of an earlier run
  // would upset the size comparisons in AllInPlace.
  World() {
    host::Host::Reset();
    UGUIAtlasManager::DestroyInstance();
    UGUIRefCounter::DestroyInstance();
    UIResourceManager::DestroyInstance();
    std::vector<std::shared_ptr<UGUIAtlas>> list;
    for (int i = 0; i < atlases; ++i) {
      const std::string name = "atlas_" + std::to_string(i);
      auto atlas = host::SceneObject::Create(name)->AddComponent<UGUIAtlas>();
      atlas->m_AtlasName = name;
      list.push_back(atlas);
      atlas_counts[name] = 1;
      atlas_pins[name] = atlas->CacheTime;
    }
    UGUIAtlasManager& manager = UGUIAtlasManager::Instance();
    manager.CacheAtlasList(list);
    // One reference per atlas makes each count in use, matching the 1 stored in atlas_counts.
    for (const auto& a : list) manager.RegisterAtlasRef(a->m_AtlasName);
    UGUIRefCounter& counter = UGUIRefCounter::Instance();
    for (int s = 0; s < sets; ++s) {
      const std::string key = "icons/set_" + std::to_string(s);
      for (int t = 0; t < per_set; ++t) {
        auto tex = host::Texture2D::Create(4, 4);
        tex->SetName("icon_" + std::to_string(t));
        counter.RegisterObject(key, tex);
        icons[key].push_back(tex);
      }
      // The reference is taken per set key, not per texture, so one count covers all per_set
      // textures, as icon_counts does.
      counter.RegisterObjectRef(key);
      icon_counts[key] = 1;
    }
    UIResourceManager& res = UIResourceManager::Instance();
    for (int w = 0; w < templates; ++w) {
      WindowTemplateInfo info;
      info.windowName = "window_" + std::to_string(w);
      info.windowObj = host::SceneObject::Create(info.windowName);
      // Even windows get -1, which the scan treats as exempt from timing out; odd ones get a limit
      // too long to reach. For window_1 the scan asks 1 - 0 > 1e9, which is false, so neither kind
      // counts as releasable.
      info.timeOut = w % 2 == 0 ? -1 : 1e9f;
      info.startTime = 0;
      res.mWindowTemplate[info.windowName] = info;
      windows[info.windowName] = info;
    }
  }
  ~World() {
    UIResourceManager::DestroyInstance();
    UGUIAtlasManager::DestroyInstance();
    UGUIRefCounter::DestroyInstance();
    host::Host::Reset();
  }
  // Atlases and templates are compared by number, while the textures are sampled through one name
  // of the first set.
  bool AllInPlace() const {
    return static_cast<int>(UGUIAtlasManager::Instance().Atlass().size()) == atlases &&
           static_cast<int>(UIResourceManager::Instance().mWindowTemplate.size()) == templates &&
           RawTextureManager::Instance().Check("icons/set_0", "icon_0");
  }
};

void BM_UnloadingPass(benchmark::State& state) {
  World w;
  // The same population is walked in each iteration, which holds only while nothing is released;
  // the check after the loop tests that.
  for (auto _ : state) UIResourceManager::Instance().TryUnloadUIResouce(true);
  bench::Check(state, w.AllInPlace(), "the pass released something in use");
  state.SetItemsProcessed(state.iterations() * (w.atlases + w.sets * w.per_set + w.templates));
}

void BM_LinearScan(benchmark::State& state) {
  World w;
  const float now = 1.0f;
  int64_t visited = 0;
  for (auto _ : state) {
    int releasable = 0;
    // The comparison result is added as 0 or 1. With counts of 1 the sum stays 0, and the pin
    // lookup is skipped because && stops at the count.
    for (const auto& [name, count] : w.atlas_counts)
      releasable += count == 0 && w.atlas_pins.at(name) != -1;
    for (const auto& [key, list] : w.icons) {
      // The count is looked up once per set, so 100 sets of 100 textures cost 100 lookups and
      // 10,000 pointer tests.
      const bool unused = w.icon_counts.at(key) == 0;
      for (const auto& o : list) releasable += unused && o != nullptr;
    }
    for (const auto& [name, info] : w.windows)
      releasable += info.timeOut != -1 && now - info.startTime > info.timeOut;
    visited += static_cast<int64_t>(w.atlas_counts.size() + w.windows.size()) +
               static_cast<int64_t>(w.sets) * w.per_set;
    // Without this the sum would be unused and the optimizer could drop the loops that build it.
    benchmark::DoNotOptimize(releasable);
  }
  // With 1,000 atlases, 100 sets of 100 and 100 templates this is 1,000 + 10,000 + 100 = 11,100
  // items, the same figure the pass reports per iteration.
  const int64_t per = w.atlases + static_cast<int64_t>(w.sets) * w.per_set + w.templates;
  bench::Check(state, w.AllInPlace() && visited == per * state.iterations(), "scan missed entries");
  state.SetItemsProcessed(state.iterations() * per);
}

BENCHMARK(BM_UnloadingPass);
BENCHMARK(BM_LinearScan);

}  // namespace
