// Batch manager bookkeeping: 1,000 bundles per iteration through create batch, add bundle (a
// synchronous load of a tiny bundle), completion and immediate release; against the same loads
// and unloads of the bundle done plainly with a map for the references, and against a plain map
// plus a counter doing the same reference bookkeeping without loading (a floor). The first variant includes
// opening each bundle (zip and manifest) so it measures what a real batch costs.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/resources/batch_manager.h"
#include "engine/resources/www_loader.h"
#include "host/assets/asset_bundle.h"
#include "host/assets/bundle_writer.h"
#include "host/loop/host.h"

namespace {

const int kBundles = orv::bench::SizeOr(1000, 10);

class OneFileSource : public orv::BundleResSource {
 public:
  std::string file;
  LoadInfo GetResLoadInfo(const std::string&) override {
    LoadInfo info;
    info.exist = true;
    info.path_for_loadfromfile = file;
    return info;
  }
};

std::vector<std::string> Paths() {
  std::vector<std::string> paths;
  for (int i = 0; i < kBundles; ++i) paths.push_back("/assetbundle/android/b" + std::to_string(i));
  return paths;
}

void BM_BatchManagerCycles(benchmark::State& state) {
  orv::host::Host::Reset();
  orv::BatchManager::Reset();
  auto dir = std::filesystem::temp_directory_path() / "orv-batch-bench";
  std::filesystem::create_directories(dir);
  auto source = std::make_shared<OneFileSource>();
  source->file = (dir / "tiny.assetpk").string();
  std::string error;
  orv::host::WriteBundle(source->file, {{"note", "text", "note.txt", {'x'}}}, &error);
  orv::BundleResSource::Install(source);
  auto* mgr = orv::BatchManager::instance();
  const auto paths = Paths();
  int completed = 0;
  for (auto _ : state) {
    for (const auto& p : paths) {
      auto batch = mgr->CreateBatchLoader(
          [&completed](const std::shared_ptr<orv::WWWLoaderBatch>&) { ++completed; }, nullptr,
          true);
      mgr->AddDependentLoaderToBatch(batch, p, nullptr, orv::AssetPRI::DownloadPRI_Layout);
      batch->CmpInsertElementToBatch();
      batch->SetBatchRefCount(0);
      mgr->TryReleaseBatchImmediate(batch, true);
    }
    mgr->OnLateUpdate();
  }
  orv::bench::Check(state, completed == state.iterations() * kBundles, "batches not completed");
  state.counters["bundles_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBundles, benchmark::Counter::kIsRate);
  benchmark::DoNotOptimize(completed);
  orv::BundleResSource::Install(nullptr);
  orv::host::Host::Reset();
  orv::BatchManager::Reset();
}
BENCHMARK(BM_BatchManagerCycles)->Unit(benchmark::kMillisecond);

// The yardstick: each bundle opened from the same file, referenced in a map, completed and
// unloaded at once, with the host's bundle calls and nothing else.
void BM_PlainLoadUnloadCycles(benchmark::State& state) {
  orv::host::Host::Reset();
  auto dir = std::filesystem::temp_directory_path() / "orv-batch-bench-plain";
  std::filesystem::create_directories(dir);
  orv::bench::RemoveAtExit(dir);
  const std::string file = (dir / "tiny.assetpk").string();
  std::string error;
  orv::host::WriteBundle(file, {{"note", "text", "note.txt", {'x'}}}, &error);
  const auto paths = Paths();
  std::unordered_map<std::string, std::shared_ptr<orv::host::AssetBundle>> loaded;
  int completed = 0;
  for (auto _ : state) {
    for (const auto& p : paths) {
      auto& bundle = loaded[p];
      bundle = orv::host::AssetBundle::LoadFromFile(file);
      if (bundle) ++completed;
      if (bundle) bundle->Unload(true);
      loaded.erase(p);
    }
  }
  orv::bench::Check(state, completed == state.iterations() * kBundles && loaded.empty(),
                    "bundles not loaded");
  state.counters["bundles_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBundles, benchmark::Counter::kIsRate);
  benchmark::DoNotOptimize(completed);
  orv::host::Host::Reset();
}
BENCHMARK(BM_PlainLoadUnloadCycles)->Unit(benchmark::kMillisecond);

// The yardstick: the same reference counting with a map and a counter, nothing loaded.
void BM_PlainMapCycles(benchmark::State& state) {
  const auto paths = Paths();
  std::unordered_map<std::string, int> refs;
  int next_id = 0, completed = 0;
  for (auto _ : state) {
    for (const auto& p : paths) {
      const int id = next_id++;
      ++refs[p];
      ++completed;
      if (--refs[p] <= 0) refs.erase(p);
      benchmark::DoNotOptimize(id);
    }
  }
  orv::bench::Check(state, completed == state.iterations() * kBundles && refs.empty(),
                    "references not balanced");
  state.counters["bundles_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBundles, benchmark::Counter::kIsRate);
  benchmark::DoNotOptimize(completed);
}
BENCHMARK(BM_PlainMapCycles)->Unit(benchmark::kMillisecond);

}  // namespace
