// A player's first run: an update of 1,000 files of 4 KiB through the whole road (configuration
// reply, batch bookkeeping, download queue, six download workers, files put in place, database
// rows, the commit of the version, the hand-over to the reload) against the curl command line
// fetching the same files with the same parallelism (six transfers) from the same loopback server.
// Ours runs frames back to back; a frame with six transfers running and no result waiting sleeps
// until a transfer ends or a result is there (as a frame at a display's pace would in the game, only shorter). Both
// sides check every file they wrote; ours also checks the rows and the committed version.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/update_flow/loopback_update_fixture.h"

namespace {

namespace fs = std::filesystem;
const int kFiles = orv::bench::SizeOr(1000, 4);
constexpr std::size_t kFileSize = 4096;
constexpr int kParallel = 6;  // the store's download thread count

std::string Body(int seed) {
  std::string s(kFileSize, '\0');
  uint32_t x = 2463534242u + static_cast<uint32_t>(seed);
  for (auto& c : s) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>('a' + x % 26);
  }
  return s;
}

class FirstRun : public orv::test::UpdateOverLoopbackTest {
 public:
  FirstRun() {
    orv::bench::RemoveAtExit(dir.path());
    for (int i = 0; i < kFiles; ++i) {
      paths_.push_back("/icons/i" + std::to_string(i) + ".png");
      bodies_.push_back(Body(i));
    }
    diff = "{";
    for (int i = 0; i < kFiles; ++i) {
      diff += (i ? ",\"" : "\"") + paths_[i] + "\":" + orv::test::Entry(bodies_[i], orv::test::kRemote);
    }
    diff += "}";
    Prepare();
    ServeRoutes();
    for (int i = 0; i < kFiles; ++i) {
      Serve("/res", paths_[i], bodies_[i]);
      Serve("/bak", paths_[i], bodies_[i]);
    }
  }
  void TestBody() override {}

  // A fresh data folder: the packaged files, no writable data yet.
  void Prepare() {
    PackageUpdate(dir.str() + "/run" + std::to_string(runs_++));
    remote_list.pop_back();  // the closing brace
    for (int i = 0; i < kFiles; ++i) {
      remote_list += ",\"" + paths_[i] + "\":" + orv::test::Entry(bodies_[i], orv::test::kRemote);
    }
    remote_list += "}";
  }
  // The update from the start of the client to the reload hand-over; false when it failed.
  bool Update() {
    reloads = 0;
    StartEngine();
    for (;;) {
      if (reloads > 0) return true;
      if (C().IsUpdateError()) return false;
      auto* dl = static_cast<orv::WWWDownloader2*>(R().foreground_downloader());
      const uint64_t seen = dl ? dl->Progress() : 0;
      Frame();
      // All six transfers busy and no result to take: nothing for a frame to do until a transfer
      // ends or a group's results arrive.
      if (dl && dl->FinishedWaiting() == 0 &&
          static_cast<int>(R().InFlightCount()) - dl->WaitingForCommit() >= kParallel) {
        dl->WaitForProgress(seen, 16);
      }
    }
  }
  // Every file in place with its row, and the version committed.
  bool Verify() {
    if (R().GetGlobalVersion() != orv::test::kRemote) return false;
    sqlite3* db = R().info_db();
    for (int i = 0; i < kFiles; ++i) {
      if (Writable(paths_[i].substr(1)) != bodies_[i]) return false;
      if (orv::ResService::GetLocalResMd5(db, paths_[i]).value_or("") !=
          orv::test::Md5(bodies_[i])) {
        return false;
      }
    }
    return true;
  }
  void End() { EndProcess(); }
  std::string FileUrl(int i) const { return Url(RouteOfConst(paths_[i])); }
  const std::string& BodyOf(int i) const { return bodies_[i]; }
  fs::path Root() const { return dir.path(); }

 private:
  std::string RouteOfConst(const std::string& path) const {
    return const_cast<FirstRun*>(this)->RouteOf("/res", path);
  }
  std::vector<std::string> paths_;
  std::vector<std::string> bodies_;
  int runs_ = 0;
};

FirstRun& F() {
  static auto* f = new FirstRun();
  return *f;
}

void BM_OursFirstRunUpdate(benchmark::State& state) {
  FirstRun& f = F();
  for (auto _ : state) {
    state.PauseTiming();
    f.Prepare();
    state.ResumeTiming();
    const bool ok = f.Update();
    state.PauseTiming();
    const bool verified = ok && f.Verify();
    f.End();
    if (!orv::bench::Check(state, verified, "update failed or files missing")) break;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_CurlFirstRunFiles(benchmark::State& state) {
  FirstRun& f = F();
  const fs::path out = f.Root() / "curl";
  fs::create_directories(out);
  const fs::path config = f.Root() / "curl.cfg";
  std::vector<std::string> outputs;
  {
    std::ofstream cfg(config);
    for (int i = 0; i < kFiles; ++i) {
      outputs.push_back((out / std::to_string(i)).string());
      cfg << "url = \"" << f.FileUrl(i) << "\"\noutput = \"" << outputs.back() << "\"\n";
    }
  }
  const std::string cmd = "curl -s --parallel --parallel-max " + std::to_string(kParallel) +
                          " -K " + config.string();
  for (auto _ : state) {
    if (!orv::bench::Check(state, std::system(cmd.c_str()) == 0, "curl failed")) break;
    state.PauseTiming();
    bool all = true;
    for (int i = 0; i < kFiles && all; ++i) {
      std::ifstream in(outputs[i], std::ios::binary);
      all = std::string(std::istreambuf_iterator<char>(in), {}) == f.BodyOf(i);
    }
    orv::bench::Check(state, all, "files missing");
    for (const auto& p : outputs) fs::remove(p);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

BENCHMARK(BM_OursFirstRunUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CurlFirstRunFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
