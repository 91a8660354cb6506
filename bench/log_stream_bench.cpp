// Stream-mode engine log lines (formatted, prefixed, written and flushed per line) against a plain
// fputs + fflush loop writing lines of the same length.

#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/q_log.h"
#include "host/files/app_paths.h"

namespace {

std::filesystem::path BenchDir() {
  auto d = std::filesystem::temp_directory_path() / "orv-log-bench";
  std::filesystem::create_directories(d);
  return d;
}

void BM_QLogStreamLine(benchmark::State& state) {
  orv::QLog::ResetForTest();
  orv::host::AppPaths::SetUnder(BenchDir().string());
  orv::QLog::OpenLog(5);
  orv::QLog::SetLogByStreamWrite(true);
  int i = 0;
  for (auto _ : state) orv::QLog::Log("frame {0} loaded bundle {1}", ++i, "ui/main_panel");
  state.SetItemsProcessed(state.iterations());
  orv::QLog::ResetForTest();
}

void BM_PlainFputsFflush(benchmark::State& state) {
  std::string path = (BenchDir() / "plain.log").string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // The same line length as the logger's: prefix, level name and text.
  std::string line =
      "[2026-01-01 12:00:00] Engine (Info): frame 123456 loaded bundle ui/main_panel\n";
  for (auto _ : state) {
    std::fputs(line.c_str(), f);
    std::fflush(f);
  }
  std::fclose(f);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_QLogStreamLine);
BENCHMARK(BM_PlainFputsFflush);

}  // namespace
