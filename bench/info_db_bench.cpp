// The info database's hot paths: recording downloaded files (one autocommitted statement per row,
// as the download workers do, against the same rows written with SQLite's own calls, and against
// the same rows in one transaction) and the needs-update pass
// over a long file list (ours, through the resource store, against a bare prepared SELECT loop).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include "bench/bench_support.h"

#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/resources/res_service.h"
#include "engine/resources/sql_tools.h"
#include "host/files/app_paths.h"

namespace orv {
namespace {

// Each per-row commit waits for the disk: a few hundred rows tell the cost per row.
const int kRows = bench::SizeOr(500, 50);
const int kPaths = bench::SizeOr(20000, 200);

// A fresh folder under the system temp folder, removed afterwards (benchmarks build without the
// test support library).
struct BenchDir {
  BenchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orv-bench-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string str() const { return path; }
  void Write(const std::string& rel, const std::string& bytes) const {
    auto p = std::filesystem::path(path) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string path;
};

std::string RowPath(int i) { return "/assetbundle/android/ui/panel_" + std::to_string(i) + ".u3d"; }

void Record(benchmark::State& state, sqlite3* db, int i) {
  bench::Check(state, SQLTools::UpdateRes(db, RowPath(i), i, "0123456789abcdef0123456789abcdef"),
               "row not recorded");
}

// Every row is in the table.
void CheckRows(benchmark::State& state, sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "select count(*) from update_file_info", -1, &stmt, nullptr);
  const int rows = stmt && sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  bench::Check(state, rows == kRows, "rows missing");
}

struct FreshDb {
  FreshDb() {
    host::AppPaths::SetUnder(dir.str());
    Util::Initpath();
    SQLTools::OpenOrCreateDB(db, ResService::kInfoDbName, true);
  }
  ~FreshDb() { SQLTools::CloseDB(db); }
  BenchDir dir;
  sqlite3* db = nullptr;
};

void BM_RecordRowsOneStatementEach(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    FreshDb f;
    state.ResumeTiming();
    for (int i = 0; i < kRows; ++i) Record(state, f.db, i);
    state.PauseTiming();
    CheckRows(state, f.db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RecordRowsOneStatementEach)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RecordRowsOneTransaction(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    FreshDb f;
    state.ResumeTiming();
    SQLTools::ExecuteQueryNoResult(f.db, "BEGIN;");
    for (int i = 0; i < kRows; ++i) Record(state, f.db, i);
    SQLTools::ExecuteQueryNoResult(f.db, "COMMIT;");
    state.PauseTiming();
    CheckRows(state, f.db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RecordRowsOneTransaction)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::SizeOr(5, 1));

// The same rows, one autocommitted statement each, written with SQLite's own calls: one prepared
// statement, bound, stepped and reset per row, on the same database file and settings.
void BM_PlainSqliteRowPerCommit(benchmark::State& state) {
  const std::string md5 = "0123456789abcdef0123456789abcdef";
  for (auto _ : state) {
    state.PauseTiming();
    FreshDb f;
    state.ResumeTiming();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(f.db, "replace into update_file_info (path, version, md5) values (?,?,?)",
                       -1, &stmt, nullptr);
    for (int i = 0; i < kRows && stmt; ++i) {
      const std::string path = RowPath(i);
      sqlite3_bind_text(stmt, 1, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(stmt, 2, i);
      sqlite3_bind_text(stmt, 3, md5.data(), static_cast<int>(md5.size()), SQLITE_STATIC);
      bench::Check(state, sqlite3_step(stmt) == SQLITE_DONE, "row not recorded");
      sqlite3_reset(stmt);
    }
    bench::Check(state, stmt != nullptr, "statement not prepared");
    sqlite3_finalize(stmt);
    state.PauseTiming();
    CheckRows(state, f.db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainSqliteRowPerCommit)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same per-row commits with the journal in WAL mode and synchronous off.
void BM_RecordRowsOneStatementEachWal(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    FreshDb f;
    SQLTools::SetDBSyncModeOff(f.db);
    state.ResumeTiming();
    for (int i = 0; i < kRows; ++i) Record(state, f.db, i);
    state.PauseTiming();
    CheckRows(state, f.db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RecordRowsOneStatementEachWal)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::SizeOr(3, 1));

// A store whose remote list names kPaths files, half of them recorded as current.
struct Store {
  Store() {
    host::AppPaths::SetUnder(dir.str());
    Util::Initpath();
    std::string remote = "{";
    for (int i = 0; i < kPaths; ++i) {
      remote += (i ? ",\"" : "\"") + RowPath(i) + "\":{\"size\":1000,\"version\":3,\"md5\":\"m\"}";
    }
    remote += "}";
    dir.Write("persistent/version/remote/android_remote_file.json", remote);
    ResService::DestroyInstance();
    ResService::Instance().Reset();
    sqlite3* db = ResService::Instance().info_db();
    SQLTools::ExecuteQueryNoResult(db, "BEGIN;");
    for (int i = 0; i < kPaths; i += 2) SQLTools::UpdateRes(db, RowPath(i), 3, "m");
    SQLTools::ExecuteQueryNoResult(db, "COMMIT;");
    for (int i = 0; i < kPaths; ++i) paths.push_back(RowPath(i).substr(1));  // not normalised
  }
  ~Store() { ResService::DestroyInstance(); }
  BenchDir dir;
  std::vector<std::string> paths;
};

void BM_BatchEnsureFileList(benchmark::State& state) {
  Store s;
  for (auto _ : state) {
    std::vector<std::string> out;
    const int64_t need = ResService::Instance().BatchEnsureFileList(s.paths, out);
    // Half the files are current; the others need their 1000 bytes each.
    if (!bench::Check(state, need == int64_t{1000} * (kPaths / 2) && out.size() == kPaths / 2u,
                      "wrong files to update")) {
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kPaths);
}
BENCHMARK(BM_BatchEnsureFileList)->Unit(benchmark::kMillisecond);

// Yardstick: one prepared SELECT, bound and reset per path, against the same rows.
void BM_BarePreparedSelectLoop(benchmark::State& state) {
  Store s;
  sqlite3* db = ResService::Instance().info_db();
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "select version from update_file_info where path = ?", -1, &stmt, nullptr);
  for (auto _ : state) {
    int64_t need = 0;
    for (const auto& p : s.paths) {
      const std::string path = "/" + p;
      sqlite3_bind_text(stmt, 1, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
      int version = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
      sqlite3_reset(stmt);
      if (version < 3) need += 1000;
    }
    if (!bench::Check(state, need == int64_t{1000} * (kPaths / 2), "wrong files to update")) break;
    benchmark::DoNotOptimize(need);
  }
  sqlite3_finalize(stmt);
  state.SetItemsProcessed(state.iterations() * kPaths);
}
BENCHMARK(BM_BarePreparedSelectLoop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
