/*
 * Decides which copy of a resource is current by comparing the version recorded in the info
 * database with the packaged and remote lists, and queues downloads for what is behind. A request
 * goes from a waiting list to the in-flight map, through a downloader into the finish queue, and
 * ends in the callbacks kept per path in m_res_request_map or goes round again as a retry. Update
 * drives this once per call and does nothing while the flag set by Start is off. Reset opens the
 * database and loads both lists, so it comes before lookups. Download workers write rows too:
 * db_mutex_ is held shared around such statements and exclusively while the handle is swapped.
 */
#include "engine/resources/res_service.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/string_util.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/resources/file_helper_ex.h"
#include "engine/resources/sql_tools.h"
#include "host/files/files.h"
#include "host/loop/routine.h"

namespace orv {
namespace {

// The test is a strict greater-than, so 5 is still a foreground priority and 6 is the first
// background one.
constexpr int kBackgroundPriorityAbove = 5;
// From this many paths on, BatchEnsureFileList reads all recorded versions at once.
constexpr size_t kBatchScanThreshold = 256;
// Keeps the sequence number in the low 56 bits of a queue key, so that it cannot run into the
// priority byte above it.
constexpr uint64_t kSequenceMask = (uint64_t{1} << 56) - 1;

// Distinguishes the silent download's callback from other callers' (one per path).
const char kSilentCallbackIdentity = 0;

std::string Normalize(std::string_view path) { return CommonProxy::NormalizePath(path); }

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string RemoteListPath() {
  return "version/remote/" + CommonProxy::GetPlatForm() + "_remote_file.json";
}
std::string RemainListPath() {
  return "version/remote/" + CommonProxy::GetPlatForm() + "_remain_file.json";
}
std::string PriorityListPath() {
  return "/misc/" + CommonProxy::GetPlatForm() + "/res_priority.json";
}

// The path must be normalised already, as the list keys are. The pointer aims into the list and is
// valid as long as that list object lives, so it must not be kept across a reload.
const ResInfo* FindIn(const std::unordered_map<std::string, ResInfo>& list,
                      const std::string& normalized) {
  auto it = list.find(normalized);
  return it == list.end() ? nullptr : &it->second;
}

// An unlisted path answers 0, the same as an entry without a version; NeedUpdateIn reads 0 as
// nothing to fetch.
int32_t RemoteVersionIn(const std::unordered_map<std::string, ResInfo>& remote,
                        const std::string& path) {
  const ResInfo* info = FindIn(remote, Normalize(path));
  if (!info) {
    QLog::LogWarning("GetRemoteResVersion error {0} not exist in remote_res_list  resLevel:{1}",
                     path, CommonProxy::ResLevel());
    return 0;
  }
  return info->version;
}

std::string RemoteMd5In(const std::unordered_map<std::string, ResInfo>& remote,
                        const std::string& path) {
  const ResInfo* info = FindIn(remote, Normalize(path));
  return info ? info->md5 : std::string();
}

// The step is taken by value, so the coroutine frame owns it across the waits; a reference could
// dangle after the first suspension.
host::Routine RunEachFrame(ResService::RoutineStep step) {
  while (!step()) co_await host::NextFrame();
}

// Routines started without an installed runner: on the host's scheduler, owned by no component.
std::map<int, host::RoutineHandle>& HostRoutines() {
  static std::map<int, host::RoutineHandle> routines;
  return routines;
}

}  // namespace

// The silent background download, one resume per frame (see StartDownLoadResSilence).
class ResService::SilentDownloadRoutine {
 public:
  explicit SilentDownloadRoutine(ResService* service) : service_(service) {}

  // After the build, remaining_ counts steps down to the next path. With BackGDownloadCntPerF at
  // 3, the building step sets 3 and returns, the next two leave 2 and 1, and the third reaches 0
  // and handles a path, which sets 3 again. With 0 the whole list is handled in a single step.
  bool Step() {
    switch (stage_) {
      case 0:  // wait one frame
        stage_ = 1;
        return false;
      case 1:
        Build();
        stage_ = 2;
        remaining_ = CommonConst::BackGDownloadCntPerF;
        return Advance();
      default:
        --remaining_;
        return Advance();
    }
  }

 private:
  void Build() {
    ResService& s = *service_;
    s.ReloadRemainFileJson();
    auto& list = s.silencedownloadList;
    if (auto prior = s.ReadResPriorityList()) {
      for (const auto& p : *prior) {
        if (std::find(list.begin(), list.end(), p) == list.end()) {
          list.push_back(p);
          ++prior_count_;
        }
      }
    }
    std::unordered_set<std::string> remain;
    std::vector<std::string> ordered;
    for (const auto& p : s._remainFileList) {
      // A repeated path is logged and dropped, so ordered keeps the first occurrence of each path
      // in file order.
      if (!remain.insert(p).second) {
        QLog::LogError("CheckRes ex:{0}",
                       "An item with the same key has already been added. Key: " + p);
        continue;
      }
      ordered.push_back(p);
    }
    // Taken once the priority paths are in, so a remaining file that is listed already keeps its
    // earlier place. Because ordered holds no repeats, the set need not grow while paths are
    // appended.
    std::unordered_set<std::string> present(list.begin(), list.end());
    for (const auto& p : ordered) {
      if (!present.count(p)) list.push_back(p);
    }
    QLog::Log("[keypath]silencedownload list count: {0}", list.size());
  }

  bool Advance() {
    ResService& s = *service_;
    while (true) {
      // Tested before the countdown, so an empty list ends in the building step and a longer one
      // ends in the step that takes its last path.
      if (index_ >= s.silencedownloadList.size()) {
        // Installed when the whole list has been walked, not earlier: Update fires this callback
        // as soon as nothing waits or is in flight, which can also be the case between two paths
        // of the walk.
        s.allResDownloadCallback = [svc = service_] { svc->AllResDownLoad(); };
        s.silencedownloadList.clear();
        QLog::Log("[keypath] Add all res in download list");
        return true;
      }
      if (remaining_ > 0) return false;
      const size_t i = index_++;
      const std::string path = StringUtil::Trim(s.silencedownloadList[i]);
      if (s.CheckIsNeedUpdate(path)) {
        // Both 6 and 7 are background priorities. The 6 gives a smaller queue key, which puts GUI
        // files and paths near the front of the list ahead of the others.
        const bool early = path.find("/gui/") != std::string::npos || i < prior_count_;
        s.CreateNewLoadQuest(
            path, early ? 6 : 7,
            DownloadFileCompleteCallback(
                [svc = service_](const DownResInfo& r) { svc->EachResDownload(r); },
                &kSilentCallbackIdentity));
      }
      remaining_ = CommonConst::BackGDownloadCntPerF;
    }
  }

  ResService* service_;
  int stage_ = 0;
  int remaining_ = 0;
  size_t index_ = 0;
  size_t prior_count_ = 0;
};

// The remaining-file completion check: one path per frame, then the verdict.
class ResService::RemainCheckRoutine {
 public:
  explicit RemainCheckRoutine(ResService* service) : service_(service) {}

  bool Step() {
    // The list is looked up again in each step and addressed by index, so a reload of
    // _remainFileList between frames leaves no dangling iterator. If the new list is shorter than
    // the index, the step goes straight to the verdict.
    const auto& list = service_->_remainFileList;
    if (index_ < list.size()) {
      const std::string& path = list[index_++];
      if (service_->CheckIsNeedUpdate(path)) {
        QLog::Log("[KeyPath]CheckRemainFileCompleteCor file not download:  {0}", path);
        failed_ = true;
      }
      return false;
    }
    if (!failed_) {
      QLog::Log("[KeyPath]Close remain file download");
      CommonProxy::set_bPlayResDownload(false);
      CommonProxy::set_bSceneResDownload(false);
      CommonProxy::SetIsFullPackage(true);
    }
    QLog::Log("[KeyPath]Check remian file download complete");
    return true;
  }

 private:
  ResService* service_;
  size_t index_ = 0;
  bool failed_ = false;
};

ResService::ResService() { EnsureForegroundDownloader(); }

ResService::~ResService() {
  if (m_downloader2) m_downloader2->OnDestroy();
  if (m_back_downloader2) m_back_downloader2->OnDestroy();
  // The workers write rows through the info database: they are joined before it is closed.
  m_downloader2.reset();
  m_back_downloader2.reset();
  CloseAllDB();
}

void ResService::SetDownloaderFactory(DownloaderFactory factory) {
  downloader_factory_ = std::move(factory);
  // A service built before the factory was set has no foreground downloader yet and gets it now.
  // The background one is made by StartDownLoadResSilence.
  if (auto* s = GetInstance(0)) s->EnsureForegroundDownloader();
}

void ResService::SetRoutineRunner(RoutineStarter start, RoutineStopper stop) {
  // Starter and stopper belong together. A handle issued by an installed starter is not found
  // among the host routines, and an installed stopper is given whatever handle StartRoutine
  // returned.
  routine_starter_ = std::move(start);
  routine_stopper_ = std::move(stop);
}

// ---------------------------------------------------------------------------------------------
// Version lists and client values

void ResService::Reset(const ScriptPackages& scripts) {
  CloseAllDB();
  sqlite3* db = nullptr;
  if (!SQLTools::OpenOrCreateDB(db, kInfoDbName, true)) QLog::LogError("open info db error");
  {
    // The database is opened outside the lock and just the pointer is stored under it, so a thread
    // holding the lock shared does not see the handle change during its statement.
    std::unique_lock<std::shared_mutex> g(db_mutex_);
    m_info_db.store(db);
  }
  // The script packages are resources like any other: the current copy is the one read.
  if (scripts.set_reader) {
    // This reader and the handler below capture nothing and fetch the service when they are
    // called, so they hold no pointer to the object that ran Reset.
    scripts.set_reader(
        [](const std::string& path) { return ResService::Instance().ReadFileWithVersion(path); });
  }
  if (scripts.set_refused_handler) {
    scripts.set_refused_handler(
        [](const std::string& path) { ResService::Instance().ForgetRefusedPackage(path); });
  }
  InitLocalVersionJson();
  ReloadRemoteVersionJson();
}

// Deletes the record of a downloaded package that could not be used, so that its version falls
// back to the packaged one. With record 7, packaged 5 and remote 7, the update check compares 7 <
// 7 before and 5 < 7 afterwards, and the file is fetched again. Nothing is done when the packaged
// copy is current or when _BResReadOutSide is set, where the status does not depend on records.
void ResService::ForgetRefusedPackage(const std::string& path) {
  const std::string p = Normalize(path);
  if (_BResReadOutSide || StatusOfNormalized(p) != LocalResourceStatus::READ_PERSISTENTDATA) {
    return;
  }
  if (SQLTools::DeleteRes(m_info_db.load(), p)) {
    QLog::LogWarning(
        "[KeyPath] {0} in the data folder is damaged or lost; its record is reset so the next "
        "update fetches it again",
        p);
  }
}

// Text that is no JSON object gives an empty list, while a bad entry is skipped alone and the rest
// is kept. With from_outside set, keys are checked as resource paths before they are accepted,
// because they later become file names in the writable directory.
ResService::ResList ResService::ParseResList(const std::string& text, bool from_outside,
                                             const char* what) {
  ResList list;
  if (text.empty()) return list;
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    QLog::LogError("ResService {0} is not a JSON object", what);
    return list;
  }
  for (const auto& [key, entry] : doc.items()) {
    std::string reason;
    if (from_outside && !Util::IsSafeResourcePath(key, &reason)) {
      QLog::LogError("ResService {0} refuses path [{1}]: {2}", what, key, reason);
      continue;
    }
    if (!entry.is_object()) {
      QLog::LogError("ResService {0} entry [{1}] is not an object", what, key);
      continue;
    }
    ResInfo info;
    // A missing or non-integer number becomes 0, so an entry without a usable version is later
    // treated like an unlisted path.
    auto num = [&fields = entry](const char* name) -> int32_t {
      auto it = fields.find(name);
      return it != fields.end() && it->is_number_integer() ? it->get<int32_t>() : 0;
    };
    info.size = num("size");
    info.version = num("version");
    if (auto it = entry.find("md5"); it != entry.end() && it->is_string()) {
      info.md5 = it->get<std::string>();
    }
    // Keys are normalised paths already; normalising again would change a key holding "//".
    list[key] = std::move(info);
  }
  return list;
}

// Blank text is a valid empty list, so a missing list file is not an error; text of the wrong
// shape gives nullopt and a reason. A non-string entry rejects the whole array, whereas an unsafe
// path is logged and left out alone.
std::optional<std::vector<std::string>> ResService::ParsePathArray(const std::string& text,
                                                                   std::string* error) {
  std::vector<std::string> out;
  if (StringUtil::Trim(text).empty()) return out;
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_array()) {
    if (error) *error = "not a JSON array";
    return std::nullopt;
  }
  for (const auto& v : doc) {
    if (!v.is_string()) {
      if (error) *error = "an entry is not a string";
      return std::nullopt;
    }
    std::string p = v.get<std::string>();
    std::string reason;
    if (!Util::IsSafeResourcePath(p, &reason)) {
      QLog::LogError("ResService refuses listed path [{0}]: {1}", p, reason);
      continue;
    }
    out.push_back(std::move(p));
  }
  return out;
}

void ResService::InitLocalVersionJson() {
  // The list is replaced as a whole and not edited in place, so a VersionSnapshot taken earlier
  // goes on reading the object it holds.
  local_res_list = std::make_shared<const ResList>(ParseResList(
      FileHelperEx::ReadAllTextInStreamingAsset(kLocalResList), false, "package list"));
  QLog::Log("ResService.InitLocalVersionJson remainFileList.Length[{0}]", local_res_list->size());
}

void ResService::ReloadRemoteVersionJson() {
  remote_res_list = std::make_shared<const ResList>(
      ParseResList(FileHelperEx::ReadAllText(RemoteListPath()), true, "remote list"));
  // Set even when the file was missing or bad and the list is empty, so CheckRemoteFileList does
  // not try again. A list file that arrives later needs an explicit reload.
  remote_loaded_ = true;
  QLog::Log("ResService.ReloadRemoteVersionJson remote_res_list.Count [{0}]",
            remote_res_list->size());
}

void ResService::CheckRemoteFileList() {
  if (!remote_loaded_) ReloadRemoteVersionJson();
}

void ResService::ReloadRemainFileJson() {
  std::string error;
  auto list = ParsePathArray(FileHelperEx::ReadAllText(RemainListPath()), &error);
  if (!list) QLog::LogError("ResService.ReloadRemainFileJson bad list: {0}", error);
  // A list that cannot be parsed empties _remainFileList; the previous content is not kept.
  _remainFileList = list ? std::move(*list) : std::vector<std::string>{};
  QLog::Log("ResService.ReloadRemainFileJson remainFileList.Length[{0}]", _remainFileList.size());
}

std::optional<std::vector<std::string>> ResService::ReadResPriorityList() {
  std::string error;
  auto list = ParsePathArray(FileHelperEx::ReadAllText(PriorityListPath()), &error);
  if (!list) {
    QLog::Log("===>> run into catch with error: {0}", error);
    return std::nullopt;
  }
  QLog::Log("===>> read res_priority.json complete");
  return list;
}

void ResService::OnUpdateFinish() {
  QLog::Log("ResService.OnUpdateFinish");
  if (!CommonProxy::IsFullPackage()) {
    ReloadRemoteVersionJson();
    ReloadRemainFileJson();
  }
  SetClientInfo("never_download_sqlite", 1);
}

void ResService::ClearList() {
  if (!CommonProxy::IsFullPackage()) return;
  QLog::Log("ResService clear  local res md5 and remote_res_list");
  // The current list is shared and const, so the digests are cleared in a copy that then takes its
  // place. Versions stay, because status lookups still compare them. The emptied remote list makes
  // CheckIsNeedUpdate answer false when it looks the version up itself.
  auto local = std::make_shared<ResList>(*local_res_list);
  for (auto& [path, info] : *local) info.md5.clear();
  local_res_list = std::move(local);
  remote_res_list = std::make_shared<const ResList>();
}

int32_t ResService::GetRemoteResVersion(const std::string& path) const {
  return RemoteVersionIn(*remote_res_list, path);
}

std::string ResService::GetRemoteResMd5(const std::string& path) const {
  return RemoteMd5In(*remote_res_list, path);
}

int32_t ResService::GetRemoteResSize(const std::string& path) const {
  const ResInfo* info = FindIn(*remote_res_list, Normalize(path));
  return info ? info->size : 0;
}

bool ResService::HasRemoteEntry(const std::string& path) const {
  return FindIn(*remote_res_list, Normalize(path)) != nullptr;
}

// Copies two shared pointers, not the lists, so it is cheap and both lists stay fixed for the
// holder. Recorded versions are not frozen: the snapshot's update check asks the service for the
// row, so the service must outlive it and a row written later changes the answer.
ResService::VersionSnapshot ResService::Snapshot() const {
  VersionSnapshot s;
  s.service_ = this;
  s.local_ = local_res_list;
  s.remote_ = remote_res_list;
  return s;
}

int32_t ResService::VersionSnapshot::GetRemoteResVersion(const std::string& path) const {
  return RemoteVersionIn(*remote_, path);
}

std::string ResService::VersionSnapshot::GetRemoteResMd5(const std::string& path) const {
  return RemoteMd5In(*remote_, path);
}

bool ResService::VersionSnapshot::CheckIsNeedUpdate(const std::string& path) const {
  return service_->NeedUpdateIn(*local_, path, GetRemoteResVersion(path));
}

// Drops the record and file of each copy whose recorded MD5 differs from the listed one, and
// returns how many records went. The comparison ignores case, so ab12 matches AB12. A path that is
// not listed, or is listed without an MD5, is kept, as there is nothing to compare it with.
int ResService::ForgetStaleCopies() {
  sqlite3* db = m_info_db.load();
  if (!db || remote_res_list->empty()) return 0;
  auto rows = SQLTools::ExecuteQuery(db, "select path, md5 from update_file_info");
  if (!rows) return 0;
  int forgotten = 0;
  for (const auto& row : rows->Rows) {
    const std::string path = row.GetString("path").value_or("");
    const ResInfo* listed = FindIn(*remote_res_list, path);
    if (!listed || listed->md5.empty()) continue;
    const std::string md5 = row.GetString("md5").value_or("");
    if (StringUtil::EqualsIgnoreCase(md5, listed->md5)) continue;
    // The row goes first: a kill before the file goes leaves a file no row declares current.
    if (SQLTools::ExecuteWrite(db, "delete from update_file_info where path = ?", {path}) !=
        SQLITE_DONE) {
      continue;
    }
    const std::string copy = Util::GetWritablePath(path);
    if (!copy.empty()) host::Files::Current().Remove(copy);
    QLog::Log(
        "[KeyPath] ResService forgets the copy of an abandoned update  path[{0}]  md5[{1}]  "
        "listed_md5[{2}]",
        path, md5, listed->md5);
    ++forgotten;
  }
  return forgotten;
}

int32_t ResService::GetLocalDBResVersion(sqlite3* db, const std::string& path) {
  // std::get throws when the variant holds another type, so this relies on GetUpdateFileInfo
  // answering the version column with an int32_t. GetLocalResMd5 tests the type instead and gives
  // nullopt.
  return std::get<int32_t>(SQLTools::GetUpdateFileInfo(db, path, UpdateFileColumn::version));
}

std::optional<std::string> ResService::GetLocalResMd5(sqlite3* db, const std::string& path) {
  DataValue v = SQLTools::GetUpdateFileInfo(db, path, UpdateFileColumn::md5);
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return std::nullopt;
}

int32_t ResService::GetLocalJsonResVersion(const std::string& path) const {
  const ResInfo* info = FindIn(*local_res_list, Normalize(path));
  return info ? info->version : 0;
}

// Expects a normalised path, since records are stored under normalised paths. Taking the lock
// shared lets lookups overlap with the workers' writes while CloseAllDB waits for both. The mutex
// is not recursive, so a caller must not hold db_mutex_ already.
int32_t ResService::RecordedVersion(const std::string& path) const {
  std::shared_lock<std::shared_mutex> g(db_mutex_);
  return GetLocalDBResVersion(m_info_db.load(), path);
}

// A nonzero recorded version decides alone; the packaged list is consulted when the record gives
// 0. The path must be normalised.
int32_t ResService::LocalVersionIn(const ResList& local, const std::string& path) const {
  const int32_t db = RecordedVersion(path);
  if (db != 0) return db;
  const ResInfo* info = FindIn(local, path);
  return info ? info->version : 0;
}

int32_t ResService::GetLocalResVersion(const std::string& path) const {
  return LocalVersionIn(*local_res_list, Normalize(path));
}

int32_t ResService::GetClientInfo(const std::string& key) {
  return SQLTools::GetClientInfo(m_info_db.load(), key);
}

bool ResService::SetClientInfo(const std::string& key, int32_t value) {
  sqlite3* db = m_info_db.load();
  if (!db) return false;
  return SQLTools::SetClientInfo(db, key, value);
}

// A stored value other than 0 wins; otherwise the packaged version file is parsed. The whole
// trimmed text has to be a number: 120 gives 120, while for 120a the parser stops before the end
// of the text, so the result is 0 and an error is logged.
int32_t ResService::GetGlobalVersion() {
  const int32_t v = GetClientInfo("local_version");
  if (v != 0) return v;
  const std::string text =
      StringUtil::Trim(FileHelperEx::ReadAllTextInStreamingAsset(kVersionFile));
  int32_t package = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), package);
  if (ec != std::errc() || end != text.data() + text.size()) {
    QLog::LogError("ResService.GetGlobalVersion {0} is not a decimal integer [{1}]", kVersionFile,
                   text);
    return 0;
  }
  return package;
}

void ResService::SetGlobalVersion(int32_t v) { SetClientInfo("local_version", v); }
int32_t ResService::GetOriginVersion() { return GetClientInfo("origin_version"); }
void ResService::SetOriginVersion(int32_t v) { SetClientInfo("origin_version", v); }
int32_t ResService::GetOriginLevel() { return GetClientInfo("origin_level"); }
void ResService::SetOriginLevel(int32_t v) { SetClientInfo("origin_level", v); }
int32_t ResService::GetLocalLevel() { return GetClientInfo("local_level"); }
void ResService::SetLocalLevel(int32_t v) { SetClientInfo("local_level", v); }
int32_t ResService::getInstallNumber() { return GetClientInfo("installed_number"); }

void ResService::SetInstallNumber(int32_t v) {
  // A negative number is ignored and the stored one stays.
  if (v < 0) return;
  SetClientInfo("installed_number", v);
}

int32_t ResService::GetTempVersion() {
  const int32_t v = GetClientInfo("tmp_version");
  m_temp_version = v;
  return v;
}

void ResService::SetTempVersion(int32_t v) {
  // An unchanged value costs no database write. While nothing is cached the comparison is skipped
  // and the write goes through.
  if (m_temp_version && *m_temp_version == v) return;
  // Remembered only once stored, so a failed write is tried again by the next call.
  if (SetClientInfo("tmp_version", v)) m_temp_version = v;
}

// The stored value is the inverse of the answer: 0 means the first entry is still to come, 1 that
// it has happened.
bool ResService::CheckFirstEnterGame() { return GetClientInfo("first_game") == 0; }
void ResService::SetFirstEnterGameFlag(bool flag) { SetClientInfo("first_game", flag ? 0 : 1); }
bool ResService::NeverDownloadSqlite() { return GetClientInfo("never_download_sqlite") == 1; }

bool ResService::UpdateRes(const std::string& path, int32_t version, const std::string& md5) {
  std::shared_lock<std::shared_mutex> g(db_mutex_);
  return SQLTools::UpdateRes(m_info_db.load(), Normalize(path), version, md5);
}

bool ResService::UpdateResRows(const std::vector<FileRecord>& records) {
  std::vector<SQLTools::FileRow> rows;
  rows.reserve(records.size());
  for (const FileRecord& r : records) rows.push_back({Normalize(r.path), r.version, r.md5});
  // Locked after the rows are built, so that CloseAllDB has to wait for the write alone and not
  // for the normalising.
  std::shared_lock<std::shared_mutex> g(db_mutex_);
  return SQLTools::UpdateResRows(m_info_db.load(), rows);
}

bool ResService::ForgetRows(const std::vector<std::string>& paths) {
  std::vector<std::string> normalized;
  normalized.reserve(paths.size());
  for (const auto& p : paths) normalized.push_back(Normalize(p));
  std::shared_lock<std::shared_mutex> g(db_mutex_);
  return SQLTools::DeleteResRowsDurably(m_info_db.load(), normalized);
}

// The file is written first and its record second. If recording fails, the old version still
// stands and the resource is seen as behind and fetched again; in the other order a failed write
// would leave a record for bytes that are not there.
bool ResService::UpdateResData(const std::string& path, int32_t version, const std::string& md5,
                               const Bytes& data) {
  const std::string dst = Util::GetWritablePath(path);
  if (dst.empty() || !FileHelperEx::WriteFile(data, dst)) {
    QLog::LogError("write to file failed path[{0}] dstPath[{1}]", path, dst);
    return false;
  }
  if (!UpdateRes(path, version, md5)) {
    QLog::LogError("record of downloaded file failed path[{0}] version[{1}]", path, version);
    return false;
  }
  return true;
}

void ResService::set_ResDownloadTimeoutSecond(int seconds) {
  // The value is held twice, in the service and in CommonProxy; setting one copy alone would let
  // their readers disagree. The same goes for the flag in set_BResReadOutSide.
  _ResDownloadTimeoutSecond.store(seconds);
  CommonProxy::ResDownloadTimeoutSecond = seconds;
}

void ResService::set_BResReadOutSide(bool flag) {
  _BResReadOutSide = flag;
  CommonProxy::BResReadOutSide = flag;
}

// ---------------------------------------------------------------------------------------------
// Lookups

LocalResourceStatus ResService::StatusOfNormalized(const std::string& path) const {
  // Names from scripts and layouts end up in these paths: one that leaves the data root is
  // not there, whichever copy would be read.
  std::string reason;
  if (!Util::IsSafeResourcePath(path, &reason)) {
    QLog::LogError("ResService refuses path [{0}]: {1}", path, reason);
    return LocalResourceStatus::RESOURCE_NOT_FOUND;
  }
  if (_BResReadOutSide) {
    // In this mode records are not consulted: a file in the writable directory is current because
    // it exists, whatever its version.
    if (host::FileExists(Util::GetWritablePath(path)))
      return LocalResourceStatus::READ_PERSISTENTDATA;
    const ResInfo* info = FindIn(*local_res_list, path);
    if (info && info->version > 0) {
      return LocalResourceStatus::READ_KEELSTORE;
    }
    return LocalResourceStatus::RESOURCE_NOT_FOUND;
  }
  const int32_t d = RecordedVersion(path);
  const ResInfo* info = FindIn(*local_res_list, path);
  const int32_t p = info ? info->version : 0;
  // Two zeros must be caught before the comparison, since 0 >= 0 would report a downloaded copy
  // that is not recorded. Otherwise equal versions favour the writable copy: recorded 5 and
  // packaged 5 read the downloaded file, while recorded 5 and packaged 6 read the packaged one.
  if (d == 0 && p == 0) return LocalResourceStatus::RESOURCE_NOT_FOUND;
  return d >= p ? LocalResourceStatus::READ_PERSISTENTDATA : LocalResourceStatus::READ_KEELSTORE;
}

LocalResourceStatus ResService::GetLocalResourceStatus(const std::string& path) const {
  return StatusOfNormalized(Normalize(path));
}

bool ResService::CheckIsNeedUpdate(const std::string& path) const {
  return CheckIsNeedUpdate(path, GetRemoteResVersion(path));
}

bool ResService::CheckIsNeedUpdate(const std::string& path, int32_t remoteVersion) const {
  return NeedUpdateIn(*local_res_list, path, remoteVersion);
}

bool ResService::NeedUpdateIn(const ResList& local, const std::string& path,
                              int32_t remoteVersion) const {
  // Remote version 0 stands for not listed, so there is nothing to fetch. Past this point the
  // comparison is strict: local 4 against remote 5 needs an update, local 5 or 6 does not.
  if (remoteVersion == 0) {
    QLog::Log("[KeyPath]CheckIsNeedUpdate remote version not exist   {0} ", path);
    return false;
  }
  return LocalVersionIn(local, Normalize(path)) < remoteVersion;
}

// Appends the normalised paths that are behind the remote list to output and returns the sum of
// their listed sizes. Entries already in output stay and are not counted. Repeats are not
// filtered: a path given twice is appended twice and its size is added twice.
int64_t ResService::BatchEnsureFileList(const std::vector<std::string>& files,
                                        std::vector<std::string>& output) const {
  QLog::Log("[KeyPath] BatchEnsureFileList input_filelist_count[{0}]", files.size());
  // A long list reads every recorded version in one statement instead of one query per path:
  // each autocommitted read pays for its own read transaction.
  sqlite3* db = m_info_db.load();
  std::optional<std::unordered_map<std::string, int32_t>> recorded;
  if (db && files.size() >= kBatchScanThreshold) {
    recorded.emplace();
    if (!SQLTools::ForEachFileVersion(db, [&](std::string_view path, int32_t version) {
          recorded->emplace(std::string(path), version);
        })) {
      // A scan that failed part of the way leaves a partial map, in which the missing paths would
      // look unrecorded. Dropping the map sends the loop below to one query per path.
      recorded.reset();
    }
  }
  const size_t before = output.size();
  int64_t size = 0;
  for (const auto& f : files) {
    std::string p = Normalize(f);
    const ResInfo* listed = FindIn(*remote_res_list, p);
    const int32_t remote = listed ? listed->version : 0;
    if (remote == 0) {
      QLog::Log("[KeyPath]CheckIsNeedUpdate remote version not exist   {0} ", p);
      continue;
    }
    int32_t local;
    if (recorded) {
      auto r = recorded->find(p);
      local = r == recorded->end() ? 0 : r->second;
      // The same fallback as in LocalVersionIn, repeated for the scanned map; the two must stay in
      // step or short and long lists would give different answers.
      if (local == 0) {
        const ResInfo* packaged = FindIn(*local_res_list, p);
        local = packaged ? packaged->version : 0;
      }
    } else {
      local = LocalVersionIn(*local_res_list, p);
    }
    if (local < remote) {
      // listed cannot be null at this point: a null entry gave remote version 0 and was skipped
      // above.
      size += listed->size;
      output.push_back(std::move(p));
    }
  }
  QLog::Log("[KeyPath] BatchEnsureFileList output_filelist_count[{0}]  download_size[{1}]",
            output.size() - before, size);
  return size;
}

ResLoadInfo ResService::GetResLoadInfo(const std::string& path) const {
  std::string p = Normalize(path);
  // Worked out before the return, because p is moved from there and the order in which arguments
  // are evaluated is not fixed.
  LocalResourceStatus status = StatusOfNormalized(p);
  return ResLoadInfo(std::move(p), status);
}

std::optional<ResService::Bytes> ResService::ReadFileWithVersion(const std::string& path) const {
  return ReadFileWithVersion(path, GetLocalResourceStatus(path));
}

std::optional<ResService::Bytes> ResService::ReadFileWithVersion(const std::string& path,
                                                                 LocalResourceStatus status) const {
  const std::string p = Normalize(path);
  std::string reason;
  if (!Util::IsSafeResourcePath(p, &reason)) {
    QLog::LogError("ResService refuses path [{0}]: {1}", p, reason);
    return std::nullopt;
  }
  // The status is ignored in this mode; the read tries the writable copy and then the packaged
  // one.
  if (_BResReadOutSide) return FileHelperEx::ReadAllBytes(p);
  switch (status) {
    case LocalResourceStatus::RESOURCE_NOT_FOUND:
      QLog::Log("[KeyPath]ResService->ReadFileWithVersion: Local resource {0} not found", p);
      return std::nullopt;
    case LocalResourceStatus::READ_PERSISTENTDATA:
      // This read has the same fallback, so if the recorded file has vanished the packaged bytes
      // are returned when there are some.
      return FileHelperEx::ReadAllBytes(p);
    case LocalResourceStatus::READ_KEELSTORE:
      return FileHelperEx::ReadAllBytesInStreamingAsset(p);
  }
  return std::nullopt;
}

std::string ResService::GetFilePathWithVersion(const std::string& path) const {
  return GetFilePathWithVersion(path, GetLocalResourceStatus(path));
}

std::string ResService::GetFilePathWithVersion(const std::string& path,
                                               LocalResourceStatus status) const {
  const std::string p = Normalize(path);
  if (_BResReadOutSide) return Util::GetReadablePath(p);
  // A RESOURCE_NOT_FOUND from the caller is final and gives an empty path, even if the file has
  // arrived since.
  if (status == LocalResourceStatus::RESOURCE_NOT_FOUND) {
    QLog::Log("[KeyPath]ResService->GetFilePathWithVersion: Local resource {0} not found", p);
    return {};
  }
  // The status is taken again: the copy may have changed since the caller asked.
  return StatusOfNormalized(p) == LocalResourceStatus::READ_PERSISTENTDATA
             ? Util::GetWritablePath(p)
             : Util::GetReadOnlyPath(p);
}

std::string ResService::GetFilePathWithVersionForLoadFromFile(const std::string& path) const {
  return GetFilePathWithVersionForLoadFromFile(path, GetLocalResourceStatus(path));
}

std::string ResService::GetFilePathWithVersionForLoadFromFile(const std::string& path,
                                                              LocalResourceStatus status) const {
  const std::string p = Normalize(path);
  // Unlike GetFilePathWithVersion, this follows the status it was given and does not look the
  // versions up again.
  if (_BResReadOutSide || status == LocalResourceStatus::READ_PERSISTENTDATA) {
    return Util::GetReadablePathForLoadFromFile(p);
  }
  if (status == LocalResourceStatus::RESOURCE_NOT_FOUND) {
    QLog::Log(
        "[KeyPath]ResService->GetFilePathWithVersionForLoadFromFile: Local resource {0} not found",
        p);
    return {};
  }
  return Util::GetReadOnlyPathForLoadFromFile(p);
}

// ---------------------------------------------------------------------------------------------
// Silent background download and completion

void ResService::StartDownLoadResSilence(int threadNum) {
  QLog::Log("[KeyPath] ResService.StartDownLoadResSilence  threadNum[{0}]", threadNum);
  // Once the downloader exists, a later call leaves its workers and back_thread_num_ as they are,
  // whatever threadNum it brings, and just starts another walk of the list. back_thread_num_ is
  // kept because DispatchTo and KeepServing start workers again with it.
  if (!m_back_downloader2 && downloader_factory_) {
    m_back_downloader2 = downloader_factory_(DownloaderRole::Background);
    // Without a worker the background requests would wait for ever.
    if (threadNum < 1) {
      QLog::LogWarning("ResService.StartDownLoadResSilence threadNum[{0}] is below 1, using 1",
                       threadNum);
      threadNum = 1;
    }
    back_thread_num_ = threadNum;
    if (m_back_downloader2) m_back_downloader2->Start(threadNum);
  }
  // The lambda owns the routine through a shared pointer, so its state lives as long as the runner
  // keeps the step, and copies of the step advance the same state.
  auto routine = std::make_shared<SilentDownloadRoutine>(this);
  silenceYieldlet = StartRoutine([routine] { return routine->Step(); });
}

void ResService::StopDownLoadResSilence() {
  // Ends the walk that adds requests. Those already queued are still downloaded, and
  // silencedownloadList keeps its paths.
  if (silenceYieldlet != 0) StopRoutine(silenceYieldlet);
  silenceYieldlet = 0;
}

// Position matters: the silent routine's Build appends behind what it finds, so a path added
// before it runs stays ahead of the priority and remaining files. The list is cleared once the
// routine has walked it.
void ResService::AddPriorResInfo(const std::string& path) {
  if (std::find(silencedownloadList.begin(), silencedownloadList.end(), path) ==
      silencedownloadList.end()) {
    silencedownloadList.push_back(path);
  }
}

void ResService::EachResDownload(const DownResInfo& info) {
  if (info.Result != DownloadResult::SUCCESS) {
    QLog::Log("[KeyPath] res download error  path[{0}]   error[{1}]", info.Path,
              DownloadResultName(info.Result));
    allResDownloadCallback = nullptr;
  }
}

void ResService::AllResDownLoad() {
  QLog::Log("ResService AllResDownLoad");
  CommonProxy::SetIsFullPackage(true);
  CommonProxy::set_bSceneResDownload(false);
  CommonProxy::set_bPlayResDownload(false);
  StopDownloadThread();
}

void ResService::CheckRemainFileComplete() {
  auto routine = std::make_shared<RemainCheckRoutine>(this);
  StartRoutine([routine] { return routine->Step(); });
}

// Returns a handle for StopRoutine, or 0 when the routine is no longer running once Start returns.
// Own handles begin at 1, which leaves 0 free to mean none. Finished routines are swept from the
// map at each start, since nothing else removes a routine that ended by itself.
int ResService::StartRoutine(RoutineStep step) {
  if (routine_starter_) return routine_starter_(std::move(step));
  static int next = 0;
  auto& routines = HostRoutines();
  for (auto it = routines.begin(); it != routines.end();) {
    it = it->second.running() ? std::next(it) : routines.erase(it);
  }
  host::RoutineHandle h = host::RoutineScheduler::Start(nullptr, RunEachFrame(std::move(step)));
  if (!h.running()) return 0;
  routines[++next] = h;
  return next;
}

void ResService::StopRoutine(int handle) {
  if (routine_stopper_) {
    routine_stopper_(handle);
    return;
  }
  auto& routines = HostRoutines();
  auto it = routines.find(handle);
  if (it == routines.end()) return;
  host::RoutineScheduler::Stop(it->second);
  routines.erase(it);
}

// ---------------------------------------------------------------------------------------------
// Download queue

void ResService::CreateNewLoadQuest(const std::string& path, int32_t priority,
                                    DownloadFileCompleteCallback callback) {
  DownResInfo request;
  request.Path = Normalize(path);
  // MD5, version and size are copied from the remote list now, so a later reload does not alter a
  // waiting request. An unlisted path is queued all the same, with version 0, size 0 and no MD5.
  request.md5 = GetRemoteResMd5(request.Path);
  request.version = GetRemoteResVersion(request.Path);
  // The size lets the downloader stream large files to disk instead of holding them in memory.
  request.size = GetRemoteResSize(request.Path);
  request.priority = priority;
  request.Result = DownloadResult::UNHANDLE;
  request.Callback = std::move(callback);
  request.OutputPath = Util::GetWritablePath(request.Path);
  CreateNewLoadQuest(std::move(request));
}

// Builds a key with the priority in the top byte and the arrival number below it, so smaller
// priorities give smaller keys and equal ones keep their order of arrival. Priority 2 asked third
// gives (2 << 56) | 3, which is below (5 << 56) | 1. Clamping keeps the value within the byte: -4
// becomes 0 and 300 becomes 255.
uint64_t ResService::CombineLoadPriority(int32_t priority) {
  ++m_res_request_handle_count;
  const uint64_t p = static_cast<uint64_t>(std::clamp(priority, 0, 255));
  return (p << 56) | (m_res_request_handle_count & kSequenceMask);
}

void ResService::AddToRequestMap(const DownResInfo& request) {
  // The entry is created even when the request has no callback, because its presence alone marks
  // the path as queued for IsQueued and CreateNewLoadQuest.
  auto& callbacks = m_res_request_map[request.Path];
  if (!request.Callback) return;
  for (const auto& cb : callbacks) {
    if (cb.SameAs(request.Callback)) return;
  }
  callbacks.push_back(request.Callback);
}

void ResService::CreateNewLoadQuest(DownResInfo request) {
  request.Path = Normalize(request.Path);
  std::string reason;
  if (!Util::IsSafeResourcePath(request.Path, &reason)) {
    // Served as a failure through the frame step, like any other failed download.
    QLog::LogError("ResService refuses download of [{0}]: {1}", request.Path, reason);
    request.Result = DownloadResult::FAILED;
    // With the retry count at its limit Update treats the failure as final and calls the
    // callbacks; a lower count would put the refused path into the foreground list as a retry.
    request.RetryTime = m_download_max_retry_time.load();
    AddToRequestMap(request);
    AddToFinishQueue(std::move(request));
    return;
  }
  if (EndsWith(request.Path, "orvdb")) {
    if (!m_orvdb_res_name.empty() && m_orvdb_res_name != request.Path) {
      QLog::LuaLog(1, "there are more than one orvdb to download. last[" + m_orvdb_res_name +
                          "]\tcurrent[" + request.Path + "]");
    }
    // A path with this ending is written to the fixed GetDataDBPath file whatever its own name, so
    // two different ones share one output file.
    m_orvdb_res_name = request.Path;
    request.OutputPath = Util::GetWritablePath(GetDataDBPath());
    QLog::Log("res end with 'orvdb', download to other path. res[{0}]\toutputPath[{1}]",
              request.Path, request.OutputPath);
  }
  const bool background = request.priority > kBackgroundPriorityAbove;
  auto waiting_back = m_unhandle_res_key_list.find(request.Path);
  if (m_downloading_list2.count(request.Path)) {
    // In flight: the new callback joins the running download.
  } else if (waiting_back != m_unhandle_res_key_list.end()) {
    // Waits in the background list: an urgent ask moves it to the foreground list.
    if (!background) {
      // The list entry is erased first, since its key is read through waiting_back, which the
      // second erase invalidates. The new request with its urgent priority takes the place of the
      // old one, and callbacks already registered for the path stay in m_res_request_map and are
      // served by it.
      m_unhandle_back_res_request_list.erase(waiting_back->second);
      m_unhandle_res_key_list.erase(waiting_back);
      m_unhandle_res_request_list.emplace(CombineLoadPriority(request.priority), request);
    }
  } else if (!m_res_request_map.count(request.Path)) {
    // Reached for a path nobody waits for yet. If the map has the path but neither branch above
    // applied, it already waits in the foreground list, perhaps as a retry, and gains just the
    // callback.
    const uint64_t key = CombineLoadPriority(request.priority);
    if (background) {
      m_unhandle_res_key_list[request.Path] = key;
      m_unhandle_back_res_request_list.emplace(key, request);
    } else {
      m_unhandle_res_request_list.emplace(key, request);
    }
  }
  AddToRequestMap(request);
}

bool ResService::IsQueued(const std::string& path) const {
  return m_res_request_map.count(Normalize(path)) > 0;
}

void ResService::EnsureForegroundDownloader() {
  if (!m_downloader2 && downloader_factory_) {
    m_downloader2 = downloader_factory_(DownloaderRole::Foreground);
  }
}

void ResService::DispatchTo(ResDownloader* downloader, int threadNum, DownResInfo request,
                            bool background) {
  // Workers end when their run flag is cleared (end of the update, the all-done stop); a request
  // handed over afterwards must still be served, so workers are started again on demand.
  if (!downloader->HasRunningWorkers()) {
    QLog::Log("[KeyPath] ResService start download workers on demand  threadNum[{0}]", threadNum);
    downloader->Start(threadNum);
  }
  const int id = downloader->StartRequestGetEx(request);
  // The flag records which downloader has the request, so KeepServing can restart the right one.
  // The entry takes a transfer slot until Update or a stop erases it.
  m_downloading_list2.emplace(request.Path, InFlight{id, background});
}

void ResService::UnHanlderResDownLoad() {
  if (m_unhandle_res_request_list.empty() && m_unhandle_back_res_request_list.empty()) return;
  // The bound is on transfers: fetched files waiting for their group's commit leave them free,
  // so the downloaders keep fetching while a group is made durable.
  int waiting_commit = 0;
  for (ResDownloader* d : {m_downloader2.get(), m_back_downloader2.get()}) {
    if (d) waiting_commit += d->WaitingForCommit();
  }
  // With 4 threads and 6 requests in flight, 2 waiting for commit leave 4 transfers and nothing is
  // dispatched; 3 waiting leave 3 and one more request goes out. Both downloaders share this
  // bound, and a call hands over at most one request, so free slots fill over several frames.
  if (static_cast<int>(m_downloading_list2.size()) - waiting_commit >= m_download_thread_num) {
    return;
  }
  if (!m_unhandle_res_request_list.empty()) {
    EnsureForegroundDownloader();
    if (!m_downloader2) return;  // no downloader yet: requests wait
    auto node = m_unhandle_res_request_list.extract(m_unhandle_res_request_list.begin());
    DispatchTo(m_downloader2.get(), m_download_thread_num, std::move(node.mapped()), false);
    return;
  }
  // A background request waits until the first silent start has made the background downloader.
  if (!m_back_downloader2) return;
  auto node = m_unhandle_back_res_request_list.extract(m_unhandle_back_res_request_list.begin());
  // The key map mirrors the background list and must lose the path with it; a leftover entry would
  // make a later urgent ask treat a dispatched request as still waiting.
  m_unhandle_res_key_list.erase(node.mapped().Path);
  DispatchTo(m_back_downloader2.get(), back_thread_num_, std::move(node.mapped()), true);
}

void ResService::Update(float deltaTime) {
  if (!_bDownloadFile) return;
  // Tested before finished requests are handled, so when the last one ends in this call its own
  // callbacks run first and the all-done callback waits for a later call.
  if (allResDownloadCallback && m_downloading_list2.empty() &&
      m_unhandle_res_request_list.empty() && m_unhandle_back_res_request_list.empty()) {
    auto cb = std::move(allResDownloadCallback);
    // Cleared before the call, so it fires once and a callback installed from inside it is not
    // lost.
    allResDownloadCallback = nullptr;
    cb();
  }
  UnHanlderResDownLoad();
  KeepServing();
  for (ResDownloader* d : {m_downloader2.get(), m_back_downloader2.get()}) {
    if (!d) continue;
    if (auto finished = d->TakeFinished()) HttpDownloadComplete(std::move(*finished));
  }
  while (true) {
    DownResInfo request;
    {
      // The lock covers the pop alone. A callback below may queue a refused path, which takes this
      // same mutex in AddToFinishQueue and would deadlock if it were still held.
      std::lock_guard<std::mutex> g(m_finish_queue_locker);
      if (m_finish_queue.empty()) break;
      request = std::move(m_finish_queue.front());
      m_finish_queue.pop_front();
    }
    const std::string path = Normalize(request.Path);
    // Erased before the callbacks run, so a callback asking for the path again starts a new
    // download instead of joining the finished one.
    m_downloading_list2.erase(path);
    // With a limit of 3, failures at retry counts 0, 1 and 2 are queued again and a failure at 3
    // is reported, which makes four attempts in all.
    if (request.Result == DownloadResult::SUCCESS ||
        request.RetryTime >= m_download_max_retry_time.load()) {
      auto it = m_res_request_map.find(path);
      if (it == m_res_request_map.end()) {
        QLog::Log("[key-path] ResService callback error, not in callback queue  {0}", path);
        continue;
      }
      // Taken out first: a callback may ask for the same path again.
      auto callbacks = std::move(it->second);
      m_res_request_map.erase(it);
      for (const auto& cb : callbacks) cb(request);
    } else {
      request.RetryTime += 1;
      request.Buffer.clear();
      QLog::Log("[key-path] Retry_Download_Resource: {0}", path);
      // A retry enters the foreground list whatever its priority, so a failed background request
      // goes to the foreground downloader next. Its map entry is untouched, so its callers go on
      // waiting.
      m_unhandle_res_request_list.emplace(CombineLoadPriority(request.priority),
                                          std::move(request));
    }
  }
}

void ResService::KeepServing() {
  // A stop of the threads (end of the update, all downloaded) may come after a request was handed
  // over; a request whose caller still waits is served by workers started again.
  bool restart[2] = {false, false};
  for (const auto& [path, flight] : m_downloading_list2) {
    // The flag serves as the index, 0 for foreground and 1 for background, and the two arrays
    // below must keep that order. A request in flight whose callers are gone does not restart
    // workers.
    if (m_res_request_map.count(path)) restart[flight.background] = true;
  }
  const int counts[2] = {m_download_thread_num, back_thread_num_};
  ResDownloader* downloaders[2] = {m_downloader2.get(), m_back_downloader2.get()};
  for (int i = 0; i < 2; ++i) {
    if (!restart[i] || !downloaders[i] || downloaders[i]->HasRunningWorkers()) continue;
    QLog::Log("[KeyPath] ResService start download workers for waiting requests  threadNum[{0}]",
              counts[i]);
    downloaders[i]->Start(counts[i]);
  }
}

void ResService::HttpDownloadComplete(DownResInfo request) {
  QLog::Log("HttpDownloadComplete: {0}", request.Path);
  AddToFinishQueue(std::move(request));
}

void ResService::AddToFinishQueue(DownResInfo request) {
  std::lock_guard<std::mutex> g(m_finish_queue_locker);
  m_finish_queue.push_back(std::move(request));
}

void ResService::Start() {
  QLog::Log("Use {0} thread to download file", m_download_thread_num);
  EnsureForegroundDownloader();
  if (m_downloader2) m_downloader2->Start(m_download_thread_num);
  // From now on Update serves the queue; requests made earlier have simply waited in their lists.
  _bDownloadFile = true;
}

void ResService::StopDownloadOrWriteFile() {
  QLog::Log("[KeyPath]StopDownloadOrWriteFile");
  // Only the waiting foreground requests are dropped. A request in flight, one that has finished
  // and waits in the finish queue, and the background list are kept with their callers: their
  // files still arrive, and a caller told of a failure then would end in an invalid batch or keep
  // the package from being marked full. A finished failure that would be retried is dropped too,
  // since its retry would enter the foreground list.
  std::unordered_map<std::string, DownResInfo> dropped;
  for (auto& [key, request] : m_unhandle_res_request_list) {
    const std::string path = Normalize(request.Path);
    dropped.emplace(path, std::move(request));
  }
  m_unhandle_res_request_list.clear();
  {
    std::lock_guard<std::mutex> g(m_finish_queue_locker);
    std::deque<DownResInfo> kept;
    for (auto& request : m_finish_queue) {
      // This has to be the same test as in Update: what Update would report is kept, and what it
      // would queue again is dropped.
      if (request.Result == DownloadResult::SUCCESS ||
          request.RetryTime >= m_download_max_retry_time.load()) {
        kept.push_back(std::move(request));
        continue;
      }
      const std::string path = Normalize(request.Path);
      m_downloading_list2.erase(path);
      dropped.emplace(path, std::move(request));
    }
    m_finish_queue = std::move(kept);
  }
  StopDownloadThread();
  // Taken out first: a callback may queue again.
  std::vector<std::pair<DownResInfo, std::deque<DownloadFileCompleteCallback>>> failed;
  for (auto& [path, request] : dropped) {
    auto it = m_res_request_map.find(path);
    if (it == m_res_request_map.end()) continue;
    // If the path is also in flight or waiting in the background list, that request will still
    // answer the callers, so they are not told of a failure.
    if (m_downloading_list2.count(path) || m_unhandle_res_key_list.count(path)) continue;
    request.Path = path;
    request.Result = DownloadResult::FAILED;
    request.Buffer.clear();
    failed.emplace_back(std::move(request), std::move(it->second));
    m_res_request_map.erase(it);
  }
  for (auto& [request, callbacks] : failed) {
    QLog::Log("[KeyPath] ResService drops the download of  {0}", request.Path);
    for (const auto& cb : callbacks) cb(request);
  }
}

void ResService::StopDownloadThread() {
  QLog::Log("[KeyPath] stop download thread");
  if (m_downloader2) m_downloader2->SetThreadStartFlag(false);
  if (m_back_downloader2) m_back_downloader2->SetThreadStartFlag(false);
}

int ResService::GetDownloadSizeForSpeed() const {
  // Counts the foreground downloader alone, as do the two getters below; bytes of the silent
  // background download are left out.
  return m_downloader2 ? m_downloader2->GetDownloadSizeForSpeed() : 0;
}

int ResService::GetDownloadSizeForProgress() const {
  return m_downloader2 ? m_downloader2->GetDownloadSizeForProgress() : 0;
}

int ResService::GetDownloadSizeFetched() const {
  return m_downloader2 ? m_downloader2->GetDownloadSizeFetched() : 0;
}

std::string ResService::GetDataDBPath() {
  return "pack/dbpack/" + CommonProxy::GetPlatForm() + "_data_res.orvdb";
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void ResService::OnDestroy() {
  // Callers of dropped requests hear of the failure while the downloaders and the database still
  // exist. Afterwards the downloader pointers are null, so the destructor's own shutdown finds no
  // downloader left to stop.
  StopDownloadOrWriteFile();
  if (m_downloader2) m_downloader2->OnDestroy();
  if (m_back_downloader2) m_back_downloader2->OnDestroy();
  m_downloader2.reset();
  m_back_downloader2.reset();
  CloseAllDB();
}

void ResService::CloseAllDB() {
  // Waits for a worker's statement in progress; later ones find no handle and fail.
  std::unique_lock<std::shared_mutex> g(db_mutex_);
  // The shared handle becomes null before the database is closed, so a later load cannot pick up a
  // closed one.
  sqlite3* db = m_info_db.exchange(nullptr);
  SQLTools::CloseDB(db);
}

}  // namespace orv
