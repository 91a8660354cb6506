// Stream-mode engine log lines (formatted, prefixed, written and flushed per line into the real
// log file, "orvgame.log" under the writable root) against a plain fputs + fflush loop writing
// lines of the same length. Both check that their file grew by the bytes of the lines written.

#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "host/files/app_paths.h"

namespace {

namespace fs = std::filesystem;

fs::path BenchDir() {
  auto d = fs::temp_directory_path() / "orv-log-bench";
  fs::create_directories(d);
  return d;
}

uintmax_t SizeOf(const fs::path& p) {
  std::error_code ec;
  const uintmax_t n = fs::file_size(p, ec);
  return ec ? 0 : n;
}

void BM_QLogStreamLine(benchmark::State& state) {
  orv::QLog::Reset();
  orv::host::AppPaths::SetUnder(BenchDir().string());
  orv::Util::Initpath();
  orv::QLog::OpenLog(5);
  orv::QLog::SetLogByStreamWrite(true);
  const std::string dir = orv::QLog::LogPath();
  if (!orv::bench::Check(state, !dir.empty(), "no log path")) return;
  const fs::path file = fs::path(dir) / orv::QLog::m_log_name;
  // The first line opens the file; its length gives the prefix every line carries.
  orv::QLog::Log("frame {0} loaded bundle {1}", 0, "ui/main_panel");
  const uintmax_t before = SizeOf(file);
  const std::string first = "frame 0 loaded bundle ui/main_panel";
  const uintmax_t prefix = before >= first.size() + 1 ? before - first.size() - 1 : 0;
  uintmax_t expected = 0;
  int i = 0;
  for (auto _ : state) {
    orv::QLog::Log("frame {0} loaded bundle {1}", ++i, "ui/main_panel");
    expected += prefix + std::to_string(i).size() + first.size();  // "0" stands for i's digits
  }
  orv::bench::Check(state, before > 0 && SizeOf(file) - before == expected,
                    "the log file did not grow by the lines written");
  state.SetItemsProcessed(state.iterations());
  orv::QLog::Reset();
}

void BM_PlainFputsFflush(benchmark::State& state) {
  const fs::path path = BenchDir() / "plain.log";
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!orv::bench::Check(state, f != nullptr, "cannot open the file")) return;
  // The same line length as the logger's: prefix, level name and text.
  std::string line =
      "[2026-01-01 12:00:00] Engine (Info): frame 123456 loaded bundle ui/main_panel\n";
  for (auto _ : state) {
    std::fputs(line.c_str(), f);
    std::fflush(f);
  }
  std::fclose(f);
  orv::bench::Check(state, SizeOf(path) == state.iterations() * line.size(),
                    "the file did not grow by the lines written");
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_QLogStreamLine);
BENCHMARK(BM_PlainFputsFflush);

}  // namespace
