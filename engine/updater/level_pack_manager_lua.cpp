/*
 * Exposes the level pack manager to Lua; the two calls that take callbacks are bound to their Lua
 * forms under the plain names, so scripts pass ordinary functions.
 */
#include "engine/updater/level_pack_manager.h"
#include "host/lua/binder.h"

namespace orv {

void BindLevelPackManager(host::lua::Binder& b) {
  b.Class<LevelPackManager>("LevelPackManager")
      .Static<&LevelPackManager::GetInstanceShared>("GetInstance")
      .Method<&LevelPackManager::SetLevelPackList>("SetLevelPackList")
      .Method<&LevelPackManager::DownloadLevelResLua>("DownloadLevelRes")
      .Method<&LevelPackManager::GetDownLoadInfoLua>("GetDownLoadInfo")
      .Method<&LevelPackManager::GetDownloadState>("GetDownloadState");
}

}  // namespace orv
