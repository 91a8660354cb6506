#pragma once
// Our bundle file: a zip holding "manifest.json" and the asset files. The manifest is
//   {"assets": [{"name": "hero", "type": "template", "file": "hero.json"}, ...]}
// (a bare array is accepted too); the first asset is the bundle's main asset. Types: "text",
// "bytes", "texture" (PNG/JPEG), "sprite", "shader", "material", "audio", "font", "template",
// "mesh", "scene", "clip", and the engine's data-asset words registered in DataAssets (see
// bundle_assets.cpp for the JSON of the described types). Assets are decoded on first load and
// then handed out again; LoadAllAssets decodes every one.
//
// Loads: LoadFromFile (at once) and LoadFromFileAsync (a request that completes asyncFrames()
// frames later, resumed by the frame loop; 0 completes inside the call). A file that is missing or
// not a valid bundle gives none with an error in the host log; the bundle never half-loads.
// Unload(false) keeps the assets already loaded alive (they become unused assets, destroyed by
// UnloadUnusedAssets once nobody else holds them); Unload(true) destroys them.
//
// Ownership: the caller of a load owns the bundle; the bundle owns its archive bytes and its
// loaded assets until it is unloaded. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/assets/asset_types.h"
#include "host/loop/async_operation.h"
#include "host/scene/object.h"

namespace orv::host {

class AssetBundle;
struct BundleManifestEntry;

// Internal: turns one entry's bytes into its asset (bundle_assets.cpp).
struct BundleDecoder {
  static std::shared_ptr<Object> Decode(AssetBundle& bundle, const BundleManifestEntry& entry,
                                        std::vector<uint8_t> bytes);
};

class AssetBundleCreateRequest : public AsyncOperation {
 public:
  // The bundle once done; none when the load failed or is still running.
  const std::shared_ptr<AssetBundle>& assetBundle() const { return bundle_; }

 private:
  friend class AssetBundle;
  std::shared_ptr<AssetBundle> bundle_;
};

class AssetBundleRequest : public AsyncOperation {
 public:
  const std::vector<std::shared_ptr<Object>>& allAssets() const { return assets_; }
  std::shared_ptr<Object> asset() const { return assets_.empty() ? nullptr : assets_.front(); }

 private:
  friend class AssetBundle;
  std::vector<std::shared_ptr<Object>> assets_;
};

struct BundleManifestEntry {
  std::string name;
  AssetKind kind = AssetKind::Any;
  std::string type;  // the manifest's word ("bytes" and "text" are both Text)
  std::string file;
};

// Process-wide counters, for tests.
struct AssetBundleStats {
  int bundles_loaded = 0;
  int bundles_unloaded = 0;
  int load_failures = 0;
  int assets_loaded = 0;     // assets decoded
  int assets_destroyed = 0;  // by Unload(true) or UnloadUnusedAssets
};

class AssetBundle : public Object {
 public:
  ~AssetBundle() override;

  static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
  static std::shared_ptr<AssetBundle> LoadFromMemory(std::vector<uint8_t> bytes,
                                                     std::string name = {});
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);

  static int asyncFrames();
  static void SetAsyncFrames(int frames);  // negative counts as 0

  const std::vector<BundleManifestEntry>& manifest() const { return manifest_; }
  std::string mainAssetName() const;
  std::vector<std::string> GetAllAssetNames() const;
  bool Contains(std::string_view name) const;

  // None for an unknown name, a failed decode (logged) or an unloaded bundle.
  std::shared_ptr<Object> LoadAsset(std::string_view name);
  // None also when the asset is of another kind (Any matches every kind).
  std::shared_ptr<Object> LoadAsset(std::string_view name, AssetKind kind);
  template <typename T>
  std::shared_ptr<T> LoadAsset(std::string_view name) {
    return std::dynamic_pointer_cast<T>(LoadAsset(name));
  }
  std::shared_ptr<Object> mainAsset() { return LoadAsset(mainAssetName()); }
  // In manifest order; assets that fail to decode are left out.
  std::vector<std::shared_ptr<Object>> LoadAllAssets();
  std::vector<std::shared_ptr<Object>> LoadAllAssets(AssetKind kind);
  // Completes asyncFrames() frames later with every asset.
  std::shared_ptr<AssetBundleRequest> LoadAllAssetsAsync();

  void Unload(bool unloadAllLoadedObjects);
  bool unloaded() const { return unloaded_; }
  int loadedAssetCount() const { return static_cast<int>(loaded_.size()); }

  // Unloads one asset: it is destroyed at once (counted in assets_destroyed) and forgotten by
  // the bundles, so that a later load of its name decodes it again. Scene objects in a scene
  // and components are not assets: refused with an error (templates are assets).
  static void UnloadAsset(const std::shared_ptr<Object>& asset);
  // Destroys every unused asset (left by Unload(false), held by nobody else). The operation is
  // complete when returned.
  static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
  // Bundles loaded and not unloaded.
  static int liveBundleCount();
  // Those bundles, in load order.
  static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
  static AssetBundleStats stats();
  static void ResetStats();

 private:
  struct Archive;
  explicit AssetBundle(std::string name);
  std::shared_ptr<Object> Decode(const BundleManifestEntry& entry);
  std::vector<uint8_t> ReadEntry(const std::string& file, bool* ok) const;
  const BundleManifestEntry* Entry(std::string_view name) const;

  std::unique_ptr<Archive> archive_;
  std::vector<BundleManifestEntry> manifest_;
  std::unordered_map<std::string, std::shared_ptr<Object>> loaded_;
  std::vector<std::string> decoding_;  // guards cycles between described assets
  bool unloaded_ = false;
  bool counted_ = false;  // in liveBundleCount
  friend struct BundleDecoder;
};

}  // namespace orv::host
