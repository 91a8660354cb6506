/*
 * Keeps, per level, the list of files the resource service says need updating, and feeds that list
 * to the shared download manager as one batch. SetLevelPackList must come first, because
 * DownloadLevelRes reports failure for a level with no stored list. The batch's completion handler
 * writes the outcome back into the same list object, so the map always shows what is still to
 * fetch. Progress queries go straight to the download manager and are not tied to a level.
 */
#include "engine/updater/level_pack_manager.h"

#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/log/q_log.h"
#include "engine/resources/res_service.h"
#include "engine/updater/download_manager.h"
#include "host/lua/stack.h"

namespace orv {
namespace {

// A decimal integer given as a number or as a numeric string.
std::optional<int32_t> ReadInt(const nlohmann::ordered_json& j) {
  // "12" gives 12, while "12a" gives none because only two of its three characters are consumed. A
  // float loses its fraction, and text too large for a long long throws and ends as none.
  if (j.is_number_integer()) return j.get<int32_t>();
  if (j.is_number_float()) return static_cast<int32_t>(j.get<double>());
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if (s.empty()) return std::nullopt;
    std::size_t used = 0;
    try {
      long long v = std::stoll(s, &used, 10);
      if (used != s.size()) return std::nullopt;
      return static_cast<int32_t>(v);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

int LevelPackManager::SetLevelPackList(int level, const std::string& diffJson) {
  // The first list stored for a level wins: a later call returns its current count without parsing
  // the new text.
  if (auto it = diffFileDic.find(level); it != diffFileDic.end()) {
    return static_cast<int>(it->second->Count());
  }
  // With exceptions switched off, bad text comes back as a discarded value, tested next.
  auto j = nlohmann::ordered_json::parse(diffJson, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    QLog::LogError("LevelPackManager.SetLevelPackList level {0}: the list is not a JSON object",
                   level);
    return -1;
  }
  ResService* svc = ResService::GetInstance(0);
  std::shared_ptr<DiffFileList> list;
  for (const auto& [path, value] : j.items()) {
    // Created at the first member, before any version check. A level whose files are all current
    // therefore has an empty list, which DownloadLevelRes reports as success, while "{}" stores
    // nothing and is reported as failure.
    if (!list) {
      list = std::make_shared<DiffFileList>();
      diffFileDic[level] = list;
    }
    std::optional<int32_t> size, version;
    std::optional<std::string> md5;
    if (value.is_object()) {
      if (auto it = value.find("size"); it != value.end()) size = ReadInt(*it);
      if (auto it = value.find("version"); it != value.end()) version = ReadInt(*it);
      if (auto it = value.find("md5"); it != value.end() && it->is_string()) {
        md5 = it->get<std::string>();
      }
    }
    // A member that is not an object leaves all three unset and ends here too.
    if (!size || !version || !md5) {
      QLog::LogError(
          "LevelPackManager.SetLevelPackList level {0}: entry {1} lacks its size, md5 or version",
          level, path);
      return -1;
    }
    DataInfo info;
    info.priority = 0;
    info.size = *size;
    info.md5 = *md5;
    info.version = *version;
    // The size grows only when Add accepts the entry, so refused paths do not count towards the
    // total.
    if (svc && svc->CheckIsNeedUpdate(path, info.version)) {
      if (list->Add(path, info)) list->size += info.size;  // unsafe paths are refused there
    }
  }
  return list ? static_cast<int>(list->Count()) : 0;
}

bool LevelPackManager::DownloadLevelRes(int level, int threadNum, LevelCallback allCallback) {
  auto it = diffFileDic.find(level);
  if (it == diffFileDic.end()) {
    // Both early exits run the callback before this method returns.
    if (allCallback) allCallback(level, 0, false);
    return false;
  }
  std::shared_ptr<DiffFileList> list = it->second;
  if (list->Empty()) {
    if (allCallback) allCallback(level, 0, true);
    return true;
  }
  DownloadManager& dm = DownloadManager::Instance();
  dm.Reset();
  ResService& svc = ResService::Instance();
  svc.StopDownloadOrWriteFile();
  // Zero or less keeps the thread number the service already has.
  if (threadNum > 0) svc.m_download_thread_num = threadNum;
  svc.Start();
  // The handler holds the list weakly, so the map stays its owner; if the list is gone by then,
  // the handler reports 0 remaining.
  std::weak_ptr<DiffFileList> weak = list;
  dm.AddBatchDownload(
      *list,
      [weak, level, cb = std::move(allCallback)](DownloadResult result,
                                                 const std::vector<std::string>&) {
        auto kept = weak.lock();
        const bool ok = result == DownloadResult::SUCCESS;
        if (kept) {
          if (ok) {
            kept->Clear();
          } else {
            // What did not arrive stays for the next call.
            *kept = DownloadManager::Instance().LastUnfinishList();
            // The assignment above replaced the whole list, so the type is set again after it.
            kept->file_type = FileType::NormalFile;
          }
        }
        const int remaining = kept ? static_cast<int>(kept->Count()) : 0;
        if (!ok) {
          QLog::LogWarning("LevelPackManager level {0} download failed: {1}, {2} files left", level,
                           DownloadResultName(result), remaining);
        }
        // Called last, when the list is already updated: success gives 0, a failure with three
        // files unfinished gives 3.
        if (cb) cb(level, remaining, ok);
      },
      FileType::NormalFile);
  // True means the batch was handed over; its result comes through the callback.
  return true;
}

void LevelPackManager::GetDownLoadInfo(const InfoCallback& callback) const {
  if (!callback) return;
  const DownloadManager& dm = DownloadManager::Instance();
  callback(dm.TotalDownSize(), dm.ShowDownSize(), dm.ShowDownSpeed(), dm.GetNeedDownCount(),
           dm.GetActualDownLoadCount());
}

bool LevelPackManager::GetDownloadState() const {
  return DownloadManager::Instance().DownloadState();
}

bool LevelPackManager::DownloadLevelResLua(int level, int threadNum,
                                           host::lua::FunctionRef allCallback) {
  // The Lua function moves into the closure, which the batch handler holds until the download
  // ends.
  return DownloadLevelRes(level, threadNum, [fn = std::move(allCallback)](int l, int n, bool ok) {
    fn.Call(l, n, ok);
  });
}

void LevelPackManager::GetDownLoadInfoLua(host::lua::FunctionRef callback) const {
  // Capturing by reference is enough, since GetDownLoadInfo calls back before it returns.
  GetDownLoadInfo([&](float total, float shown, float speed, int need, int arrived) {
    callback.Call(total, shown, speed, need, arrived);
  });
}

const DiffFileList* LevelPackManager::LevelList(int level) const {
  auto it = diffFileDic.find(level);
  return it == diffFileDic.end() ? nullptr : it->second.get();
}

}  // namespace orv
