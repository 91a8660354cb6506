#pragma once
// Per-level resource packs: the Lua logic hands the engine, for a level, the files that level
// needs, and later asks for them to be downloaded with a progress query and a completion
// callback. Keeps one DiffFileList per level (only the files that need update) and drives the
// batch download bookkeeping with it.
//
// A batch that fails reports failure and keeps the entries that had not arrived, so a later
// DownloadLevelRes retries them; a batch that succeeds empties the level's list.
//
// Single instance, bound to Lua; main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/foundation/singleton.h"
#include "engine/updater/diff_file_list.h"
#include "host/lua/ref.h"

namespace orv {

// The record of the configuration reply's level_pack_list; nothing fills or reads it.
struct LevelPack {
  struct Md5 {
    std::string md5;
  };
  int32_t level = 0;
  int32_t size = 0;
  std::string type;
  std::map<std::string, Md5> list;
};

class LevelPackManager : public Singleton<LevelPackManager> {
 public:
  // (level, entries left in the level's list, success)
  using LevelCallback = std::function<void(int level, int remaining, bool success)>;
  using InfoCallback = std::function<void(float total_mb, float shown_mb, float speed,
                                          int need_count, int arrived_count)>;

  static std::shared_ptr<LevelPackManager> GetInstanceShared() { return SharedInstance(); }

  // The number of the level's files that need update; -1 (logged) for text that is not a JSON
  // object or a member without its size, md5 or version (the members before it stay stored).
  int SetLevelPackList(int level, const std::string& diffJson);
  bool DownloadLevelRes(int level, int threadNum, LevelCallback allCallback);
  void GetDownLoadInfo(const InfoCallback& callback) const;
  bool GetDownloadState() const;

  // Lua forms: the callbacks are Lua functions.
  bool DownloadLevelResLua(int level, int threadNum, host::lua::FunctionRef allCallback);
  void GetDownLoadInfoLua(host::lua::FunctionRef callback) const;

  // The level's list; null when the level has none.
  const DiffFileList* LevelList(int level) const;

 private:
  std::map<int, std::shared_ptr<DiffFileList>> diffFileDic;
};

}  // namespace orv
