// One 16 MiB packaged file read by Plinth3DHelper::readBytesFromAssets (the companion library's
// LoadAssetsBytes, one copy into the returned array, ReleaseBytes), against the yardsticks: the
// same LoadAssetsBytes and ReleaseBytes with a memcpy into a new malloc'd buffer (the least a read
// that hands the caller its own bytes can do), and with a memcpy into a buffer made ready
// beforehand (what the fresh pages of a new array cost shows against it). Each checks the byte
// count and a sample of the bytes.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/platform/plinth3d_helper.h"
#include "host/files/app_paths.h"
#include "host/native/zen_assets.h"

namespace {

namespace fs = std::filesystem;

const size_t kBytes = orv::bench::SizeOr<size_t>(16u << 20, 64u << 10);
constexpr const char* kName = "big/asset.bin";

// Every 4096th byte summed, so both sides touch the data the same way.
uint64_t Sample(const unsigned char* p, size_t n) {
  uint64_t s = 0;
  for (size_t i = 0; i < n; i += 4096) s += p[i];
  return s;
}

// The package folder with the file, written once; the sample of its bytes.
uint64_t MakePackage() {
  static uint64_t sample = [] {
    const fs::path root = fs::temp_directory_path() / "orv-read-bytes-from-assets-bench";
    fs::create_directories(root / "big");
    std::string bytes(kBytes, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<char>(i * 2654435761u >> 13);
    }
    std::ofstream(root / kName, std::ios::binary) << bytes;
    orv::host::AppPaths::Set({.data_path = root.string(),
                              .persistent_data_path = (root / "data").string(),
                              .streaming_assets_path = root.string(),
                              .temporary_cache_path = (root / "cache").string()});
    return Sample(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  }();
  return sample;
}

void BM_ReadBytesFromAssets(benchmark::State& state) {
  const uint64_t want = MakePackage();
  bool ok = true;
  for (auto _ : state) {
    auto bytes = orv::Plinth3DHelper::readBytesFromAssets(kName);
    ok = ok && bytes && bytes->size() == kBytes && Sample(bytes->data(), bytes->size()) == want;
    benchmark::DoNotOptimize(bytes);
  }
  orv::bench::Check(state, ok, "wrong bytes");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_ReadBytesFromAssets);

void BM_LoadAndMemcpyIntoNewBuffer(benchmark::State& state) {
  const uint64_t want = MakePackage();
  bool ok = true;
  for (auto _ : state) {
    void* data = nullptr;
    const int n = orv::host::native::LoadAssetsBytes(kName, &data);
    auto* copy = static_cast<unsigned char*>(n > 0 ? std::malloc(static_cast<size_t>(n)) : nullptr);
    if (copy) std::memcpy(copy, data, static_cast<size_t>(n));
    orv::host::native::ReleaseBytes(data);
    ok = ok && n == static_cast<int>(kBytes) && copy && Sample(copy, kBytes) == want;
    benchmark::DoNotOptimize(copy);
    std::free(copy);
  }
  orv::bench::Check(state, ok, "wrong bytes");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_LoadAndMemcpyIntoNewBuffer);

void BM_LoadAndMemcpy(benchmark::State& state) {
  const uint64_t want = MakePackage();
  std::vector<unsigned char> buffer(kBytes);
  bool ok = true;
  for (auto _ : state) {
    void* data = nullptr;
    const int n = orv::host::native::LoadAssetsBytes(kName, &data);
    if (n == static_cast<int>(kBytes)) std::memcpy(buffer.data(), data, kBytes);
    orv::host::native::ReleaseBytes(data);
    ok = ok && n == static_cast<int>(kBytes) && Sample(buffer.data(), kBytes) == want;
    benchmark::ClobberMemory();
  }
  orv::bench::Check(state, ok, "wrong bytes");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_LoadAndMemcpy);

}  // namespace
