/*
 * Keeps a small SQLite database with one row per resource path (version, MD5 and optionally the
 * file's bytes) and a table of named integers for the client. A handle comes from the open
 * functions, which hand it out only after the integrity check has passed; the repairing ones also
 * set a broken file aside and start afresh. Row operations then go through ExecuteQuery for reads
 * and ExecuteWrite for writes, both built on Prepare and Bind, while ForEachFileVersion steps its
 * own statement to avoid building a table. Schema changes and settings without bound values run
 * through sqlite3_exec. The functions keep no state between calls, so the handle is all that links
 * them, and CloseDB must come after the last statement on it is finalised.
 */
#include "engine/resources/sql_tools.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <sqlite3.h>

#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "host/files/files.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// How long a statement waits for a lock held by another process before it reports SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 2000;

// Replace works through the primary key on path: an existing row for the same path is deleted and
// a new one inserted, so one path never has two rows.
constexpr const char* kReplaceFileData =
    "replace into update_file_info (path, version, md5, data, data_len) values (?,?,?,?,?)";
// UpdateResRows appends further ",(?,?,?)" groups to this text, so it must end with its value
// group, without a semicolon or any other clause after it.
constexpr const char* kReplaceFileRow =
    "replace into update_file_info (path, version, md5) values (?,?,?)";
constexpr const char* kSelectVersion = "select version from update_file_info where path = ?";
constexpr const char* kSelectMd5 = "select md5 from update_file_info where path = ?";
constexpr const char* kSelectClientInfo = "select info_value from client_info where info_type = ?";
constexpr const char* kReplaceClientInfo =
    "replace into client_info (info_type, info_value) values (?,?)";

bool CheckPragma(sqlite3* handle, const char* sql, const char* column) {
  auto table = SQLTools::ExecuteQuery(handle, sql);
  if (!table || table->Rows.empty()) return false;
  auto v = table->Rows[0].GetString(column);
  return v && *v == "ok";
}

// Both tables of the schema are there. SQLite takes an empty file for an empty database, which
// passes the integrity check and then fails every statement.
bool HasSchema(sqlite3* handle) {
  // A zero-length file gives a count of 0 here and a file with just one of the tables gives 1;
  // either is treated as broken when the database is opened for writing.
  auto table = SQLTools::ExecuteQuery(handle,
                                      "select count(*) as n from sqlite_master where type='table' "
                                      "and name in ('update_file_info','client_info')");
  return table && !table->Rows.empty() && table->Rows[0].GetInt("n") == 2;
}

// The error-code overload does not throw; a path whose state cannot be read counts as absent.
bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// The journal files belong to the file they sit beside: a hot journal left behind would be
// rolled back into the fresh database that takes the broken file's place.
constexpr const char* kSideSuffixes[] = {"-journal", "-wal", "-shm"};

}  // namespace

// The result of sqlite3_finalize repeats the error of the last step, which the stepping code has
// already seen, so it is dropped here.
void SqliteStatementDeleter::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

bool SQLTools::OpenOrCreateDB(sqlite3*& handle, const std::string& name, bool allowDeleteDB) {
  // Without a writable root the path would land at the file-system root.
  const std::string full_path =
      Util::m_persistent_data_path().empty() ? std::string() : Util::GetWritablePath(name);
  // Covers both an empty writable root and a name for which GetWritablePath gives an empty path.
  // The handle is cleared so that the caller is not left with an old pointer.
  if (full_path.empty()) {
    handle = nullptr;
    QLog::LogError("[KeyPath] OpenOrCreateDB refused database name [{0}]", name);
    return false;
  }
  return OpenOrCreateDBAtPath(handle, full_path, name, allowDeleteDB);
}

// Runs the loop at most twice. Example: an existing file fails its check in pass 1, is renamed to
// ".broken", and pass 2 finds no file and creates one. If the new file fails its check as well,
// allowDeleteDB is false by then and the call returns false with a null handle. Errors in creating
// the directory, the file or the tables return at once, without the repair step.
bool SQLTools::OpenOrCreateDBAtPath(sqlite3*& handle, const std::string& full_path,
                                    const std::string& name, bool allowDeleteDB) {
  const std::string& f = full_path;
  while (true) {
    handle = nullptr;
    if (!Exists(f)) {
      std::error_code ec;
      fs::path dir = fs::path(f).parent_path();
      if (!dir.empty() && !fs::exists(dir, ec)) {
        fs::create_directories(dir, ec);
        if (ec) {
          QLog::LogError(
              "[KeyPath] OpenOrCreateDB create directory error\tWritablePath[{0}]\tdbPath[{1}]"
              "\terror[{2}]",
              Util::m_persistent_data_path(), f, ec.message());
          return false;
        }
      }
      // SQLite does not create missing directories, so the parent had to be made first.
      int rc = sqlite3_open_v2(f.c_str(), &handle, kOpenCreateFlags, nullptr);
      if (rc != SQLITE_OK) {
        QLog::LogError("create database error.\tdbPath[{0}]\terror[{1}]", f, sqlite3_errstr(rc));
        // SQLite usually hands back a connection even when opening fails, and that connection must
        // still be closed; it is null only when there was no memory for it.
        if (handle) sqlite3_close(handle);
        handle = nullptr;
        return false;
      }
      sqlite3_busy_timeout(handle, kBusyTimeoutMs);
      ApplyInfoDbSettings(handle);  // before the schema, so its commits go to the log too
      rc = sqlite3_exec(handle, kCreateStatement, nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) {
        // The message belongs to the connection, so it has to be read before CloseDB.
        QLog::LogError("Create Table for database {0} error ({1})", name, GetErrmsg(handle));
        CloseDB(handle);
        handle = nullptr;
        return false;
      }
      // A failed check on a new file falls through to the same set-aside step as a broken existing
      // file.
      if (DBIntegrityCheck(handle)) return true;
      QLog::LogError("database open success but not valid.\tdbPath[{0}]", f);
    } else {
      int rc = sqlite3_open_v2(f.c_str(), &handle, kOpenExistingFlags, nullptr);
      if (rc != SQLITE_OK) {
        // Unlike a failed creation, a failed open of an existing file is treated as a broken file
        // and goes on to the repair step.
        QLog::LogError("open database error.\tdbPath[{0}]\terror[{1}]", f, sqlite3_errstr(rc));
      } else {
        // Set before the check, because the check reads the database and can itself meet another
        // process's lock.
        sqlite3_busy_timeout(handle, kBusyTimeoutMs);
        if (DBIntegrityCheck(handle) && HasSchema(handle)) {
          // Applied only once the file is known to be good, since switching to the write-ahead log
          // changes the database file.
          ApplyInfoDbSettings(handle);
          return true;
        }
        QLog::LogError("database open success but not valid.\tdbPath[{0}]", f);
      }
    }

    // Set the broken file aside (or remove it) once, then start again with a fresh database.
    if (handle) sqlite3_close(handle);
    handle = nullptr;
    if (!allowDeleteDB) return false;
    // Cleared before the next pass, which is what bounds the loop: a second failure returns
    // instead of setting files aside again.
    allowDeleteDB = false;
    QLog::Log("backup the broken database and try create one.");
    const std::string backup = f + ".broken";
    host::Files& files = host::Files::Current();
    if (Exists(backup)) {
      QLog::Log("backup database already exist, delete it first.\tbackupDBPath[{0}]", backup);
      // An earlier backup is dropped to free the name, so at most one broken copy of the database
      // file is kept.
      files.Remove(backup);
    }
    if (std::string error; !files.Rename(f, backup, &error)) {
      QLog::LogError("backup database failed,try delete it.\terror[{0}]", error);
      std::string del_error;
      // A removal that reports success while the file is still there counts as a failure too,
      // because the next pass would open the same broken file again.
      if (!files.Remove(f, &del_error) || Exists(f)) {
        QLog::LogError("delete database failed.\terror[{0}]",
                       del_error.empty() ? std::string("file still present") : del_error);
        return false;
      }
    }
    // Runs whether the main file was renamed or deleted. The side files follow it under the
    // backup's name, so the broken copy keeps its own journal; one that cannot be moved is
    // deleted, so that it does not stay beside the new database.
    for (const char* suffix : kSideSuffixes) {
      if (!Exists(f + suffix)) continue;
      files.Remove(backup + suffix);
      if (std::string ignored; !files.Rename(f + suffix, backup + suffix, &ignored)) {
        files.Remove(f + suffix);
      }
    }
  }
}

// Never repairs: a missing or damaged file is left where it is. The tables are not checked for, so
// a valid database with another schema opens as well, and the journal settings and busy timeout
// are not applied to this connection.
bool SQLTools::OpenDB(sqlite3*& handle, const std::string& fullPath) {
  handle = nullptr;
  if (!Exists(fullPath)) {
    QLog::LogWarning("database not exist.\tdbPath[{0}]", fullPath);
    return false;
  }
  int rc = sqlite3_open_v2(fullPath.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    QLog::LogError("database exist but open error.\tdbPath[{0}]", fullPath);
    if (handle) sqlite3_close(handle);
    handle = nullptr;
    return false;
  }
  if (!DBIntegrityCheck(handle)) {
    QLog::LogError("database open success but not valid.\tdbPath[{0}]", fullPath);
    CloseDB(handle);
    handle = nullptr;
    return false;
  }
  return true;
}

// SQLite refuses to close a connection that still has unfinalised statements and reports it as
// busy; the connection then stays open and only the warning tells of it. Each SqliteStatement must
// therefore be released first. The pointer is passed by value, so the caller has to clear its own
// copy.
void SQLTools::CloseDB(sqlite3* handle) {
  if (!handle) return;
  int rc = sqlite3_close(handle);
  if (rc != SQLITE_OK) QLog::LogWarning("close database file error: ({0})", rc);
}

bool SQLTools::DBIntegrityCheck(sqlite3* handle) {
  return CheckPragma(handle, "PRAGMA integrity_check;", "integrity_check");
}

// The quick check skips comparing index content with the tables, so it costs less than
// DBIntegrityCheck but can miss a mismatch between the two.
bool SQLTools::DBQuickCheck(sqlite3* handle) {
  return CheckPragma(handle, "PRAGMA quick_check;", "quick_check");
}

// Reads the current level first and acts only when it is not already 0, so a connection that has
// flushing off keeps its journal mode as well. With OFF, SQLite no longer waits for data to reach
// the disk, a weaker promise than the NORMAL level of ApplyInfoDbSettings.
void SQLTools::SetDBSyncModeOff(sqlite3* handle) {
  if (!handle) return;
  auto table = ExecuteQuery(handle, "PRAGMA synchronous;");
  if (!table || table->Rows.empty()) return;
  auto mode = table->Rows[0].GetInt("synchronous");
  if (mode && *mode != 0) {
    ExecuteQueryNoResult(handle, "PRAGMA synchronous=OFF;");
    ExecuteQueryNoResult(handle, "PRAGMA journal_mode=WAL;");
  }
}

// The info database takes a row per downloaded file, hundreds to thousands of them in one update,
// written in batches by the download workers. Write-ahead log: a commit appends to the log and
// readers (the main thread's version lookups) never wait for a writer. Synchronous NORMAL: a
// commit is not flushed on its own; the log is flushed before each checkpoint, so the database
// file is never torn. A kill loses nothing (the log is in the kernel's cache); a power cut may
// lose the last commits, which only forgets rows: the files they named are fetched again (or
// found current by their MD5) on the next run. Rows are written only after their files are
// flushed and renamed, so a row that survives always names a file already on the disk with its
// bytes; a lost row never makes another version's row name a file.
void SQLTools::ApplyInfoDbSettings(sqlite3* handle) {
  if (!handle) return;
  auto mode = ExecuteQuery(handle, "PRAGMA journal_mode=WAL;");
  if (!mode || mode->Rows.empty() || mode->Rows[0].GetString("journal_mode") != "wal") {
    QLog::LogWarning("info database keeps its rollback journal (no write-ahead log)");
  }
  if (ExecuteQueryNoResult(handle, "PRAGMA synchronous=NORMAL;") != SQLITE_OK) {
    QLog::LogWarning("info database synchronous setting refused: {0}", GetErrmsg(handle));
  }
}

// Execution stops at the first statement that fails, and what ran before it stays in effect. With
// kCreateStatement on a database that already has update_file_info, the first CREATE fails and
// client_info is not attempted.
int SQLTools::ExecuteQueryNoResult(sqlite3* handle, const std::string& sql) {
  if (!handle) return SQLITE_MISUSE;
  return sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr);
}

SqliteStatement SQLTools::Prepare(sqlite3* handle, std::string_view sql) {
  if (!handle) return nullptr;
  if (sql.empty()) QLog::LogWarning("SqliteTool query  is nil");
  sqlite3_stmt* stmt = nullptr;
  // The length is passed along, so the view needs no terminating null. Only the first statement in
  // the text is compiled; anything after it is ignored, because no tail pointer is asked for.
  int rc = sqlite3_prepare_v2(handle, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    QLog::LogWarning(GetErrmsg(handle));
    sqlite3_finalize(stmt);
    return nullptr;
  }
  // Null here as well when the text held no statement: SQLite reports success for it but creates
  // nothing, so callers test the result, not an error code.
  return SqliteStatement(stmt);
}

// SQLite counts parameters from 1, hence index i + 1. More values than placeholders make a bind
// fail; placeholders without a value stay NULL.
bool SQLTools::Bind(sqlite3* handle, sqlite3_stmt* stmt, const std::vector<DataValue>& params) {
  for (size_t i = 0; i < params.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    const DataValue& v = params[i];
    int rc = SQLITE_OK;
    if (auto* n = std::get_if<int32_t>(&v)) {
      rc = sqlite3_bind_int(stmt, index, *n);
    } else if (auto* d = std::get_if<double>(&v)) {
      rc = sqlite3_bind_double(stmt, index, *d);
    } else if (auto* s = std::get_if<std::string>(&v)) {
      // SQLITE_TRANSIENT makes SQLite take its own copy, so the values need not outlive this call.
      // The explicit size keeps text with embedded null characters whole.
      rc = sqlite3_bind_text64(stmt, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (auto* b = std::get_if<std::vector<uint8_t>>(&v)) {
      // A zero-length blob must still bind as a blob, not as NULL.
      rc = b->empty() ? sqlite3_bind_zeroblob(stmt, index, 0)
                      : sqlite3_bind_blob64(stmt, index, b->data(), b->size(), SQLITE_TRANSIENT);
    } else {
      rc = sqlite3_bind_null(stmt, index);
    }
    if (rc != SQLITE_OK) {
      QLog::LogWarning("SqliteTool bind error ({0}): {1}", rc, GetErrmsg(handle));
      return false;
    }
  }
  return true;
}

// An empty optional means that the statement could not be prepared or bound, while a table without
// rows means that it ran and gave none. A step that fails midway still returns the rows read so
// far.
std::optional<DataTable> SQLTools::ExecuteQuery(sqlite3* handle, std::string_view sql,
                                                const std::vector<DataValue>& params) {
  SqliteStatement stmt = Prepare(handle, sql);
  if (!stmt) return std::nullopt;
  if (!Bind(handle, stmt.get(), params)) return std::nullopt;
  const int n = sqlite3_column_count(stmt.get());
  std::vector<std::string> columns;
  columns.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const char* name = sqlite3_column_name(stmt.get(), i);
    columns.emplace_back(name ? name : "");
  }
  DataTable table(std::move(columns));
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    std::vector<DataValue> values;
    values.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      // SQLite types each value, not each column, so the type is asked for per row and the same
      // column may yield different alternatives.
      switch (sqlite3_column_type(stmt.get(), i)) {
        case SQLITE_INTEGER:
          // Only the low 32 bits are kept: a stored 4294967297 would be read as 1, so integers in
          // these tables must fit in int32_t.
          values.emplace_back(static_cast<int32_t>(sqlite3_column_int(stmt.get(), i)));
          break;
        case SQLITE_FLOAT:
          values.emplace_back(sqlite3_column_double(stmt.get(), i));
          break;
        case SQLITE_TEXT: {
          // The text is fetched before its length, because fetching may convert the value and the
          // length must be that of the converted UTF-8. The bytes belong to SQLite and last only
          // until the next step, so they are copied.
          const auto* text = sqlite3_column_text(stmt.get(), i);
          const int len = sqlite3_column_bytes(stmt.get(), i);
          values.emplace_back(
              std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(len)));
          break;
        }
        case SQLITE_BLOB: {
          const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(stmt.get(), i));
          const int len = sqlite3_column_bytes(stmt.get(), i);
          // SQLite gives a null pointer for a zero-length blob; it becomes an empty vector, which
          // stays distinct from NULL.
          values.emplace_back(blob ? std::vector<uint8_t>(blob, blob + len)
                                   : std::vector<uint8_t>());
          break;
        }
        default:
          values.emplace_back(std::monostate{});
      }
    }
    table.AddRow(std::move(values));
  }
  if (rc != SQLITE_DONE) {
    QLog::LogWarning("SqliteTool step error ({0}): {1}", rc, sqlite3_errstr(rc));
  }
  return table;
}

// The code returned before stepping tells the stage, not SQLite's own reason: SQLITE_MISUSE for a
// null handle, SQLITE_ERROR when preparing failed, SQLITE_RANGE when binding failed. Callers
// compare with SQLITE_DONE, not SQLITE_OK, since a completed step ends with the former.
int SQLTools::ExecuteWrite(sqlite3* handle, std::string_view sql,
                           const std::vector<DataValue>& params) {
  SqliteStatement stmt = Prepare(handle, sql);
  if (!stmt) return handle ? SQLITE_ERROR : SQLITE_MISUSE;
  if (!Bind(handle, stmt.get(), params)) return SQLITE_RANGE;
  int rc;
  // Rows that a statement returns are discarded, but it must be stepped to its end to complete.
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    // The connection's message may already be another thread's; the code's text is our own.
    QLog::LogError("database write error ({0}): {1}", rc, sqlite3_errstr(rc));
  }
  return rc;
}

std::string SQLTools::GetErrmsg(sqlite3* handle) {
  if (!handle) return "";
  const char* msg = sqlite3_errmsg(handle);
  return msg ? msg : "";
}

bool SQLTools::UpdatefileDataInfo(sqlite3* handle, const std::string& path, int32_t version,
                                  const std::string& md5, const std::vector<uint8_t>& data) {
  // data_len is taken from the vector, so it agrees with the stored blob; empty data gives a
  // zero-length blob and length 0. A null handle is turned away inside ExecuteWrite.
  return ExecuteWrite(handle, kReplaceFileData,
                      {path, version, md5, data, static_cast<int32_t>(data.size())}) == SQLITE_DONE;
}

// The schema uses plain CREATE TABLE, so this fails on a database that already has the tables; it
// does not reset or upgrade them.
int SQLTools::CreateBasicDbInfo(sqlite3* handle) {
  return ExecuteQueryNoResult(handle, kCreateStatement);
}

int SQLTools::CreateTable(sqlite3* handle) {
  return ExecuteQueryNoResult(handle, kCreateStatement);
}

// Both drops are attempted even if the first fails, and the first error is the one returned. A
// missing update_file_info is accepted, but a missing client_info is reported as an error.
int SQLTools::DropTable(sqlite3* handle) {
  int rc = ExecuteQueryNoResult(handle, "DROP TABLE IF EXISTS update_file_info;");
  int rc2 = ExecuteQueryNoResult(handle, "DROP TABLE client_info;");
  return rc != SQLITE_OK ? rc : rc2;
}

// The result of the drops can be ignored because a table that is still there makes the plain
// CREATE fail, and that code is returned.
int SQLTools::RetDBTable(sqlite3* handle) {
  DropTable(handle);
  return CreateTable(handle);
}

// The terminator counts in the size: "abc" gives 4 elements, and empty input gives 1.
std::vector<char> SQLTools::GetNullTerminatedUtf8(std::string_view s) {
  std::vector<char> out(s.begin(), s.end());
  out.push_back('\0');
  return out;
}

DataValue SQLTools::GetUpdateFileInfo(sqlite3* handle, const std::string& path,
                                      UpdateFileColumn column) {
  if (column == UpdateFileColumn::version) {
    std::optional<int32_t> version;
    if (handle) {
      auto table = ExecuteQuery(handle, kSelectVersion, {path});
      if (table && !table->Rows.empty()) version = table->Rows[0].GetInt("version");
    }
    // An unknown path and a row whose version is 0 look the same to the caller.
    return DataValue(version.value_or(0));
  }
  std::optional<std::string> md5;
  if (handle) {
    auto table = ExecuteQuery(handle, kSelectMd5, {path});
    if (table && !table->Rows.empty()) md5 = table->Rows[0].GetString("md5");
  }
  // No row gives an empty DataValue rather than an empty string, so a caller can tell an unknown
  // path from a row with an empty MD5.
  return md5 ? DataValue(std::move(*md5)) : DataValue();
}

// The view passed to visit points into SQLite's memory and is valid only during that call, so a
// visitor that keeps the path must copy it. When the result is false after a failing step, visit
// has already run for the earlier rows, and the caller has to allow for a partial listing.
bool SQLTools::ForEachFileVersion(sqlite3* handle,
                                  const std::function<void(std::string_view, int32_t)>& visit) {
  SqliteStatement stmt = Prepare(handle, "select path, version from update_file_info");
  if (!stmt) return false;
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(stmt.get(), 0);
    // SQLite allows NULL in a primary key that is not an integer one, and such a row names no
    // file.
    if (!text) continue;
    visit(std::string_view(reinterpret_cast<const char*>(text),
                           static_cast<size_t>(sqlite3_column_bytes(stmt.get(), 0))),
          sqlite3_column_int(stmt.get(), 1));
  }
  if (rc != SQLITE_DONE) {
    QLog::LogWarning("SqliteTool step error ({0}): {1}", rc, sqlite3_errstr(rc));
    return false;
  }
  return true;
}

// Gives 0 for a null handle, a failed query, an unknown key and a stored 0 alike, so 0 cannot
// serve as a value that must be told apart from not set.
int32_t SQLTools::GetClientInfo(sqlite3* handle, const std::string& key) {
  if (!handle) return 0;
  auto table = ExecuteQuery(handle, kSelectClientInfo, {key});
  if (!table || table->Rows.empty()) return 0;
  return table->Rows[0].GetInt("info_value").value_or(0);
}

bool SQLTools::SetClientInfo(sqlite3* handle, const std::string& key, int32_t value) {
  if (!handle) return false;
  return ExecuteWrite(handle, kReplaceClientInfo, {key, value}) == SQLITE_DONE;
}

bool SQLTools::UpdateRes(sqlite3* handle, const std::string& path, int32_t version,
                         const std::string& md5) {
  if (!handle) return false;
  return ExecuteWrite(handle, kReplaceFileRow, {path, version, md5}) == SQLITE_DONE;
}

// Example: 650 rows become statements of 300, 300 and 50 rows, the largest with 900 parameters.
// Each statement commits by itself, so a failure loses its own batch only and the others stay. If
// a path occurs twice, the later row replaces the earlier one.
bool SQLTools::UpdateResRows(sqlite3* handle, const std::vector<FileRow>& rows) {
  if (!handle) return false;
  bool ok = true;
  for (std::size_t at = 0; at < rows.size(); at += kMaxRowsPerStatement) {
    const std::size_t n = std::min(kMaxRowsPerStatement, rows.size() - at);
    std::string sql = kReplaceFileRow;
    std::vector<DataValue> params;
    params.reserve(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
      // The first group is already part of kReplaceFileRow, so only rows after the first add one.
      if (i > 0) sql += ",(?,?,?)";
      const FileRow& row = rows[at + i];
      params.emplace_back(row.path);
      params.emplace_back(row.version);
      params.emplace_back(row.md5);
    }
    // The write stands to the left of && so that it still runs after an earlier batch has failed;
    // the other order would skip the remaining batches.
    ok = ExecuteWrite(handle, sql, params) == SQLITE_DONE && ok;
  }
  return ok;
}

bool SQLTools::DeleteResRowsDurably(sqlite3* handle, const std::vector<std::string>& paths) {
  if (!handle) return false;
  if (paths.empty()) return true;
  int deleted = 0;
  // A path needs one parameter instead of three, so a statement takes 300 * 3 = 900 of them: 2000
  // paths go as 900, 900 and 200.
  for (std::size_t at = 0; at < paths.size(); at += kMaxRowsPerStatement * 3) {
    const std::size_t n = std::min(kMaxRowsPerStatement * 3, paths.size() - at);
    std::string sql = "delete from update_file_info where path in (?";
    std::vector<DataValue> params;
    params.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) sql += ",?";
      params.emplace_back(paths[at + i]);
    }
    sql += ")";
    // Stops at the first failing batch, unlike UpdateResRows. Batches before it are already
    // committed, so after false some of the rows may be gone.
    if (ExecuteWrite(handle, sql, params) != SQLITE_DONE) return false;
    deleted += sqlite3_changes(handle);
  }
  if (deleted == 0) return true;  // a first download: nothing to make durable
  // In the write-ahead log a commit is not flushed on its own (see ApplyInfoDbSettings); a
  // checkpoint flushes the log first, then the database file.
  int log_frames = 0, copied = 0;
  // The null name covers all attached databases, and passive mode does not wait for readers or
  // writers. On a database that kept its rollback journal there is no log to copy; the call then
  // returns SQLITE_OK with both counts at -1.
  const int rc =
      sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log_frames, &copied);
  if (rc != SQLITE_OK) {
    QLog::LogError("database checkpoint error ({0}): {1}", rc, sqlite3_errstr(rc));
    return false;
  }
  return true;
}

// True also when the path had no row, since a delete that matches nothing still completes. Unlike
// DeleteResRowsDurably it runs no checkpoint, so in the write-ahead log a power cut may bring the
// row back.
bool SQLTools::DeleteRes(sqlite3* handle, const std::string& path) {
  if (!handle) return false;
  return ExecuteWrite(handle, "delete from update_file_info where path = ?", {path}) == SQLITE_DONE;
}

}  // namespace orv
