#pragma once
// SyncResLoader: single resources loaded at once, bypassing batches: a bundle (the local copy,
// no version check, no download), the first object template of a bundle, a bundle's main texture
// and a texture decoded from an image file under "/misc/" or "/platform/loading/". Static; main
// thread only. The returned bundle belongs to the caller; the other loads unload their bundle
// (keeping the asset).
#include <memory>
#include <string>

#include "host/anim/animation_clip.h"
#include "host/assets/asset_bundle.h"
#include "host/render/texture.h"
#include "host/scene/scene_object.h"

namespace orv {

class SyncResLoader {
 public:
  static std::shared_ptr<host::AssetBundle> LoadBundle(const std::string& resName);
  static std::shared_ptr<host::SceneObject> LoadScenodeFromBundle(const std::string& resName);
  static std::shared_ptr<host::Texture2D> LoadTextureFromBundle(const std::string& resName);
  // The animation clip `resName` of the bundle `resFile` (none when that asset is no clip); the
  // bundle is unloaded keeping the clip.
  static std::shared_ptr<host::AnimationClip> LoadAnimationClipFromBundle(
      const std::string& resName, const std::string& resFile);
  static std::shared_ptr<host::Texture2D> LoadTexture(const std::string& resName);
  // The picture "/platform/loading/<resName>" (writable copy first, no version) decoded into a
  // texture; none with the warning "Load Sprite Failed. filePath = ..." when there are no bytes
  // or they are no image. Lua knows it as Util.LoadSprite.
  static std::shared_ptr<host::Texture2D> LoadSprite(const std::string& resName);
};

}  // namespace orv
