// Md5file over a 256 MiB file against OpenSSL's one-shot digest of the same bytes in memory (the
// yardstick: no reads, no chunking). The file is written once into the temp folder and stays in
// the page cache for the runs.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "engine/core/common_proxy.h"

namespace {

constexpr size_t kSize = size_t{256} << 20;

const std::vector<unsigned char>& Bytes() {
  static std::vector<unsigned char> bytes = [] {
    std::vector<unsigned char> b(kSize);
    uint32_t x = 2463534242u;
    for (auto& c : b) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      c = static_cast<unsigned char>(x);
    }
    return b;
  }();
  return bytes;
}

const std::string& File() {
  static std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / "orv_md5_bench.bin").string();
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(Bytes().data()), static_cast<std::streamsize>(kSize));
    std::atexit([] { std::remove(File().c_str()); });
    return p;
  }();
  return path;
}

void BM_Md5file(benchmark::State& state) {
  const std::string& path = File();
  for (auto _ : state) benchmark::DoNotOptimize(orv::CommonProxy::Md5file(path));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_OpenSslOneShotInMemory(benchmark::State& state) {
  const auto& bytes = Bytes();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  for (auto _ : state) {
    EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

BENCHMARK(BM_Md5file)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OpenSslOneShotInMemory)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
