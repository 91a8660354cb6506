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
#include "bench/bench_support.h"

#include "engine/foundation/common_proxy.h"

namespace {

// Hashes the same generated bytes by two routes, from a file through Md5file and straight from
// memory through OpenSSL. The buffer, the file and the expected digest are function-local statics,
// each built on first use and then shared. File and Expected both draw on Bytes, so asking for
// either creates the buffer first. kSize sets the buffer length and the byte count reported per
// iteration.
const size_t kSize = orv::bench::SizeOr<size_t>(size_t{256} << 20, size_t{1} << 20);

const std::vector<unsigned char>& Bytes() {
  static std::vector<unsigned char> bytes = [] {
    std::vector<unsigned char> b(kSize);
    // A xorshift generator with a fixed seed gives the same bytes on every run. The seed must not
    // be zero, since shifts and xors would then yield zero forever.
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
  // The stream is local to the lambda, so it is flushed and closed before path is set and before a
  // caller can open the file.
  static std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / "orv_md5_bench.bin").string();
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(Bytes().data()), static_cast<std::streamsize>(kSize));
    std::atexit([] { std::remove(File().c_str()); });
    return p;
  }();
  return path;
}

// The digest of the bytes, lower-case hexadecimal.
const std::string& Expected() {
  static std::string hex = [] {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(Bytes().data(), Bytes().size(), digest, &len, EVP_md5(), nullptr);
    std::string h;
    // Two hex digits and the terminator. The zero padding matters: byte 10 must become "0a", so
    // that 16 bytes give 32 characters.
    char buf[3];
    for (unsigned int i = 0; i < len; ++i) {
      std::snprintf(buf, sizeof buf, "%02x", digest[i]);
      h += buf;
    }
    return h;
  }();
  return hex;
}

void BM_Md5file(benchmark::State& state) {
  // Called before the loop so that generating and writing the data stays out of the timing.
  const std::string& path = File();
  for (auto _ : state) {
    std::string md5 = orv::CommonProxy::Md5file(path);
    if (!orv::bench::Check(state, md5 == Expected(), "wrong digest")) break;
    benchmark::DoNotOptimize(md5);
  }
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
  // Only the length is tested here, 16 bytes being the size of an MD5 digest; the value itself is
  // not compared.
  orv::bench::Check(state, len == 16, "no digest");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

BENCHMARK(BM_Md5file)->Unit(benchmark::kMillisecond)->MinTime(orv::bench::MinTimeOr(2));
BENCHMARK(BM_OpenSslOneShotInMemory)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(orv::bench::MinTimeOr(2));

}  // namespace
