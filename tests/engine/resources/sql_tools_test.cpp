/*
 * Runs SQLTools against real SQLite files in a temporary data root, and checks the DataTable
 * results it returns. The InfoDb fixture redirects the application paths, opens the database at
 * its usual relative place and holds a single connection that TearDown closes. Tests write through
 * SQLTools and read back through it or through plain queries; those about damage plant a file
 * first and then follow the open, check, backup and create steps. LogCapture records log lines
 * during its lifetime, so it has to exist before the call whose message is expected.
 */
#include "engine/resources/sql_tools.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "host/files/app_paths.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Relative to the persistent data path: OpenOrCreateDB takes this short form, while OpenDB is
// given the full DbPath().
constexpr const char* kDbName = "pack/rawpack/update_res.orvdb";

// Collects log text from construction to destruction. The observer holds this object's address, so
// the destructor has to unregister it. The mutex covers lines logged from other threads while a
// test searches them.
class LogCapture {
 public:
  LogCapture() {
    id_ = QLog::AddObserver([this](int level, std::string_view text) {
      std::lock_guard<std::mutex> g(m_);
      lines_.emplace_back(text);
    });
  }
  ~LogCapture() { QLog::RemoveObserver(id_); }
  bool Has(std::string_view needle) {
    std::lock_guard<std::mutex> g(m_);
    for (auto& l : lines_)
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }

 private:
  int id_;
  std::mutex m_;
  std::vector<std::string> lines_;
};

// A data root with the info database at its usual place, and tiny verbs over it.
class InfoDb : public ::testing::Test {
 protected:
  // The data root is redirected before a test touches the database, so DbPath() and the files
  // beside it land in the temporary directory.
  void SetUp() override {
    host::AppPaths::SetUnder(dir_.str());
    Util::Initpath();
  }
  // Runs before the members are destroyed, so the connection is closed while its directory still
  // exists.
  void TearDown() override { Close(); }

  std::string DbPath() const { return host::AppPaths::persistentDataPath() + "/" + kDbName; }
  // The last argument allows a broken file to be moved aside and replaced; with false the file is
  // left alone and the open fails.
  bool Open() { return SQLTools::OpenOrCreateDB(db_, kDbName, true); }
  // Clearing the handle lets Close run again, as it does in TearDown after a test that already
  // closed, without handing SQLite a dead connection.
  void Close() {
    SQLTools::CloseDB(db_);
    db_ = nullptr;
  }
  // Replaces the file's whole content. The directories are made here because tests plant files
  // before any open has created them.
  void WriteRaw(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // Sorted by name, so the result can be compared with a fixed list whatever the order of
  // creation. A failed query gives an empty list.
  std::vector<std::string> TableNames() {
    std::vector<std::string> names;
    auto t = SQLTools::ExecuteQuery(db_,
                                    "select name from sqlite_master where type='table' "
                                    "order by name");
    if (t)
      for (auto& r : t->Rows) names.push_back(*r.GetString("name"));
    return names;
  }

  test::TempDir dir_;
  sqlite3* db_ = nullptr;
};

TEST_F(InfoDb, FreshInstallCreatesBothTablesAndZeroClientValues) {
  ASSERT_TRUE(Open());
  ASSERT_NE(db_, nullptr);
  EXPECT_TRUE(fs::exists(DbPath()));
  EXPECT_EQ(TableNames(), (std::vector<std::string>{"client_info", "update_file_info"}));
  for (const char* key : {"local_version", "origin_version", "tmp_version", "installed_number",
                          "origin_level", "local_level", "first_game", "never_download_sqlite"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(SQLTools::GetClientInfo(db_, key), 0);
  }
  // The file carries exactly the create statement.
  auto t = SQLTools::ExecuteQuery(db_, "select sql from sqlite_master where type='table'");
  ASSERT_TRUE(t);
  // SQLite keeps the text of each create statement without its semicolon. Joining them with ";"
  // must give back kCreateStatement, so a change to that constant in wording, spacing or table
  // order is seen here.
  std::string joined;
  for (auto& r : t->Rows) joined += (joined.empty() ? "" : ";") + *r.GetString("sql");
  EXPECT_EQ(joined, SQLTools::kCreateStatement);
}

TEST_F(InfoDb, TheSqliteCommandLineShowsTheCreateStatement) {
  ASSERT_TRUE(Open());
  // The connection is closed first, so the separate sqlite3 process reads a finished file that
  // nobody holds open.
  Close();
  FILE* p = ::popen(("sqlite3 '" + DbPath() + "' .schema 2>/dev/null").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // A missing program gives a failing exit code and no output, and only that pair skips the test.
  // If there is output, it is checked even when the exit code is not zero.
  if (::pclose(p) != 0 && out.empty()) GTEST_SKIP() << "sqlite3 command line not installed";
  EXPECT_NE(out.find("CREATE TABLE update_file_info(path char(256),md5 char(32),version "
                     "integer,data blob,data_len integer,PRIMARY KEY (path));"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("CREATE TABLE client_info(info_type char(256),info_value integer,PRIMARY "
                     "KEY (info_type));"),
            std::string::npos)
      << out;
}

// Opening an intact database must neither rebuild nor clear it: version 7 and the value 1 survive,
// and no backup file appears.
TEST_F(InfoDb, ReopeningKeepsRowsAndClientValues) {
  ASSERT_TRUE(Open());
  EXPECT_TRUE(SQLTools::UpdateRes(db_, "/a/b.bundle", 7, "abc"));
  EXPECT_TRUE(SQLTools::SetClientInfo(db_, "first_game", 1));
  Close();
  ASSERT_TRUE(Open());
  EXPECT_EQ(
      std::get<int32_t>(SQLTools::GetUpdateFileInfo(db_, "/a/b.bundle", UpdateFileColumn::version)),
      7);
  EXPECT_EQ(SQLTools::GetClientInfo(db_, "first_game"), 1);
  EXPECT_FALSE(fs::exists(DbPath() + ".broken"));
}

// 4096 bytes of 'x' carry no SQLite header, so the validity check fails. Leftovers of an earlier
// rebuild are planted too: the older backup has to be deleted before the garbage can take its
// name, and the stale journal must not be applied to the new database.
TEST_F(InfoDb, GarbageFileBecomesBrokenAndAFreshDatabaseIsMade) {
  WriteRaw(DbPath(), std::string(4096, 'x'));
  WriteRaw(DbPath() + ".broken", "older backup");
  WriteRaw(DbPath() + "-journal", "stale journal of the garbage");
  LogCapture log;
  ASSERT_TRUE(Open());
  EXPECT_TRUE(log.Has("database open success but not valid.\tdbPath["));
  EXPECT_TRUE(log.Has("backup the broken database and try create one."));
  EXPECT_TRUE(log.Has("backup database already exist, delete it first.\tbackupDBPath["));
  std::string backup;
  {
    // The buffer is twice the size of the planted file, so a backup that had grown would also fail
    // the comparison instead of being cut to a match.
    FILE* f = std::fopen((DbPath() + ".broken").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[8192];
    backup.assign(buf, std::fread(buf, 1, sizeof buf, f));
    std::fclose(f);
  }
  EXPECT_EQ(backup, std::string(4096, 'x'));
  // The old file's journal never stays beside the fresh database (SQLite may already have
  // discarded it; otherwise it travels with the backup).
  EXPECT_FALSE(fs::exists(DbPath() + "-journal"));
  EXPECT_EQ(TableNames(), (std::vector<std::string>{"client_info", "update_file_info"}));
  EXPECT_EQ(SQLTools::GetClientInfo(db_, "first_game"), 0);
}

// A file of 0 bytes opened as an empty database that passed the check, and every start then
// failed on the missing tables.
TEST_F(InfoDb, FileWithoutTheTablesIsRebuiltLikeAnyBrokenOne) {
  // The lambdas only run inside the loop, after the directory has been emptied, so each case
  // plants its file on clean ground.
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"0 bytes", [&] { WriteRaw(DbPath(), ""); }},
      {"a database of other tables",
       [&] {
         // sqlite3_open creates a missing file but not missing directories.
         fs::create_directories(fs::path(DbPath()).parent_path());
         sqlite3* other = nullptr;
         ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
         // A sound SQLite file with one of the two tables, and that one without info_value. An
         // integrity check alone would accept it; what condemns it is the missing table.
         sqlite3_exec(other, "create table client_info(info_type char(256))", nullptr, nullptr,
                      nullptr);
         sqlite3_close(other);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Close();
    // Removes the previous case's database and its .broken file, so the backup found below can
    // only come from this case.
    fs::remove_all(fs::path(DbPath()).parent_path());
    c.make();
    LogCapture log;
    ASSERT_TRUE(Open());
    EXPECT_TRUE(log.Has("backup the broken database and try create one."));
    EXPECT_TRUE(fs::exists(DbPath() + ".broken"));
    EXPECT_EQ(TableNames(), (std::vector<std::string>{"client_info", "update_file_info"}));
    // A write followed by a read shows that the rebuilt tables can be used, not just that their
    // names exist.
    EXPECT_TRUE(SQLTools::SetClientInfo(db_, "first_game", 1));
    EXPECT_EQ(SQLTools::GetClientInfo(db_, "first_game"), 1);
  }
}

// With deletion refused, the open fails and leaves the handle null. The garbage keeps its place
// and its size, and no backup is made.
TEST_F(InfoDb, GarbageFileWithoutDeletionAllowedIsLeftAndOpenFails) {
  WriteRaw(DbPath(), std::string(4096, 'x'));
  EXPECT_FALSE(SQLTools::OpenOrCreateDB(db_, kDbName, false));
  EXPECT_EQ(db_, nullptr);
  EXPECT_FALSE(fs::exists(DbPath() + ".broken"));
  EXPECT_EQ(fs::file_size(DbPath()), 4096u);
}

// A missing file must be reported, not created. SQLite opens a file without reading its content,
// so the garbage is only found by the check that follows, and the handle must be null again after
// that failure.
TEST_F(InfoDb, OpenDbReadOnlyChecksTheFile) {
  LogCapture log;
  EXPECT_FALSE(SQLTools::OpenDB(db_, DbPath()));
  EXPECT_TRUE(log.Has("database not exist.\tdbPath["));
  WriteRaw(DbPath(), std::string(2048, 'y'));
  EXPECT_FALSE(SQLTools::OpenDB(db_, DbPath()));
  EXPECT_EQ(db_, nullptr);
  EXPECT_TRUE(log.Has("database open success but not valid.\tdbPath["));
}

// Callers may use these functions before a database is open: reads answer with neutral values,
// writes return false, and queries and statements come back empty.
TEST_F(InfoDb, WithoutDatabaseReadsGiveZeroOrNoneAndWritesFail) {
  EXPECT_EQ(SQLTools::GetClientInfo(nullptr, "first_game"), 0);
  EXPECT_FALSE(SQLTools::SetClientInfo(nullptr, "first_game", 1));
  EXPECT_FALSE(SQLTools::UpdateRes(nullptr, "/a", 1, "m"));
  EXPECT_EQ(
      std::get<int32_t>(SQLTools::GetUpdateFileInfo(nullptr, "/a", UpdateFileColumn::version)), 0);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(
      SQLTools::GetUpdateFileInfo(nullptr, "/a", UpdateFileColumn::md5)));
  EXPECT_FALSE(SQLTools::ExecuteQuery(nullptr, "select 1"));
  EXPECT_FALSE(SQLTools::Prepare(nullptr, "select 1"));
}

// The first write stores version 3 with the bytes 1, 2, 3 and a length of 3. The second names only
// path, version and md5, so the row becomes version 4 with data and data_len null; old bytes never
// stay under a new md5.
TEST_F(InfoDb, UpdateResReplacesTheWholeRow) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(SQLTools::UpdatefileDataInfo(db_, "/x.txt", 3, "m3", {1, 2, 3}));
  auto t = SQLTools::ExecuteQuery(db_, "select data, data_len from update_file_info");
  ASSERT_TRUE(t);
  EXPECT_EQ(*t->Rows[0].GetBytes("data"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(*t->Rows[0].GetInt("data_len"), 3);

  ASSERT_TRUE(SQLTools::UpdateRes(db_, "/x.txt", 4, "m4"));
  t = SQLTools::ExecuteQuery(db_, "select * from update_file_info");
  ASSERT_EQ(t->Rows.size(), 1u);
  EXPECT_EQ(*t->Rows[0].GetInt("version"), 4);
  EXPECT_EQ(*t->Rows[0].GetString("md5"), "m4");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(t->Rows[0]["data"]));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(t->Rows[0]["data_len"]));
}

TEST_F(InfoDb, ValuesAreBoundNeverSpliced) {
  ASSERT_TRUE(Open());
  // Pasted into a statement, the quote would end the literal and the rest would drop client_info.
  // Bound as a value it is just an odd key, which both tables must store and find again.
  const std::string evil = "/a'; DROP TABLE client_info; --";
  ASSERT_TRUE(SQLTools::UpdateRes(db_, evil, 2, "it's"));
  ASSERT_TRUE(SQLTools::SetClientInfo(db_, evil, 5));
  EXPECT_EQ(std::get<std::string>(SQLTools::GetUpdateFileInfo(db_, evil, UpdateFileColumn::md5)),
            "it's");
  EXPECT_EQ(SQLTools::GetClientInfo(db_, evil), 5);
  EXPECT_EQ(TableNames(), (std::vector<std::string>{"client_info", "update_file_info"}));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(
      SQLTools::GetUpdateFileInfo(db_, "/absent", UpdateFileColumn::md5)));
}

// A write that the database refuses must come back as a failure, so the download is retried
// instead of being counted without its row.
TEST_F(InfoDb, FailedWritesAreReportedAsFailures) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(SQLTools::UpdateRes(db_, "/seed", 1, "m"));
  // Full: the file may not grow past its current pages.
  auto pages = SQLTools::ExecuteQuery(db_, "PRAGMA page_count;");
  ASSERT_TRUE(pages);
  const int count = *pages->Rows[0].GetInt("page_count");
  // The limit is set to the present size, so the database can reuse free space but not grow. The
  // 65536 bytes written below need 16 pages of 4096 bytes, which forces a "full" error. The limit
  // belongs to the connection and ends with Close().
  SQLTools::ExecuteQueryNoResult(db_, "PRAGMA max_page_count=" + std::to_string(count) + ";");
  LogCapture log;
  EXPECT_FALSE(SQLTools::UpdatefileDataInfo(db_, "/big", 1, "m", std::vector<uint8_t>(65536, 7)));
  EXPECT_TRUE(log.Has("database write error"));
  Close();

  // Read-only connection.
  ASSERT_TRUE(SQLTools::OpenDB(db_, DbPath()));
  // OpenDB opened the file for reading only, so both kinds of write have to return false here.
  EXPECT_FALSE(SQLTools::UpdateRes(db_, "/other", 1, "m"));
  EXPECT_FALSE(SQLTools::SetClientInfo(db_, "first_game", 1));
}

// One literal for each SQLite storage class, read back with the getter of the same type, in the
// column order of the select.
TEST_F(InfoDb, ExecuteQueryKeepsStorageClasses) {
  ASSERT_TRUE(Open());
  auto t = SQLTools::ExecuteQuery(db_,
                                  "select 5 as i, 2.5 as d, 'txt' as s, x'0102' as b, "
                                  "null as n");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Columns, (std::vector<std::string>{"i", "d", "s", "b", "n"}));
  const DataRow& r = (*t)[0];
  EXPECT_EQ(*r.GetInt("i"), 5);
  EXPECT_EQ(*r.GetDouble("d"), 2.5);
  EXPECT_EQ(*r.GetString("s"), "txt");
  EXPECT_EQ(*r.GetBytes("b"), (std::vector<uint8_t>{1, 2}));
  // A null value and a column that does not exist both read as monostate, so this access cannot
  // tell them apart.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(r["n"]));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(r["missing"]));
  // The query gives one row, so index 1 is the first beyond the end; rows throw where columns
  // answer monostate.
  EXPECT_THROW((void)(*t)[1], std::out_of_range);
  LogCapture log;
  // A syntax error gives an empty result instead of an exception. The empty query is refused as
  // well, and that one is logged.
  EXPECT_FALSE(SQLTools::ExecuteQuery(db_, "selec nothing"));
  EXPECT_FALSE(SQLTools::Prepare(db_, ""));
  EXPECT_TRUE(log.Has("SqliteTool query  is nil"));
}

// RetDBTable discards the rows but leaves usable tables: both values read as 0 afterwards, the
// answer for a row that is not there, and the quick check still passes.
TEST_F(InfoDb, DropAndRecreateEmptiesBothTables) {
  ASSERT_TRUE(Open());
  SQLTools::UpdateRes(db_, "/a", 1, "m");
  SQLTools::SetClientInfo(db_, "first_game", 1);
  EXPECT_EQ(SQLTools::RetDBTable(db_), SQLITE_OK);
  EXPECT_EQ(SQLTools::GetClientInfo(db_, "first_game"), 0);
  EXPECT_EQ(std::get<int32_t>(SQLTools::GetUpdateFileInfo(db_, "/a", UpdateFileColumn::version)),
            0);
  EXPECT_TRUE(SQLTools::DBQuickCheck(db_));
}

// The journal mode reads back as "wal" and synchronous as 0, which is OFF: SQLite then hands
// writes to the system without waiting for the disk.
TEST_F(InfoDb, SyncModeOffSwitchesToWal) {
  ASSERT_TRUE(Open());
  SQLTools::SetDBSyncModeOff(db_);
  auto t = SQLTools::ExecuteQuery(db_, "PRAGMA journal_mode;");
  EXPECT_EQ(*t->Rows[0].GetString("journal_mode"), "wal");
  t = SQLTools::ExecuteQuery(db_, "PRAGMA synchronous;");
  EXPECT_EQ(*t->Rows[0].GetInt("synchronous"), 0);
}

// The workers write rows on the one serialised connection while the main thread reads.
TEST_F(InfoDb, FourWritersAndAReaderShareTheConnection) {
  ASSERT_TRUE(Open());
  SQLTools::SetDBSyncModeOff(db_);
  std::atomic<int> failures{0};
  std::atomic<int> done{0};
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    // The writer number is captured by value because the loop variable changes while the threads
    // run. It is part of each path, so no two writers touch the same row and 4 times 1000 rows
    // must remain.
    writers.emplace_back([&, t] {
      for (int i = 0; i < 1000; ++i) {
        const std::string path = "/w" + std::to_string(t) + "/f" + std::to_string(i);
        // Versions start at 1, so a stored row never holds 0 and the reader can take 0 to mean
        // "not written yet".
        if (!SQLTools::UpdateRes(db_, path, i + 1, "md5_" + std::to_string(i))) ++failures;
      }
      ++done;
    });
  }
  int reads = 0;
  int bad_reads = 0;
  // Reads go on until every writer has finished. Read number 1005 asks for /w1/f5, where only 0
  // (not there yet) or 6 is right; any other number would be a value mixed in from another
  // statement.
  while (done.load() < 4) {
    const std::string path = "/w" + std::to_string(reads % 4) + "/f" + std::to_string(reads % 1000);
    DataValue v = SQLTools::GetUpdateFileInfo(db_, path, UpdateFileColumn::version);
    const int32_t version = std::get<int32_t>(v);
    if (version != 0 && version != reads % 1000 + 1) ++bad_reads;
    ++reads;
  }
  // The threads use the counters and the fixture by reference, so they must be joined before the
  // test returns, even though done has already reached 4.
  for (auto& w : writers) w.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(bad_reads, 0);
  auto count = SQLTools::ExecuteQuery(db_, "select count(*) as n from update_file_info");
  EXPECT_EQ(*count->Rows[0].GetInt("n"), 4000);
  // The last file of each writer has i = 999 and therefore version 1000, which shows that none
  // stopped early.
  for (int t = 0; t < 4; ++t) {
    const std::string path = "/w" + std::to_string(t) + "/f999";
    EXPECT_EQ(std::get<int32_t>(SQLTools::GetUpdateFileInfo(db_, path, UpdateFileColumn::version)),
              1000);
  }
  EXPECT_TRUE(SQLTools::DBIntegrityCheck(db_));
}

// One value for two columns is refused and logged, and the table keeps its single row. Set
// replaces the type along with the value: after storing 2.0 in "a", GetDouble finds it and GetInt
// gives nothing, as there is no conversion between them.
TEST(DataTable, AddRowRefusesAWrongValueCount) {
  DataTable t({"a", "b"});
  EXPECT_TRUE(t.AddRow({int32_t{1}, std::string("x")}));
  LogCapture log;
  EXPECT_FALSE(t.AddRow({int32_t{1}}));
  EXPECT_TRUE(log.Has("The number of values in the row must match the number of column"));
  EXPECT_EQ(t.Rows.size(), 1u);
  t[0].Set("a", 2.0);
  EXPECT_EQ(*t[0].GetDouble("a"), 2.0);
  EXPECT_FALSE(t[0].GetInt("a"));
}

// The accented letter is two bytes in UTF-8, so two characters become three bytes and, with the
// closing zero, a vector of four.
TEST(SQLToolsText, NullTerminatedUtf8) {
  auto v = SQLTools::GetNullTerminatedUtf8("h\xc3\xa9");
  EXPECT_EQ(v, (std::vector<char>{'h', '\xc3', '\xa9', '\0'}));
}

}  // namespace
}  // namespace orv
