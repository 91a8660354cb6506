// Download throughput of the thread-pool downloader (fetch, MD5, temporary file, rename) against
// the curl command line fetching the same URLs from the same loopback server in the same run:
// 200 files of 64 KiB (the in-memory road) and one file of 64 MiB (the resume road, straight to
// disk). Both sides check every file they wrote. Our small-file figure hands all 200 requests to
// the workers at once; in the game the batch bookkeeping hands out one file per frame, so a batch
// of small files takes at least one frame per file there.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/client_info.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/updater/www_downloader2.h"
#include "host/files/app_paths.h"
#include "tests/support/http_server.h"

namespace {

namespace fs = std::filesystem;
const int kSmallCount = orv::bench::SizeOr(200, 4);
constexpr std::size_t kSmallSize = 64 * 1024;
// Smoke mode: just above the size that takes the resume road.
const std::size_t kLargeSize =
    orv::bench::SizeOr<std::size_t>(64u << 20, (10u << 20) + (64u << 10));

// Every file has its size.
bool AllWritten(const std::vector<std::string>& paths, std::size_t size) {
  for (const auto& p : paths) {
    std::error_code ec;
    if (std::filesystem::file_size(p, ec) != size || ec) return false;
  }
  return true;
}

std::string Body(std::size_t n, int seed) {
  std::string s(n, '\0');
  uint32_t x = 2463534242u + static_cast<uint32_t>(seed);
  for (auto& c : s) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

struct Fixture {
  orv::test::HttpServer server;
  fs::path root = fs::temp_directory_path() / ("orv-download-bench-" + std::to_string(::getpid()));
  std::vector<orv::DownResInfo> small;
  orv::DownResInfo large;

  Fixture() {
    orv::bench::RemoveAtExit(root);
    orv::host::AppPaths::SetUnder(root.string());
    orv::Util::Initpath();
    orv::ClientInfo::resRoot = server.Url("/main");
    orv::ClientInfo::resRootBak = server.Url("/main");
    orv::ClientInfo::remoteResVersion = 1;
    for (int i = 0; i < kSmallCount; ++i)
      small.push_back(Add("/s/f" + std::to_string(i), kSmallSize, i));
    large = Add("/l/big.bin", kLargeSize, 999);
  }
  orv::DownResInfo Add(const std::string& path, std::size_t size, int seed) {
    std::string body = Body(size, seed);
    orv::DownResInfo r;
    r.Path = path;
    r.md5 = orv::CommonProxy::MD5Buffer(body);
    r.version = 1;
    r.size = static_cast<int32_t>(size);
    r.OutputPath = orv::Util::GetWritablePath(path);
    server.Route(Route(path), orv::test::Scenario{.body = std::move(body)});
    return r;
  }
  std::string Route(const std::string& path) {
    std::string url =
        orv::ClientInfo::GetHTTPDownloadPath(path, 1, false).substr(server.Url().size());
    return url.substr(0, url.find('?'));
  }
  std::string Url(const orv::DownResInfo& r) {
    return orv::ClientInfo::GetHTTPDownloadPath(r.Path, 1, false);
  }
};

Fixture& F() {
  static auto* f = new Fixture();
  return *f;
}

void RunOurs(benchmark::State& state, const std::vector<orv::DownResInfo>& requests,
             std::size_t bytes) {
  orv::WWWDownloader2::Hooks hooks;
  hooks.update_res = [](const std::string&, int32_t, const std::string&) { return true; };
  orv::WWWDownloader2 dl(hooks);
  dl.Start(static_cast<int>(state.range(0)));
  std::vector<std::string> outputs;
  for (const auto& r : requests) outputs.push_back(r.OutputPath);
  for (auto _ : state) {
    for (const auto& r : requests) dl.StartRequestGetEx(r);
    std::size_t done = 0;
    // Sleeps until a result is there: a busy loop would take a core from the workers and server.
    while (done < requests.size()) {
      if (auto r = dl.TakeFinished(); !r) {
        dl.WaitForFinished(50);
      } else {
        orv::bench::Check(state, r->Result == orv::DownloadResult::SUCCESS, "download failed");
        ++done;
      }
    }
    state.PauseTiming();
    orv::bench::Check(state, AllWritten(outputs, bytes / requests.size()), "files missing");
    for (const auto& p : outputs) std::filesystem::remove(p);  // each run writes anew
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void RunCurl(benchmark::State& state, const std::vector<orv::DownResInfo>& requests,
             std::size_t bytes) {
  const fs::path out = F().root / "curl";
  fs::create_directories(out);
  const fs::path config = F().root / "curl.cfg";
  std::vector<std::string> outputs;
  {
    std::ofstream cfg(config);
    for (const auto& r : requests) {
      outputs.push_back((out / std::to_string(outputs.size())).string());
      cfg << "url = \"" << F().Url(r) << "\"\noutput = \"" << outputs.back() << "\"\n";
    }
  }
  const std::string cmd = "curl -s -K " + config.string();
  for (auto _ : state) {
    if (!orv::bench::Check(state, std::system(cmd.c_str()) == 0, "curl failed")) break;
    state.PauseTiming();
    orv::bench::Check(state, AllWritten(outputs, bytes / requests.size()), "files missing");
    for (const auto& p : outputs) std::filesystem::remove(p);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_Ours_Small(benchmark::State& state) { RunOurs(state, F().small, kSmallCount * kSmallSize); }
void BM_Curl_Small(benchmark::State& state) { RunCurl(state, F().small, kSmallCount * kSmallSize); }
void BM_Ours_Large(benchmark::State& state) { RunOurs(state, {F().large}, kLargeSize); }
void BM_Curl_Large(benchmark::State& state) { RunCurl(state, {F().large}, kLargeSize); }

BENCHMARK(BM_Ours_Small)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Curl_Small)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ours_Large)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Curl_Large)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
