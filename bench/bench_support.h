#pragma once
// What every benchmark shares: the smoke mode and the result check.
//
// Smoke mode (ORV_BENCH_SMOKE=1, set by the tests that CI runs): each benchmark runs once at its
// smallest size, to show that it still builds, runs and does its work; nothing reads its time.
// Check: a benchmark whose road did not do the work (bytes not written, a digest wrong) reports
// an error instead of a time, and in smoke mode the program fails.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include <benchmark/benchmark.h>

namespace orv::bench {

inline bool Smoke() {
  static const bool smoke = [] {
    const char* v = std::getenv("ORV_BENCH_SMOKE");
    return v != nullptr && *v != '\0' && *v != '0';
  }();
  return smoke;
}

// The full size normally, the small one in smoke mode.
template <typename T>
T SizeOr(T full, T smoke) {
  return Smoke() ? smoke : full;
}

// A minimum run time for Google Benchmark's MinTime that smoke mode shortens to one iteration.
inline double MinTimeOr(double seconds) { return Smoke() ? 1e-9 : seconds; }

// False (the benchmark marked as failed) when !ok.
inline bool Check(benchmark::State& state, bool ok, const char* what) {
  if (ok) return true;
  state.SkipWithError(what);
  if (Smoke()) {
    std::fprintf(stderr, "benchmark check failed: %s\n", what);
    std::exit(1);
  }
  return false;
}

// Check(state, false, what), for the early returns of a benchmark.
inline void Fail(benchmark::State& state, const char* what) { Check(state, false, what); }

// Removes `dir` and what is under it when the program exits. Fixtures live to the end of the
// process (their destructors never run), so their scratch folders go here.
inline void RemoveAtExit(const std::filesystem::path& dir) {
  static std::mutex mu;
  static std::vector<std::filesystem::path>* dirs = nullptr;
  std::lock_guard<std::mutex> lock(mu);
  if (dirs == nullptr) {
    dirs = new std::vector<std::filesystem::path>();
    std::atexit([] {
      for (const auto& d : *dirs) {
        std::error_code ec;
        std::filesystem::remove_all(d, ec);
      }
    });
  }
  dirs->push_back(dir);
}

}  // namespace orv::bench
