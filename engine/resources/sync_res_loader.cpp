/*
 * Turns a resource name into a usable object within one blocking call. The bundle-based loads go
 * through LoadBundle, pull one asset out through PlinthInterfaceAdapter and then unload the
 * bundle, while the image loads read raw bytes and decode them with Util::TextureFromImage.
 * Failure comes back as a null pointer, so callers test the result. The class keeps nothing
 * between calls, so a repeated request runs the same steps again.
 */
#include "engine/resources/sync_res_loader.h"

#include "engine/foundation/plinth_interface_adapter.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/resources/file_helper_ex.h"
#include "engine/resources/www_loader.h"

namespace orv {

std::shared_ptr<host::AssetBundle> SyncResLoader::LoadBundle(const std::string& resName) {
  const std::string path = Util::GetAssetPath(resName);
  BundleResSource::LoadInfo info = BundleResSource::Current().GetResLoadInfo(path);
  std::shared_ptr<host::AssetBundle> bundle;
  if (!info.exist) {
    // A missing resource logs twice: this line, then the general warning below, which adds the
    // source's diagnostic text. A file that exists but yields no bundle logs only the second.
    QLog::LogWarning("SyncResLoader: Load AssetBundle Failed. Res not exist.\t\tresName[{0}]",
                     path);
  } else {
    bundle = host::AssetBundle::LoadFromFile(info.path_for_loadfromfile);
  }
  if (!bundle) {
    QLog::LogWarning("SyncResLoader: Load AssetBundle Failed. filePath = {0}\t\tresloadinfo[{1}]",
                     path, info.text);
  }
  return bundle;
}

std::shared_ptr<host::SceneObject> SyncResLoader::LoadScenodeFromBundle(
    const std::string& resName) {
  if (resName.empty()) return nullptr;
  auto bundle = LoadBundle(resName);
  if (!bundle) {
    QLog::LogWarning("SyncResLoader: LoadScenodeFromBundle Failed. filePath = {0}", resName);
    return nullptr;
  }
  std::shared_ptr<host::SceneObject> result;
  // The first Template entry in manifest order wins: for a texture, template A and template B the
  // result is A. The break follows even a failed cast, so B is not tried and the result is null.
  for (const auto& e : bundle->manifest()) {
    if (e.kind != host::AssetKind::Template) continue;
    result =
        std::dynamic_pointer_cast<host::SceneObject>(PlinthInterfaceAdapter::Load(bundle, e.name));
    break;
  }
  // Must follow the load, which needs the bundle open; false keeps the asset just taken.
  bundle->Unload(false);
  return result;
}

std::shared_ptr<host::Texture2D> SyncResLoader::LoadTextureFromBundle(const std::string& resName) {
  auto bundle = LoadBundle(resName);
  if (!bundle) {
    QLog::LogWarning("SyncResLoader: LoadTextureFromBundle Failed. filePath = {0}", resName);
    return nullptr;
  }
  auto tex = std::dynamic_pointer_cast<host::Texture2D>(
      PlinthInterfaceAdapter::Load(bundle, bundle->mainAssetName(), host::AssetKind::Texture));
  bundle->Unload(false);
  return tex;
}

std::shared_ptr<host::AnimationClip> SyncResLoader::LoadAnimationClipFromBundle(
    const std::string& resName, const std::string& resFile) {
  auto bundle = LoadBundle(resFile);
  if (!bundle) {
    QLog::LogWarning("SyncResLoader: LoadAnimationClipFromBundle Failed. filePath = {0}", resFile);
    return nullptr;
  }
  auto clip =
      std::dynamic_pointer_cast<host::AnimationClip>(PlinthInterfaceAdapter::Load(bundle, resName));
  bundle->Unload(false);
  return clip;
}

std::shared_ptr<host::Texture2D> SyncResLoader::LoadTexture(const std::string& resName) {
  const std::string path = "/misc/" + resName;
  auto bytes = BundleResSource::Current().ReadFileWithVersion(path);
  if (!bytes || bytes->empty()) {
    QLog::LogWarning("SyncResLoader: Load Texture Failed. filePath = {0}", path);
    return nullptr;
  }
  auto tex = Util::TextureFromImage(*bytes, resName);
  if (!tex) QLog::LogWarning("SyncResLoader: Load Texture Failed. filePath = {0}", path);
  return tex;
}

std::shared_ptr<host::Texture2D> SyncResLoader::LoadSprite(const std::string& resName) {
  const std::string path = "/platform/loading/" + resName;
  // Read directly through FileHelperEx, so a source set with BundleResSource::Install is not
  // consulted here, unlike in LoadTexture.
  auto bytes = FileHelperEx::ReadAllBytes(path);
  if (!bytes || bytes->empty()) {
    QLog::LogWarning("Load Sprite Failed. filePath = {0}", path);
    return nullptr;
  }
  auto texture = Util::TextureFromImage(*bytes, resName);
  if (!texture) QLog::LogWarning("Load Sprite Failed. filePath = {0}", path);
  return texture;
}

}  // namespace orv
