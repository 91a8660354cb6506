// Lua view of the synchronous loaders. A bundle from LoadBundle belongs to the script, which
// unloads it; the other loads have unloaded their bundle already.

#include "engine/resources/sync_res_loader.h"
#include "host/lua/binder.h"

namespace orv {
namespace {

// Clips have no Lua class of their own: they cross as their base.
std::shared_ptr<host::Object> LoadAnimationClipFromLua(const std::string& resName,
                                                       const std::string& resFile) {
  return SyncResLoader::LoadAnimationClipFromBundle(resName, resFile);
}

}  // namespace

void BindSyncResLoader(host::lua::Binder& b) {
  b.Class<SyncResLoader>("SyncResLoader")
      .Static<&SyncResLoader::LoadBundle>("LoadBundle")
      .Static<&SyncResLoader::LoadScenodeFromBundle>("LoadScenodeFromBundle")
      .Static<&SyncResLoader::LoadTextureFromBundle>("LoadTextureFromBundle")
      .Static<&LoadAnimationClipFromLua>("LoadAnimationClipFromBundle")
      .Static<&SyncResLoader::LoadTexture>("LoadTexture");
}

}  // namespace orv
