// The crypt-table cipher over 64 MiB, enciphering and deciphering in place, against memcpy of the
// same buffer.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/foundation/data_encrypt.h"

namespace {

constexpr size_t kBytes = 64u << 20;

std::vector<uint8_t>& Buffer() {
  static std::vector<uint8_t> b = [] {
    std::vector<uint8_t> v(kBytes);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 131 + 7);
    return v;
  }();
  return b;
}

void BM_Encipher(benchmark::State& state) {
  auto& buf = Buffer();
  for (auto _ : state) {
    orv::DataEncrypt::EncryptDataAsTarn(buf, 0, 0x1234ABCD);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_Decipher(benchmark::State& state) {
  auto& buf = Buffer();
  for (auto _ : state) {
    orv::DataEncrypt::DecryptDataAsTarn(buf, 0, 0x1234ABCD);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_Memcpy(benchmark::State& state) {
  auto& src = Buffer();
  std::vector<uint8_t> dst(kBytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

BENCHMARK(BM_Encipher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decipher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

}  // namespace
