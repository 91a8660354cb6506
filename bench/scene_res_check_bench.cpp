// The scene driver's resource check routine (one version check per path, spread over frames)
// against the resource store's batch check (BatchEnsureFileList) of the same list: 20,000
// remaining paths, every other one outdated, in a real resource store (package list, remote
// list and info database in a temporary folder). Both must find the same 10,000 paths. The
// routine also reports the frames it took on a steady 30 frames per second ("frames_30fps") and
// when each frame runs just over the frame time ("frames_slow").

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/platform/plinth3d_helper.h"
#include "engine/resources/res_service.h"
#include "engine/scene/scene_res_source.h"
#include "engine/scene/terrain_helper.h"
#include "engine/updater/diff_file_list.h"
#include "host/files/app_paths.h"
#include "host/loop/host.h"
#include "host/render/render_settings.h"
#include "tests/support/temp_dir.h"

namespace {

using orv::DiffFileList;
using orv::ResService;
using orv::SceneResSource;
using orv::TerrainHelper;

// The store's checks, with the download only recorded.
class RecordingDownloads : public SceneResSource {
 public:
  size_t listed = 0;
  void AddBatchDownload(const DiffFileList& list, DownloadAllComplete) override {
    listed = list.Count();
  }
};

struct World {
  orv::test::TempDir dir;
  std::vector<std::string> paths;
  std::shared_ptr<RecordingDownloads> source = std::make_shared<RecordingDownloads>();

  World() {
    const int n = orv::bench::SizeOr(20000, 200);
    std::string package = "{", remote = "{";
    for (int i = 0; i < n; ++i) {
      const std::string p =
          "/assetbundle/android/scene/component/c" + std::to_string(i) + ".assetpk";
      const std::string common = "{\"size\":10,\"md5\":\"m\",\"version\":";
      package += (i ? "," : "") + ("\"" + p + "\":" + common + "1}");
      remote += (i ? "," : "") + ("\"" + p + "\":" + common + (i % 2 ? "2}" : "1}"));
      paths.push_back(p);
    }
    dir.Write("streaming/pack/rawpack/local_res.json", package + "}");
    dir.Write("persistent/version/remote/android_remote_file.json", remote + "}");
    orv::host::AppPaths::SetUnder(dir.str());
    orv::Util::Initpath();
    orv::CommonProxy::readBytesFromAssetsFun = &orv::Plinth3DHelper::readBytesFromAssets;
    ResService::DestroyInstance();
    ResService::Instance().Reset();
    orv::host::Host::Reset();
    SceneResSource::Install(source);
  }
  ~World() {
    SceneResSource::Install(nullptr);
    TerrainHelper::Reset();
    ResService::DestroyInstance();
    orv::host::Host::Reset();
  }
  // Runs the check to its end; the frames it took.
  int Check(double dt) {
    source->listed = 0;
    orv::host::Host::Frame(dt);  // the frame before the check sets the last frame time
    TerrainHelper* t = TerrainHelper::GetInstance();
    t->StartRoutine(t->CheckResource(paths));
    int frames = 1;
    while (source->listed == 0 && frames <= static_cast<int>(paths.size()) + 1) {
      orv::host::Host::Frame(dt);
      ++frames;
    }
    return frames;
  }
};

World& TheWorld() {
  static World w;
  return w;
}

void BM_ResourceCheckRoutine(benchmark::State& state) {
  World& w = TheWorld();
  orv::host::Application::SetTargetFrameRate(30);
  int frames = 0;
  for (auto _ : state) frames = w.Check(1.0 / 30);
  if (w.source->listed != w.paths.size() / 2) orv::bench::Fail(state, "wrong outdated count");
  state.counters["frames_30fps"] = frames;
  state.counters["frames_slow"] = w.Check(1.0 / 29);
  state.counters["paths"] = static_cast<double>(w.paths.size());
}

void BM_BatchEnsureFileList(benchmark::State& state) {
  World& w = TheWorld();
  size_t found = 0;
  for (auto _ : state) {
    std::vector<std::string> out;
    ResService::Instance().BatchEnsureFileList(w.paths, out);
    found = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  if (found != w.paths.size() / 2) orv::bench::Fail(state, "wrong outdated count");
  state.counters["paths"] = static_cast<double>(w.paths.size());
}

BENCHMARK(BM_ResourceCheckRoutine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchEnsureFileList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
