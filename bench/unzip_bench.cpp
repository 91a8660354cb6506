// Extraction throughput of the unzip worker (one decompression per entry into a temporary file
// with its MD5, one flush per batch, renames) against `unzip -o -q` of the same archive in the same
// run.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/updater/zip_loader.h"
#include "host/files/app_paths.h"
#include "host/zip/zip_writer.h"

namespace {

namespace fs = std::filesystem;
const int kEntries = orv::bench::SizeOr(200, 4);
constexpr std::size_t kEntrySize = 256 * 1024;

struct Fixture {
  fs::path root = fs::temp_directory_path() / ("orv-unzip-bench-" + std::to_string(::getpid()));
  std::map<std::string, std::string> md5;
  std::string archive;
  uint64_t bytes = 0;

  Fixture() {
    orv::bench::RemoveAtExit(root);
    orv::host::AppPaths::SetUnder(root.string());
    orv::Util::Initpath();
    archive = orv::Util::GetWritablePath("pack/bench.zip");
    fs::create_directories(fs::path(archive).parent_path());
    std::string error;
    auto z = orv::host::ZipWriter::Create(archive, &error);
    uint32_t x = 12345;
    for (int i = 0; i < kEntries; ++i) {
      // Half random, half repeated text: compresses roughly 2:1 like game resources.
      std::string body(kEntrySize, '\0');
      for (std::size_t k = 0; k < kEntrySize; ++k) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        body[k] = k % 2048 < 1024 ? static_cast<char>(x) : static_cast<char>('a' + k % 26);
      }
      const std::string name = "res/e" + std::to_string(i) + ".bin";
      md5["/" + name] = orv::CommonProxy::MD5Buffer(body);
      if (z) z->Add(name, body, &error);
      bytes += kEntrySize;
    }
    if (z) z->Close(&error);
  }
  // Every entry is under `dir` with its full size.
  bool AllExtracted(const fs::path& dir) const {
    for (const auto& [name, digest] : md5) {
      std::error_code ec;
      if (fs::file_size(dir / name.substr(1), ec) != kEntrySize || ec) return false;
    }
    return true;
  }
};

Fixture& F() {
  static auto* f = new Fixture();
  return *f;
}

void BM_ZipLoader(benchmark::State& state) {
  F();  // the archive exists before the worker looks for it
  orv::ZipLoader loader;
  orv::ZipLoader::Hooks hooks;
  hooks.need_update = [](const std::string&) { return true; };
  hooks.remote_md5 = [](const std::string& p) { return F().md5.at(p); };
  hooks.remote_version = [](const std::string&) { return 1; };
  hooks.update_res = [](const std::string&, int32_t, const std::string&) { return true; };
  loader.SetHooks(hooks);
  for (auto _ : state) {
    bool done = false;
    loader.UnzipFile({"pack/bench.zip"}, [&](orv::ZipLoader::UnzipResult r) {
      orv::bench::Check(state, r == orv::ZipLoader::UnzipResult::Success, "unzip failed");
      done = true;
    });
    // Polled like frames: a busy loop here would take a core from the worker it waits for.
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      loader.Update();
    }
  }
  orv::bench::Check(state, F().AllExtracted(orv::Util::GetWritablePath("")), "entries missing");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * F().bytes));
}

void BM_UnzipCommand(benchmark::State& state) {
  const std::string out = (F().root / "unzip-out").string();
  const std::string cmd = "unzip -o -q " + F().archive + " -d " + out;
  for (auto _ : state) {
    if (!orv::bench::Check(state, std::system(cmd.c_str()) == 0, "unzip failed")) break;
  }
  orv::bench::Check(state, F().AllExtracted(out), "entries missing");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * F().bytes));
}

BENCHMARK(BM_ZipLoader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnzipCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
