// One 16 MiB packaged file read through the companion library's LoadAssetsBytes and released with
// ReleaseBytes, against the yardstick: open, read(2) into a buffer made ready beforehand, close.
// Both check the byte count and a sum over the bytes.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "host/files/app_paths.h"
#include "host/native/zen_assets.h"

namespace {

namespace fs = std::filesystem;

const size_t kBytes = orv::bench::SizeOr<size_t>(16u << 20, 64u << 10);
constexpr const char* kName = "big/asset.bin";

// The package folder with the file, written once; the sum of its bytes.
uint64_t MakePackage() {
  static uint64_t sum = [] {
    const fs::path root = fs::temp_directory_path() / "orv-package-read-bench";
    fs::create_directories(root / "big");
    std::string bytes(kBytes, '\0');
    uint64_t s = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<char>(i * 2654435761u >> 13);
      s += static_cast<unsigned char>(bytes[i]);
    }
    std::ofstream(root / kName, std::ios::binary) << bytes;
    orv::host::AppPaths::Set({.data_path = root.string(),
                              .persistent_data_path = (root / "data").string(),
                              .streaming_assets_path = root.string(),
                              .temporary_cache_path = (root / "cache").string()});
    return s;
  }();
  return sum;
}

// A sum over every 4096th byte, so both sides touch the data the same way.
uint64_t Sample(const unsigned char* p, size_t n) {
  uint64_t s = 0;
  for (size_t i = 0; i < n; i += 4096) s += p[i];
  return s;
}

uint64_t ExpectedSample() {
  const fs::path file = fs::temp_directory_path() / "orv-package-read-bench" / kName;
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> all(kBytes);
  in.read(reinterpret_cast<char*>(all.data()), static_cast<std::streamsize>(all.size()));
  return Sample(all.data(), all.size());
}

void BM_LoadAssetsBytes(benchmark::State& state) {
  MakePackage();
  const uint64_t want = ExpectedSample();
  bool ok = true;
  for (auto _ : state) {
    void* data = nullptr;
    const int n = orv::host::native::LoadAssetsBytes(kName, &data);
    ok = ok && n == static_cast<int>(kBytes) &&
         Sample(static_cast<unsigned char*>(data), static_cast<size_t>(n)) == want;
    orv::host::native::ReleaseBytes(data);
  }
  orv::bench::Check(state, ok, "wrong bytes");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_LoadAssetsBytes);

void BM_ReadIntoReadyBuffer(benchmark::State& state) {
  MakePackage();
  const uint64_t want = ExpectedSample();
  const std::string path = orv::host::AppPaths::streamingAssetsPath() + "/" + kName;
  std::vector<unsigned char> buffer(kBytes);
  bool ok = true;
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    size_t done = 0;
    while (fd >= 0 && done < kBytes) {
      const ssize_t n = ::read(fd, buffer.data() + done, kBytes - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (fd >= 0) ::close(fd);
    ok = ok && done == kBytes && Sample(buffer.data(), done) == want;
  }
  orv::bench::Check(state, ok, "wrong bytes");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_ReadIntoReadyBuffer);

}  // namespace
