#pragma once
// Icon textures under icon-set keys (an icon set is one icon bundle), kept and counted by the
// shared UGUIRefCounter: every scene object that shows a texture of a set counts the set once
// through its UGUITXRefAssetIdentify. All state lives in the counter, so Lua may construct more
// managers; they all act on the same sets.
//
// Single instance, created on first use. Main thread only.

#include <memory>
#include <string>

#include "engine/foundation/singleton.h"
#include "host/render/texture.h"

namespace orv {

class RawTextureManager : public Singleton<RawTextureManager> {
 public:
  RawTextureManager() = default;

  // Keeps a texture of the set (UGUIRefCounter::RegisterObject).
  void Cache(const std::string& assetRootName, const std::shared_ptr<host::Texture2D>& texture);
  // Counts the set once more.
  void Cache(const std::string& assetRootName);
  void UnRegister(const std::string& assetRootName);
  void UnRegister(int) {}
  // The texture named `key` in the set, or null.
  std::shared_ptr<host::Texture2D> GetTexture(const std::string& key,
                                              const std::string& assetRootName);
  bool Check(const std::string& res_key) const;
  bool Check(const std::string& res_key, const std::string& key);
};

}  // namespace orv
