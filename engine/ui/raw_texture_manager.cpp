/*
 * Forwards the caching, counting and look-up of textures to the shared UGUIRefCounter and keeps no
 * state here.
 */
#include "engine/ui/raw_texture_manager.h"

#include "engine/ui/ugui_ref_counter.h"

namespace orv {

void RawTextureManager::Cache(const std::string& assetRootName,
                              const std::shared_ptr<host::Texture2D>& texture) {
  UGUIRefCounter::Instance().RegisterObject(assetRootName, texture);
}

void RawTextureManager::Cache(const std::string& assetRootName) {
  UGUIRefCounter::Instance().RegisterObjectRef(assetRootName);
}

void RawTextureManager::UnRegister(const std::string& assetRootName) {
  UGUIRefCounter::Instance().UnRegisterRef(assetRootName);
}

// The counter takes the set first and the texture name second, the reverse of this method's
// parameters, so keep the swap. The cast answers null for a null result and also for an object
// that is no Texture2D.
std::shared_ptr<host::Texture2D> RawTextureManager::GetTexture(const std::string& key,
                                                               const std::string& assetRootName) {
  return std::dynamic_pointer_cast<host::Texture2D>(
      UGUIRefCounter::Instance().FindObject(assetRootName, key));
}

bool RawTextureManager::Check(const std::string& res_key) const {
  return UGUIRefCounter::Instance().CheckObjectByKey(res_key);
}

bool RawTextureManager::Check(const std::string& res_key, const std::string& key) {
  return UGUIRefCounter::Instance().CheckObjectByKeyDepth(res_key, key);
}

}  // namespace orv
