#pragma once
// BatchManager: owns every bundle loader and batch and their pools. One loader per lower-cased
// bundle path, shared by the batches that ask for it; at most CommonConst::MaxConcurrentWWWCnt
// loads at once (a loader whose download runs does not count), the rest wait and start by
// priority; completion callbacks run at once for immediate batches when allowed, otherwise one
// per late step; the late step recycles one unreferenced batch per list and releases at most 2
// unreferenced loaders (all of them while a scene loads).
//
// A component on the "BatchManager" scene object (kept across scene loads), made on first use of
// instance(); instance() answers none once the component has been destroyed. Its late step is
// OnLateUpdate, called by the driver once per frame; pause and destroy come from the component.
//
// Entries of the callback queue and the release routine carry the batch's rental generation, so
// a batch given back is never delivered or released for its earlier rental; a loader (rented
// again after its give-back) released while waiting, downloading or loading leaves the wait and
// loading lists at once, and its late results are dropped by its own generation.
//
// Loaders and batches live in the foundation pools: a loader given back is rented again, a batch
// given back stays idle until the pool shrinks.
//
// Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/foundation/mote_behaviour_pool.h"
#include "engine/foundation/object_pool.h"
#include "engine/resources/asset_pri.h"
#include "engine/resources/www_loader.h"
#include "engine/resources/www_loader_batch.h"
#include "host/scene/component.h"

namespace orv {

class BatchManager : public host::Component {
 public:
  BatchManager() = default;

  // None after the manager has been destroyed.
  static BatchManager* instance();
  // A fresh engine: destroys the manager and forgets the destroyed state, so the next instance()
  // makes a new one. Listed in the InstanceRegistry when the manager is made.
  static void Reset();
  // Set by the scene driver: true while a scene is loading (all unreferenced loaders go at once).
  static inline std::function<bool()> IsLoadingSceneFun;

  std::shared_ptr<WWWLoaderBatch> CreateBatchLoader(WWWLoaderBatch::BatchComplete onComplete,
                                                    WWWLoaderBatch::BatchNotFoundCallBack notFound,
                                                    bool immediateCallBack);
  std::shared_ptr<WWWLoader> AddDependentLoaderToBatch(
      const std::shared_ptr<WWWLoaderBatch>& batch, const std::string& url,
      WWWLoader::LoadCompleteCallBackUpLayer loaderCallback,
      AssetPRI pri = AssetPRI::DownloadPRI_Common, bool loadAllAfterSelfComplete = false);
  std::shared_ptr<WWWLoader> LoadResources(const std::shared_ptr<WWWLoaderBatch>& batch,
                                           const std::string& lowerUrl,
                                           WWWLoader::LoadCompleteCallBackUpLayer loaderCallback,
                                           AssetPRI pri, bool loadAllAfterSelfComplete);

  std::shared_ptr<WWWLoader> CreateLoader();
  void DestoryLoader(const std::shared_ptr<WWWLoader>& loader);
  std::shared_ptr<WWWLoaderBatch> CreateLoaderBatch();
  void DestroyLoaderBatch(const std::shared_ptr<WWWLoaderBatch>& batch);

  void OnOneWWWLoaderComplete(const std::shared_ptr<WWWLoader>& loader);

  int wwwDownloadingAssetCnt() const { return _wwwDownloadingAssetCnt; }
  void SetwwwDownloadingAssetCnt(int count) {
    if (count >= 0) _wwwDownloadingAssetCnt = count;
  }
  bool CanBatchCallBack();

  void AddToCallbackQueue(const std::shared_ptr<WWWLoaderBatch>& batch);
  void RemoveToDownloadedBatchList(const std::shared_ptr<WWWLoaderBatch>& batch);

  void ImmediateReleaseBatch(const std::shared_ptr<WWWLoaderBatch>& batch);
  void TryReleaseBatchImmediate(const std::shared_ptr<WWWLoaderBatch>& batch, bool immediate);
  host::Routine UnLoadLoader(std::shared_ptr<WWWLoaderBatch> batch, uint32_t generation);

  void OnLateUpdate();

  // Component callbacks.
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void Destroy();

  // Inspection (tests, diagnostics).
  std::shared_ptr<WWWLoader> FindLoader(const std::string& url) const;
  bool IsWaiting(const std::shared_ptr<WWWLoader>& loader) const;
  bool IsLoading(const std::shared_ptr<WWWLoader>& loader) const;
  int loadingCount() const { return static_cast<int>(mWWWAssetLoaderQueueLoadingList.size()); }
  int waitingCount() const { return static_cast<int>(mWWWAssetLoaderQueueWaitList.size()); }
  int loaderCount() const { return static_cast<int>(mWWWAssetLoaderQueueTotalDict.size()); }
  int pendingBatchCount() const { return static_cast<int>(mBatchLoaderQueue.size()); }
  int completedBatchCount() const { return static_cast<int>(mDownloadedBatchs.size()); }
  int callbackQueueCount() const { return static_cast<int>(mWaitCallBackBatchQueue.size()); }
  int idleLoaderCount() const { return loader_pool_.IdleObjCount(); }
  int idleBatchCount() const { return batch_pool_.IdleObjCount(); }

  static constexpr int kLoaderPoolMin = 20;
  static constexpr int kLoaderPoolShrink = 40;
  static constexpr int kBatchPoolMin = 5;
  static constexpr int kBatchPoolShrink = 10;
  static constexpr int kLoaderReleasePerFrame = 2;

 private:
  struct QueuedBatch {
    std::shared_ptr<WWWLoaderBatch> batch;
    uint32_t generation;
  };
  void InitPools();
  int LoadingSlots() const;
  // Takes a loader out of the map, the wait and loading lists, unloads it and gives it back.
  void ReleaseLoader(const std::shared_ptr<WWWLoader>& loader, bool startNext);
  void StartNextWaiting();
  void RecycleFirstUnreferenced(std::vector<std::shared_ptr<WWWLoaderBatch>>& list);
  static void EraseBatch(std::vector<std::shared_ptr<WWWLoaderBatch>>& list,
                         const WWWLoaderBatch* batch);

  static inline std::shared_ptr<BatchManager> _Instance;
  static inline bool isDestory = false;

  int mBatchTotalId = 0;
  std::vector<std::shared_ptr<WWWLoaderBatch>> mBatchLoaderQueue;
  std::vector<std::shared_ptr<WWWLoaderBatch>> mDownloadedBatchs;
  std::deque<QueuedBatch> mWaitCallBackBatchQueue;
  std::unordered_map<std::string, std::shared_ptr<WWWLoader>> mWWWAssetLoaderQueueTotalDict;
  std::vector<std::shared_ptr<WWWLoader>> mWWWAssetLoaderQueueWaitList;
  std::vector<std::shared_ptr<WWWLoader>> mWWWAssetLoaderQueueLoadingList;
  std::vector<std::string> mTmpList;
  bool mCanBatchCallBack = true;
  bool mPaused = false;
  int mResumeFrameCount = 0;
  int _wwwDownloadingAssetCnt = 0;

  // The loaders, each on an object "Asset" under the manager's; the batches (a batch given back
  // stays idle and is never handed out again).
  MoteBehaviourPool<WWWLoader> loader_pool_;
  ObjectPool<WWWLoaderBatch> batch_pool_;
};

}  // namespace orv
