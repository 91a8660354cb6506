#pragma once
// WWWLoaderBatch: the bundles one user needs, completed together. The user creates it through the
// batch manager, adds bundle paths, marks it populated (CmpInsertElementToBatch) and gets one
// completion callback when every loader has finished; it then checks CheckBatchValid, uses the
// loaders, drops its reference (BatchRefCount) and releases the batch.
//
// Pooled by BatchManager; every rental has a generation, and the listeners a batch leaves on its
// loaders carry it, so a recycled batch never hears of an earlier rental's loaders.
//
// Ownership: the manager's pool owns batches; users hold counted references. Main thread only.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/www_loader.h"

namespace orv {

class WWWLoaderBatch : public std::enable_shared_from_this<WWWLoaderBatch> {
 public:
  using BatchComplete = std::function<void(const std::shared_ptr<WWWLoaderBatch>&)>;
  using BatchNotFoundCallBack =
      std::function<void(const std::shared_ptr<WWWLoaderBatch>&, const std::string& url)>;

  std::vector<std::any>& batchParams() { return mBatchParams; }
  const std::vector<std::shared_ptr<WWWLoader>>& dependentLoaderQueue() const {
    return mDependentLoaderQueue;
  }
  int BatchRefCount() const { return mBatchRefCount; }
  void SetBatchRefCount(int count) { mBatchRefCount = count; }
  int totalDependentAssetNumInQueue() const {
    return static_cast<int>(mDependentLoaderQueue.size());
  }
  bool isErrorLoaderExist() const;

  void SetBatchName(const std::string& name) { mBatchName = name; }
  const std::string& GetBatchName() const { return mBatchName; }
  void SetImmediateCallBack(bool immediate) { mImmediateCallBack = immediate; }
  bool immediateCallBack() const { return mImmediateCallBack; }
  int batchID() const { return miBatchID; }

  void CmpInsertElementToBatch();
  void AfterEachLoaderCmpInvokeBatchCB();
  const std::shared_ptr<WWWLoader>& AddExistUncmpLoader(const std::shared_ptr<WWWLoader>& loader,
                                                        WWWLoader::LoadCompleteCallBackUpLayer cb);
  const std::shared_ptr<WWWLoader>& AddExistCmpLoader(const std::shared_ptr<WWWLoader>& loader,
                                                      WWWLoader::LoadCompleteCallBackUpLayer cb);
  const std::shared_ptr<WWWLoader>& AddLoaderToDependQueue(
      const std::shared_ptr<WWWLoader>& loader);
  // The listeners this batch leaves on a loader (they check the rental they were made in).
  WWWLoader::LoadCompleteCallBackBatchLayer MakeLoaderListener();
  WWWLoader::ResourceNotFoundCallBackUpLayer MakeNotFoundListener();

  std::shared_ptr<WWWLoader> FindDependentLoaderInQueue(const std::string& url) const;
  bool IsBatchQueueCompleted() const;
  bool DetectIsBatchLoadCompleted() const;
  void HandleBatchCompleteCallBack();
  void BatchNotFoundHandle(const std::string& url);

  static bool CheckBatchValid(const std::shared_ptr<WWWLoaderBatch>& batch);
  static void ClearBatch(const std::shared_ptr<WWWLoaderBatch>& batch);

  int GetHashCode() const;
  void Reset();

  uint32_t generation() const { return generation_; }
  bool inPool() const { return in_pool_; }
  bool flagInsertElementToBatchEnd() const { return mFlagInsertElementToBatchEnd; }
  bool flagBatchEventHasCalled() const { return mFlagBatchEventHasCalled; }

 private:
  friend class BatchManager;

  BatchComplete mBatchCompleteEvent;
  BatchNotFoundCallBack mBatchNotFoundEvent;
  int miBatchID = -1;
  std::string mBatchName;
  int mBatchRefCount = 0;
  bool mFlagInsertElementToBatchEnd = false;
  bool mFlagBatchEventHasCalled = false;
  std::vector<std::any> mBatchParams;
  std::vector<std::shared_ptr<WWWLoader>> mDependentLoaderQueue;
  bool mImmediateCallBack = false;
  mutable int myHashIndex = -1;
  static inline int hashIndex = 0;

  uint32_t generation_ = 0;
  bool in_pool_ = false;
};

}  // namespace orv
