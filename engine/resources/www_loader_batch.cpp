/*
 * Groups loaders so that their user hears once when the whole set is done. Loaders are added
 * first, then CmpInsertElementToBatch closes the set; completion is tested there and again when a
 * loader finishes, and the completion callback runs at once or through the manager's queue. Done
 * includes failed, so CheckBatchValid tells a usable batch from a broken one. Loaders may be
 * shared between batches, so each batch adds to the loader's reference count.
 */
#include "engine/resources/www_loader_batch.h"

#include <climits>

#include "engine/log/q_log.h"
#include "engine/resources/batch_manager.h"

namespace orv {

bool WWWLoaderBatch::isErrorLoaderExist() const {
  for (const auto& l : mDependentLoaderQueue)
    if (l->resultError()) return true;
  return false;
}

void WWWLoaderBatch::CmpInsertElementToBatch() {
  // Until this is set the batch cannot complete, even if the loaders added so far are done. The
  // check that follows covers a set that was finished before it was closed, and an empty one.
  mFlagInsertElementToBatchEnd = true;
  AfterEachLoaderCmpInvokeBatchCB();
}

void WWWLoaderBatch::AfterEachLoaderCmpInvokeBatchCB() {
  if (in_pool_ || !IsBatchQueueCompleted()) return;
  BatchManager* mgr = BatchManager::instance();
  if (!mgr) return;
  if (mImmediateCallBack && mgr->CanBatchCallBack()) {
    HandleBatchCompleteCallBack();
  } else {
    mgr->AddToCallbackQueue(shared_from_this());
  }
}

WWWLoader::LoadCompleteCallBackBatchLayer WWWLoaderBatch::MakeLoaderListener() {
  // Weak, so a loader that keeps this listener does not keep the batch alive; a batch whose
  // generation has moved on is left alone.
  std::weak_ptr<WWWLoaderBatch> self = weak_from_this();
  const uint32_t gen = generation_;
  return [self, gen] {
    auto b = self.lock();
    if (b && b->generation_ == gen && !b->in_pool_) b->AfterEachLoaderCmpInvokeBatchCB();
  };
}

WWWLoader::ResourceNotFoundCallBackUpLayer WWWLoaderBatch::MakeNotFoundListener() {
  std::weak_ptr<WWWLoaderBatch> self = weak_from_this();
  const uint32_t gen = generation_;
  return [self, gen](const std::string& url) {
    auto b = self.lock();
    if (b && b->generation_ == gen && !b->in_pool_) b->BatchNotFoundHandle(url);
  };
}

const std::shared_ptr<WWWLoader>& WWWLoaderBatch::AddExistUncmpLoader(
    const std::shared_ptr<WWWLoader>& loader, WWWLoader::LoadCompleteCallBackUpLayer cb) {
  loader->SetWWWLoaderRefCount(loader->WWWLoaderRefCount() + 1);
  loader->AddLoadCompleteCallBack(std::move(cb));
  loader->AddResourceNotFoundCallBack(MakeNotFoundListener());
  loader->AddBatchCallBack(MakeLoaderListener());
  return AddLoaderToDependQueue(loader);
}

const std::shared_ptr<WWWLoader>& WWWLoaderBatch::AddExistCmpLoader(
    const std::shared_ptr<WWWLoader>& loader, WWWLoader::LoadCompleteCallBackUpLayer cb) {
  loader->SetWWWLoaderRefCount(loader->WWWLoaderRefCount() + 1);
  mDependentLoaderQueue.push_back(loader);
  // A finished loader will not call its listeners for this load again, so the callback runs here
  // instead of being registered.
  if (cb) cb(loader);
  AfterEachLoaderCmpInvokeBatchCB();
  return loader;
}

const std::shared_ptr<WWWLoader>& WWWLoaderBatch::AddLoaderToDependQueue(
    const std::shared_ptr<WWWLoader>& loader) {
  mDependentLoaderQueue.push_back(loader);
  return loader;
}

std::shared_ptr<WWWLoader> WWWLoaderBatch::FindDependentLoaderInQueue(
    const std::string& url) const {
  for (const auto& l : mDependentLoaderQueue)
    if (l->url() == url) return l;
  return nullptr;
}

bool WWWLoaderBatch::IsBatchQueueCompleted() const {
  // With three loaders, two loaded and one failed, a closed batch is completed here while
  // DetectIsBatchLoadCompleted says false.
  if (!mFlagInsertElementToBatchEnd) return false;
  for (const auto& l : mDependentLoaderQueue)
    if (!l->isDone()) return false;
  return true;
}

bool WWWLoaderBatch::DetectIsBatchLoadCompleted() const {
  return IsBatchQueueCompleted() && !isErrorLoaderExist();
}

void WWWLoaderBatch::HandleBatchCompleteCallBack() {
  auto self = shared_from_this();
  if (BatchManager* mgr = BatchManager::instance()) mgr->RemoveToDownloadedBatchList(self);
  if (!mBatchCompleteEvent || mFlagBatchEventHasCalled) return;
  mFlagBatchEventHasCalled = true;
  // A copy: the callback may release this batch, which drops the stored one.
  BatchComplete cb = mBatchCompleteEvent;
  cb(self);
}

void WWWLoaderBatch::BatchNotFoundHandle(const std::string& url) {
  if (!mBatchNotFoundEvent) return;
  // Moved out before the call, so one registration fires at most once: if two resources need a
  // download, only the first url is reported.
  BatchNotFoundCallBack cb = std::move(mBatchNotFoundEvent);
  mBatchNotFoundEvent = nullptr;
  cb(shared_from_this(), url);
}

bool WWWLoaderBatch::CheckBatchValid(const std::shared_ptr<WWWLoaderBatch>& batch) {
  if (!batch) {
    QLog::LogWarning("Batch Invalid:Batch is Null");
    return false;
  }
  if (!batch->mDependentLoaderQueue.empty() && batch->DetectIsBatchLoadCompleted()) return true;
  // More than a query: an invalid batch loses one reference here, so a count of 1 becomes 0. An
  // empty batch counts as invalid although it can complete.
  batch->mBatchRefCount -= 1;
  QLog::LogWarning("Batch Invalid:Batch name = {0}", batch->mBatchName);
  return false;
}

void WWWLoaderBatch::ClearBatch(const std::shared_ptr<WWWLoaderBatch>& batch) {
  if (!batch) return;
  batch->mBatchRefCount = 0;
  batch->mBatchCompleteEvent = nullptr;
  if (BatchManager* mgr = BatchManager::instance()) mgr->RemoveToDownloadedBatchList(batch);
}

int WWWLoaderBatch::GetHashCode() const {
  // Numbered on first use, with -1 meaning not yet numbered; after INT_MAX the numbers start again
  // at 0. Reset leaves the number, so a reused batch keeps it.
  if (myHashIndex == -1) {
    hashIndex = hashIndex == INT_MAX ? 0 : hashIndex + 1;
    myHashIndex = hashIndex;
  }
  return myHashIndex;
}

void WWWLoaderBatch::Reset() {
  miBatchID = -1;
  mBatchRefCount = 0;
  mBatchName.clear();
  mBatchParams.clear();
  // Drops the pointers only; the counted references taken when the loaders were added are not
  // lowered here.
  mDependentLoaderQueue.clear();
  mFlagInsertElementToBatchEnd = false;
  mFlagBatchEventHasCalled = false;
  mImmediateCallBack = false;
  mBatchCompleteEvent = nullptr;
  mBatchNotFoundEvent = nullptr;
}

}  // namespace orv
