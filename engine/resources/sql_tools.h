#pragma once
// Thin owner of the SQLite C API for the info database ("pack/rawpack/update_res.orvdb"): opens,
// checks, repairs and queries it. Static operations over an opaque handle (null means no database;
// every read then gives 0 or none and every write fails without effect).
//
// Threads: the connection is opened in SQLite's serialised mode (full mutex) and one handle is
// shared by the main thread, the download workers and the unzip worker. Each call prepares, steps
// and finalises its own statement on the calling thread; nothing of ours is shared between calls,
// so no lock of our own guards the database. Opening and closing happen on the main thread while
// no worker runs.
//
// Every statement that carries a value binds it as a parameter; no SQL text is built from input.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources/data_table.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orv {

// The two columns of update_file_info that the resource store reads per path.
enum class UpdateFileColumn { version, md5 };

struct SqliteStatementDeleter {
  void operator()(sqlite3_stmt* stmt) const;
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteStatementDeleter>;

class SQLTools {
 public:
  static constexpr const char* kCreateStatement =
      "CREATE TABLE update_file_info(path char(256),md5 char(32),version integer,data "
      "blob,data_len integer,PRIMARY KEY (path));CREATE TABLE client_info(info_type "
      "char(256),info_value integer,PRIMARY KEY (info_type))";
  // Read-write | create | full mutex | shared cache, and the same without create.
  static constexpr int kOpenCreateFlags = 0x30006;
  static constexpr int kOpenExistingFlags = 0x30002;

  // Opens (creating or repairing) the database at the writable path of `name`. A file that cannot
  // be opened or fails the integrity check is moved to its name plus ".broken" (or deleted when
  // the move fails) and a fresh empty database is made in the same call, at most once per call.
  static bool OpenOrCreateDB(sqlite3*& handle, const std::string& name, bool allowDeleteDB);
  // The same at a full path (the writable path of `name` above).
  static bool OpenOrCreateDBAtPath(sqlite3*& handle, const std::string& full_path,
                                   const std::string& name, bool allowDeleteDB);
  // Opens an existing file read-only and checks it; false with an empty handle on any failure.
  static bool OpenDB(sqlite3*& handle, const std::string& fullPath);
  static void CloseDB(sqlite3* handle);

  static bool DBIntegrityCheck(sqlite3* handle);
  static bool DBQuickCheck(sqlite3* handle);
  static void SetDBSyncModeOff(sqlite3* handle);
  // The journal and flush settings of the info database, set on every open (see the .cpp).
  static void ApplyInfoDbSettings(sqlite3* handle);

  // Runs one or more statements with sqlite3_exec; the SQLite result code.
  static int ExecuteQueryNoResult(sqlite3* handle, const std::string& sql);
  // Prepares, binds, steps through all rows and finalises one statement. None when preparation
  // or binding fails; a failing step ends the rows and is logged as a warning.
  static std::optional<DataTable> ExecuteQuery(sqlite3* handle, std::string_view sql,
                                               const std::vector<DataValue>& params = {});
  // Runs one write statement with bound values; the result code of its last step (SQLITE_DONE
  // on success). Busy, full and I/O errors are logged and returned, never swallowed.
  static int ExecuteWrite(sqlite3* handle, std::string_view sql,
                          const std::vector<DataValue>& params);

  // Null for an empty handle; an empty text logs "SqliteTool query  is nil" and is still
  // prepared; a preparation error logs SQLite's message as a warning and gives null.
  static SqliteStatement Prepare(sqlite3* handle, std::string_view sql);
  // Binds values to parameters 1..n (none binds NULL); false when a bind fails.
  static bool Bind(sqlite3* handle, sqlite3_stmt* stmt, const std::vector<DataValue>& params);
  static std::string GetErrmsg(sqlite3* handle);

  // Stores a file inside the database; true when the step completes.
  static bool UpdatefileDataInfo(sqlite3* handle, const std::string& path, int32_t version,
                                 const std::string& md5, const std::vector<uint8_t>& data);
  static int CreateBasicDbInfo(sqlite3* handle);
  static int CreateTable(sqlite3* handle);
  static int DropTable(sqlite3* handle);
  // Drops and re-creates both tables; the result code of the re-creation.
  static int RetDBTable(sqlite3* handle);
  static std::vector<char> GetNullTerminatedUtf8(std::string_view s);

  // Rows of the resource store. Paths are the normalised resource paths (leading "/").
  // The column's value of the path's row: the version (0 without a row) or the md5 (none).
  static DataValue GetUpdateFileInfo(sqlite3* handle, const std::string& path,
                                     UpdateFileColumn column);
  // Every (path, version) row of update_file_info in one statement; false when it failed.
  static bool ForEachFileVersion(sqlite3* handle,
                                 const std::function<void(std::string_view, int32_t)>& visit);
  static int32_t GetClientInfo(sqlite3* handle, const std::string& key);
  static bool SetClientInfo(sqlite3* handle, const std::string& key, int32_t value);
  // Replaces the path's whole row (data and data_len become NULL); false when the write failed.
  static bool UpdateRes(sqlite3* handle, const std::string& path, int32_t version,
                        const std::string& md5);
  struct FileRow {
    std::string path;
    int32_t version = 0;
    std::string md5;
  };
  // The same for many paths at once: one statement (so one commit) per kMaxRowsPerStatement rows.
  static bool UpdateResRows(sqlite3* handle, const std::vector<FileRow>& rows);
  static constexpr std::size_t kMaxRowsPerStatement = 300;  // 3 values a row, within 999
  // Forgets the path's row: the packaged copy counts again and an update fetches the file anew.
  static bool DeleteRes(sqlite3* handle, const std::string& path);
  // Deletes the rows of these paths that exist; when any went, flushes the log so the deletion
  // is on the disk before the caller goes on (a checkpoint). True when nothing was left to do.
  static bool DeleteResRowsDurably(sqlite3* handle, const std::vector<std::string>& paths);
};

}  // namespace orv
