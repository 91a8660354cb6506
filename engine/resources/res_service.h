#pragma once
// The single place that decides which copy of a resource is current (the packaged copy or the
// downloaded one in the writable directory), at which version, and whether it must be downloaded.
// Holds the package list, the remote list and the remaining-file list, reads per-file versions
// and client values from the info database, and owns the prioritised download queue and the
// silent background download.
//
// Threads: main thread, except UpdateRes, UpdateResData and the settings read by the download and
// unzip workers, and a VersionSnapshot, which a worker reads. The lists are immutable once loaded:
// a reload on the main thread puts new ones in place and a snapshot keeps the ones it was taken
// with. The database connection is shared in SQLite's serialised mode; workers use it under the
// shared side of db_mutex_ and closing it takes the exclusive side, so a close waits for the
// statement a worker runs and later worker statements find no handle. The finish queue is under a
// lock of its own (m_finish_queue_locker); no other lock is taken while it is held.
//
// Downloaders are made through a factory (the thread-pool downloader in the game, a scripted one
// in tests); without a factory requests wait in their lists.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/foundation/singleton.h"
#include "engine/resources/down_res_info.h"
#include "engine/resources/local_resource_status.h"
#include "engine/resources/res_downloader.h"
#include "engine/resources/res_info.h"
#include "engine/resources/res_load_info.h"

struct sqlite3;

namespace orv {

class ResService : public Singleton<ResService> {
  using ResList = std::unordered_map<std::string, orv::ResInfo>;

 public:
  using ResInfo = orv::ResInfo;
  using ResLoadInfo = orv::ResLoadInfo;
  using Bytes = std::vector<uint8_t>;
  using DownloaderFactory = std::function<std::unique_ptr<ResDownloader>(DownloaderRole)>;
  // One resume per frame; true when the routine has ended.
  using RoutineStep = std::function<bool()>;
  // Starts a routine resumed once per frame (its first step runs at once); a handle, 0 for none.
  using RoutineStarter = std::function<int(RoutineStep)>;
  using RoutineStopper = std::function<void(int)>;

  static constexpr const char* kInfoDbName = "pack/rawpack/update_res.orvdb";
  static constexpr const char* kLocalResList = "pack/rawpack/local_res.json";
  static constexpr const char* kVersionFile = "version/version.txt";

  // The version lists as they were when it was taken, with the live database behind them: what a
  // worker reads while the main thread may reload the lists. Taken on the main thread; read on
  // any thread while the service lives.
  class VersionSnapshot {
   public:
    bool CheckIsNeedUpdate(const std::string& path) const;
    int32_t GetRemoteResVersion(const std::string& path) const;
    std::string GetRemoteResMd5(const std::string& path) const;

   private:
    friend class ResService;
    const ResService* service_ = nullptr;
    std::shared_ptr<const ResList> local_;
    std::shared_ptr<const ResList> remote_;
  };

  ResService();
  ~ResService();
  ResService(const ResService&) = delete;
  ResService& operator=(const ResService&) = delete;

  // How downloaders are made; installed once at start-up before the first Start (the
  // foreground downloader is made at once when the service already exists).
  static void SetDownloaderFactory(DownloaderFactory factory);
  // How routines are started and stopped. Without a runner they run on the host's routine
  // scheduler, owned by no component (the driver may install its own forwarders).
  static void SetRoutineRunner(RoutineStarter start, RoutineStopper stop);

  // --- Version lists and client values -------------------------------------------------------
  // The script loader's package hook-up (its SetPakReader and SetPakRefusedHandler), which Reset
  // points at the store's versioned read and at ForgetRefusedPackage. The driver passes the
  // loader's; without one the loader keeps its own read.
  struct ScriptPackages {
    std::function<void(std::function<std::optional<Bytes>(const std::string&)>)> set_reader;
    std::function<void(std::function<void(const std::string&)>)> set_refused_handler;
  };
  // Opens the info database, hooks up the script packages and loads the package and remote
  // lists.
  void Reset(const ScriptPackages& scripts = {});
  // A downloaded package the script loader refused (or could not find) was damaged after its
  // download: its row goes, so the next update fetches it again.
  void ForgetRefusedPackage(const std::string& path);
  void InitLocalVersionJson();
  void ReloadRemoteVersionJson();
  void CheckRemoteFileList();
  void ReloadRemainFileJson();
  const std::vector<std::string>& remainFileList() const { return _remainFileList; }
  void set_remainFileList(std::vector<std::string> list) { _remainFileList = std::move(list); }
  std::optional<std::vector<std::string>> ReadResPriorityList();
  void OnUpdateFinish();
  void ClearList();
  VersionSnapshot Snapshot() const;
  // After a version is committed and its remote list loaded: a row (and its writable copy) whose
  // MD5 differs from the one the remote list gives is left from an abandoned update, so both go;
  // the path then reads the packaged copy or needs update. The number of copies forgotten.
  int ForgetStaleCopies();

  int32_t GetRemoteResVersion(const std::string& path) const;
  std::string GetRemoteResMd5(const std::string& path) const;
  int32_t GetRemoteResSize(const std::string& path) const;
  bool HasRemoteEntry(const std::string& path) const;
  static int32_t GetLocalDBResVersion(sqlite3* db, const std::string& path);
  static std::optional<std::string> GetLocalResMd5(sqlite3* db, const std::string& path);
  int32_t GetLocalJsonResVersion(const std::string& path) const;
  int32_t GetLocalResVersion(const std::string& path) const;

  int32_t GetGlobalVersion();
  void SetGlobalVersion(int32_t v);
  int32_t GetOriginVersion();
  void SetOriginVersion(int32_t v);
  int32_t GetOriginLevel();
  void SetOriginLevel(int32_t v);
  int32_t GetLocalLevel();
  void SetLocalLevel(int32_t v);
  int32_t getInstallNumber();
  void SetInstallNumber(int32_t v);
  int32_t GetTempVersion();
  void SetTempVersion(int32_t v);
  bool CheckFirstEnterGame();
  void SetFirstEnterGameFlag(bool flag);
  bool NeverDownloadSqlite();

  int32_t GetClientInfo(const std::string& key);
  bool SetClientInfo(const std::string& key, int32_t value);
  // Worker threads: record a stored file; false when the row could not be written.
  bool UpdateRes(const std::string& path, int32_t version, const std::string& md5);
  // Worker threads: records many stored files in one commit; false when it failed.
  struct FileRecord {
    std::string path;
    int32_t version = 0;
    std::string md5;
  };
  bool UpdateResRows(const std::vector<FileRecord>& records);
  // Worker threads: forgets the rows of these paths (those that have one) and makes that durable
  // before it returns, so a file replaced afterwards is never named by its old row, even after a
  // power cut. True when no row was there or all went.
  bool ForgetRows(const std::vector<std::string>& paths);
  // Worker threads: write the bytes to the path's writable copy, then record it; false when
  // either fails (the download is then retried).
  bool UpdateResData(const std::string& path, int32_t version, const std::string& md5,
                     const Bytes& data);

  int ResDownloadTimeoutSecond() const { return _ResDownloadTimeoutSecond.load(); }
  void set_ResDownloadTimeoutSecond(int seconds);
  bool BResReadOutSide() const { return _BResReadOutSide; }
  void set_BResReadOutSide(bool flag);

  // --- Lookups ---------------------------------------------------------------------------------
  LocalResourceStatus GetLocalResourceStatus(const std::string& path) const;
  bool CheckIsNeedUpdate(const std::string& path) const;
  bool CheckIsNeedUpdate(const std::string& path, int32_t remoteVersion) const;
  // Appends each normalised path that needs update; the sum of their remote sizes.
  int64_t BatchEnsureFileList(const std::vector<std::string>& files,
                              std::vector<std::string>& output) const;
  ResLoadInfo GetResLoadInfo(const std::string& path) const;
  std::optional<Bytes> ReadFileWithVersion(const std::string& path) const;
  std::optional<Bytes> ReadFileWithVersion(const std::string& path,
                                           LocalResourceStatus status) const;
  // Full paths; empty for a missing resource.
  std::string GetFilePathWithVersion(const std::string& path) const;
  std::string GetFilePathWithVersion(const std::string& path, LocalResourceStatus status) const;
  std::string GetFilePathWithVersionForLoadFromFile(const std::string& path) const;
  std::string GetFilePathWithVersionForLoadFromFile(const std::string& path,
                                                    LocalResourceStatus status) const;
  void ClearResourceStatusCache() {}

  // --- Silent background download and completion ------------------------------------------------
  void StartDownLoadResSilence(int threadNum);
  void StopDownLoadResSilence();
  void AddPriorResInfo(const std::string& path);
  void EachResDownload(const DownResInfo& info);
  void AllResDownLoad();
  void CheckRemainFileComplete();
  const std::vector<std::string>& silence_download_list() const { return silencedownloadList; }
  bool HasAllResDownloadCallback() const { return static_cast<bool>(allResDownloadCallback); }
  void set_allResDownloadCallback(std::function<void()> cb) {
    allResDownloadCallback = std::move(cb);
  }

  // --- Download queue ---------------------------------------------------------------------------
  void CreateNewLoadQuest(const std::string& path, int32_t priority,
                          DownloadFileCompleteCallback callback);
  void CreateNewLoadQuest(DownResInfo request);
  uint64_t CombineLoadPriority(int32_t priority);
  void AddToRequestMap(const DownResInfo& request);
  void UnHanlderResDownLoad();
  void Update(float deltaTime);
  void HttpDownloadComplete(DownResInfo request);
  void AddToFinishQueue(DownResInfo request);
  void Start();
  void StopDownloadOrWriteFile();
  void StopDownloadThread();
  int GetDownloadSizeForSpeed() const;
  int GetDownloadSizeForProgress() const;
  int GetDownloadSizeFetched() const;
  static std::string GetDataDBPath();

  // --- Life cycle ------------------------------------------------------------------------------
  void OnDestroy();
  void CloseAllDB();
  void StopWriteDB() {}
  sqlite3* info_db() const { return m_info_db.load(); }

  // Queue state, read by the tests and the loading bookkeeping.
  size_t InFlightCount() const { return m_downloading_list2.size(); }
  size_t ForegroundWaiting() const { return m_unhandle_res_request_list.size(); }
  size_t BackgroundWaiting() const { return m_unhandle_back_res_request_list.size(); }
  bool IsQueued(const std::string& path) const;
  ResDownloader* foreground_downloader() const { return m_downloader2.get(); }
  ResDownloader* background_downloader() const { return m_back_downloader2.get(); }

  int m_download_thread_num = 6;
  std::atomic<int> m_download_max_retry_time{3};
  const bool BCheckMd5 = true;

 private:
  class SilentDownloadRoutine;
  class RemainCheckRoutine;

  static ResList ParseResList(const std::string& text, bool from_outside, const char* what);
  static std::optional<std::vector<std::string>> ParsePathArray(const std::string& text,
                                                                std::string* error);
  LocalResourceStatus StatusOfNormalized(const std::string& path) const;
  int32_t LocalVersionIn(const ResList& local, const std::string& path) const;
  bool NeedUpdateIn(const ResList& local, const std::string& path, int32_t remoteVersion) const;
  // The path's recorded version, 0 without a row or a database; any thread.
  int32_t RecordedVersion(const std::string& path) const;
  // Restarts the workers of a downloader that has requests in flight whose callers still wait.
  void KeepServing();
  void EnsureForegroundDownloader();
  void DispatchTo(ResDownloader* downloader, int threadNum, DownResInfo request, bool background);
  int StartRoutine(RoutineStep step);
  void StopRoutine(int handle);

  uint64_t m_res_request_handle_count = 0;
  std::atomic<int> _ResDownloadTimeoutSecond{120};
  std::atomic<sqlite3*> m_info_db{nullptr};
  mutable std::shared_mutex db_mutex_;
  std::shared_ptr<const ResList> local_res_list = std::make_shared<const ResList>();
  std::shared_ptr<const ResList> remote_res_list = std::make_shared<const ResList>();
  bool remote_loaded_ = false;
  std::vector<std::string> _remainFileList;
  std::unordered_map<std::string, std::deque<DownloadFileCompleteCallback>> m_res_request_map;
  std::map<uint64_t, DownResInfo> m_unhandle_res_request_list;
  std::map<uint64_t, DownResInfo> m_unhandle_back_res_request_list;
  std::unordered_map<std::string, uint64_t> m_unhandle_res_key_list;
  std::unique_ptr<ResDownloader> m_downloader2;
  struct InFlight {
    int id = 0;
    bool background = false;
  };
  std::unordered_map<std::string, InFlight> m_downloading_list2;
  std::unique_ptr<ResDownloader> m_back_downloader2;
  int back_thread_num_ = 0;
  std::deque<DownResInfo> m_finish_queue;
  mutable std::mutex m_finish_queue_locker;
  std::vector<std::string> silencedownloadList;
  bool _bDownloadFile = false;
  bool _BResReadOutSide = false;
  std::function<void()> allResDownloadCallback;
  std::string m_orvdb_res_name;
  int silenceYieldlet = 0;
  std::optional<int32_t> m_temp_version;

  static inline DownloaderFactory downloader_factory_;
  static inline RoutineStarter routine_starter_;
  static inline RoutineStopper routine_stopper_;
};

}  // namespace orv
