#pragma once
// WWWLoader: one bundle file ("*.assetpk"), loaded once and shared by every batch that asks for
// its lower-cased path. A component on its own "Asset" scene object, rented from the batch
// manager's pool (active while rented). It asks the resource source whether the file is outdated
// and has it downloaded first, loads it at once (DownloadPRI_Layout) or over later frames (a
// routine on this component), tells its listeners, then serves asset lookups and the unload.
//
// Every failure (empty path, missing resource, a file that is not a bundle, a failed download)
// ends the load as done with Result_Error: the batches holding the loader complete and report
// themselves invalid. Each rental has a generation: a download callback, a bundle request or a
// listener of an earlier rental never reaches the loader once it is rented again (a request that
// finishes after the release has its bundle unloaded).
//
// Ownership: BatchManager's pool owns every loader; batches and users hold counted references
// (WWWLoaderRefCount). The loader owns its bundle until UnLoad or ClearWithoutUnLoadBundle.
// Main thread only.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/resources/asset_pri.h"
#include "host/assets/asset_bundle.h"
#include "host/scene/component.h"

namespace orv {

class WWWLoader;
class WWWLoaderBatch;

enum class AssetResult : int32_t { Result_Succeed = 1, Result_Error = 2 };

enum class AssetType : int32_t {
  AssetType_AssetBundle = 0,
  AssetType_Text = 1,
  AssetType_Texture = 2,
  AssetType_StreamAudio = 3,
  AssetType_Movie = 4,
};

// What the loaders need of the resource version service: where the current copy of a resource
// is, whether a newer one must be downloaded first, the download itself and versioned reads.
// The default forwards to ResService (its download queue included); tests install scripted ones.
class BundleResSource {
 public:
  struct LoadInfo {
    bool exist = false;
    std::string path_for_loadfromfile;
    std::string text;  // diagnostics: name and local status
  };
  // true: downloaded and in place.
  using DownloadDone = std::function<void(bool success)>;

  virtual ~BundleResSource() = default;
  virtual LoadInfo GetResLoadInfo(const std::string& path);
  virtual bool CheckIsNeedUpdate(const std::string& path);
  // The callback runs later, on the main thread, from the download queue's frame step.
  virtual void CreateNewLoadQuest(const std::string& path, int priority, DownloadDone done);
  virtual std::optional<std::vector<uint8_t>> ReadFileWithVersion(const std::string& path);

  static BundleResSource& Current();
  // None restores the default.
  static void Install(std::shared_ptr<BundleResSource> source);
};

class WWWLoader : public host::Component {
 public:
  using LoadCompleteCallBackUpLayer = std::function<void(const std::shared_ptr<WWWLoader>&)>;
  using LoadCompleteCallBackBatchLayer = std::function<void()>;
  using ResourceNotFoundCallBackUpLayer = std::function<void(const std::string& url)>;

  WWWLoader() = default;

  // Properties.
  std::vector<std::any>& assetParams() { return mParams; }
  const std::string& url() const { return mAssetUrl; }
  void SetUrl(const std::string& url) { mAssetUrl = url; }
  AssetPRI assetPRIType() const { return mPRIType; }
  void SetAssetPRIType(AssetPRI p) { mPRIType = p; }
  AssetType assetType() const { return mAssetType; }
  void SetAssetType(AssetType t) { mAssetType = t; }
  bool loadAllAfterSelfComplete() const { return mLoadAllAfterSelfComplete; }
  void SetLoadAllAfterSelfComplete(bool v) { mLoadAllAfterSelfComplete = v; }
  bool isDone() const { return mIsDone; }
  bool resultError() const { return mLoadResult != AssetResult::Result_Succeed; }
  AssetResult loadResult() const { return mLoadResult; }
  std::shared_ptr<host::AssetBundle> assetBundle();
  int WWWLoaderRefCount() const { return mRefCount; }
  void SetWWWLoaderRefCount(int count);
  // Rises by one with each rental; listeners and late results carry the one they were made in.
  uint32_t generation() const { return generation_; }

  // Listener lists (multicast, called in the order added).
  void AddLoadCompleteCallBack(LoadCompleteCallBackUpLayer cb);
  void AddResourceNotFoundCallBack(ResourceNotFoundCallBackUpLayer cb);
  void AddBatchCallBack(LoadCompleteCallBackBatchLayer cb);

  // Loading, driven by the batch manager.
  void LoadResThroughWWW();
  void StartLoadRes();
  void LoadFromFile();
  void downloadDelegate(bool success);
  void SetLoadResult(AssetResult result);
  void WWWLoaderCallbacks();
  void WWWLoaderUpLayerCB();
  void Reset();

  // Asset access on the loaded bundle; none without a bundle.
  std::shared_ptr<host::Object> Load(const std::string& name);
  std::shared_ptr<host::Object> Load(const std::string& name, host::AssetKind type);
  std::shared_ptr<host::SceneObject> LoadByInstantiate(const std::string& name);
  const std::vector<std::shared_ptr<host::Object>>& LoadAll();
  std::shared_ptr<host::AssetBundleRequest> LoadAllAsync();
  std::shared_ptr<host::SceneObject> Instantiate();
  void UnLoad(bool unloadAllLoadedObjects);
  void ClearWithoutUnLoadBundle();
  bool loaded() const { return mLoaded; }
  bool unLoaded() const { return mUnLoaded; }

  // The pool key.
  int GetHashCode() const { return GetInstanceID(); }

  static inline bool debugLoading = false;

 private:
  host::Routine YieldletLoadAssetBundleAsync(uint32_t generation);
  void DropRequest();
  void EndDownloading();
  void Fail();

  std::vector<LoadCompleteCallBackUpLayer> mLoadCompleteCallBackUpLayer;
  std::vector<ResourceNotFoundCallBackUpLayer> mResourceNotFoundCallBack;
  std::vector<LoadCompleteCallBackBatchLayer> mCurrLoadCompleteBatchCallBack;
  std::shared_ptr<host::AssetBundleCreateRequest> mBundleRequest;
  std::shared_ptr<host::AssetBundle> mAssetBundle;
  AssetType mAssetType = AssetType::AssetType_AssetBundle;
  AssetPRI mPRIType = AssetPRI::DownloadPRI_Common;
  AssetResult mLoadResult = AssetResult::Result_Succeed;
  std::vector<std::shared_ptr<host::Object>> mLoadObjects;
  std::vector<std::any> mParams;
  std::string mAssetUrl;
  int mRefCount = 0;
  bool mLoaded = false;
  bool mIsDone = false;
  bool mUnLoaded = false;
  bool mLoadAllAfterSelfComplete = false;
  uint32_t generation_ = 0;
  bool downloading_ = false;  // counted in the manager's downloading count
};

}  // namespace orv
