/*
 * Shares bundle loaders between batches, limits how many load at once and recycles both kinds of
 * object through pools. A request starts with CreateBatchLoader and AddDependentLoaderToBatch,
 * which reuses the live loader of a URL or has LoadResources make one that starts at once or waits
 * for a slot. Batches and loaders carry separate reference counts: a batch that is let go lowers
 * the count of its loaders, and a loader goes once its own count reaches zero. OnLateUpdate does
 * this cleanup and then runs queued completion callbacks. Batch objects are reused, so deferred
 * work remembers a generation number and compares it before acting.
 */
#include "engine/resources/batch_manager.h"

#include <algorithm>
#include <cctype>

#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/instance_registry.h"
#include "engine/foundation/string_util.h"
#include "engine/log/q_log.h"
#include "host/loop/time.h"
#include "host/scene/scene_object.h"

namespace orv {
// Creates the manager on first use, on a scene object that survives scene changes. After Destroy
// it returns null until Reset is called, so callers must check the result.
BatchManager* BatchManager::instance() {
  if (isDestory) return nullptr;
  if (!_Instance) {
    auto obj = host::SceneObject::Create("BatchManager");
    host::Object::DontDestroyOnLoad(obj);
    _Instance = obj->AddComponent<BatchManager>();
    InstanceRegistry::Register(&Reset);
    _Instance->InitPools();
  }
  return _Instance.get();
}

void BatchManager::Reset() {
  if (_Instance && !_Instance->destroyed()) {
    host::Object::DestroyImmediate(_Instance->gameObject());
  }
  _Instance.reset();
  // Cleared last because destroying the object above can run Destroy, which sets the flag; the
  // next instance() call can then build a new manager.
  isDestory = false;
}

void BatchManager::InitPools() {
  loader_pool_.Initialize(kLoaderPoolMin, kLoaderPoolShrink, gameObject(), "Asset");
  batch_pool_.Initialize(kBatchPoolMin, kBatchPoolShrink);
}

std::shared_ptr<WWWLoader> BatchManager::CreateLoader() { return loader_pool_.RentObject(); }

void BatchManager::DestoryLoader(const std::shared_ptr<WWWLoader>& loader) {
  // The idle check keeps a loader from being given back to the pool twice.
  if (!loader || loader_pool_.CheckIdleObjectState(loader->GetHashCode())) return;
  // Reset first: it ends the running routine and detaches pending downloads and requests.
  loader->Reset();
  loader_pool_.GiveBackObject(loader->GetHashCode());
}

std::shared_ptr<WWWLoaderBatch> BatchManager::CreateLoaderBatch() {
  std::shared_ptr<WWWLoaderBatch> batch = batch_pool_.RentObject();
  if (!batch) return nullptr;
  batch->in_pool_ = false;
  // The generation rises on rent and on return. Work queued at generation 5 sees 6 after the
  // return and 7 after the next rent, so it can tell that the batch is no longer the one it knew.
  ++batch->generation_;
  return batch;
}

void BatchManager::DestroyLoaderBatch(const std::shared_ptr<WWWLoaderBatch>& batch) {
  if (!batch || batch->in_pool_) return;
  batch->Reset();
  batch->in_pool_ = true;
  ++batch->generation_;
  batch_pool_.GiveBackObject(batch->GetHashCode());
}

std::shared_ptr<WWWLoaderBatch> BatchManager::CreateBatchLoader(
    WWWLoaderBatch::BatchComplete onComplete, WWWLoaderBatch::BatchNotFoundCallBack notFound,
    bool immediateCallBack) {
  auto batch = CreateLoaderBatch();
  batch->miBatchID = mBatchTotalId++;
  batch->mBatchCompleteEvent = std::move(onComplete);
  batch->mBatchNotFoundEvent = std::move(notFound);
  batch->mImmediateCallBack = immediateCallBack;
  // The batch starts with one reference, which its completion callback is expected to drop; until
  // then the cleanup leaves the batch alone.
  batch->mBatchRefCount = 1;
  mBatchLoaderQueue.push_back(batch);
  return batch;
}

std::shared_ptr<WWWLoader> BatchManager::AddDependentLoaderToBatch(
    const std::shared_ptr<WWWLoaderBatch>& batch, const std::string& url,
    WWWLoader::LoadCompleteCallBackUpLayer loaderCallback, AssetPRI pri,
    bool loadAllAfterSelfComplete) {
  if (!batch || batch->in_pool_ || url.empty()) return nullptr;
  // The lower-cased URL is the sharing key, so requests that differ only in letter case get the
  // same loader.
  const std::string lower = StringUtil::ToLower(url);
  auto it = mWWWAssetLoaderQueueTotalDict.find(lower);
  // An entry whose loader has been destroyed is ignored and overwritten by LoadResources. A reused
  // loader keeps its own priority and load-all flag; the values passed here apply only to a new
  // one.
  if (it != mWWWAssetLoaderQueueTotalDict.end() && host::Alive(it->second)) {
    auto loader = it->second;
    if (loader->isDone()) return batch->AddExistCmpLoader(loader, std::move(loaderCallback));
    return batch->AddExistUncmpLoader(loader, std::move(loaderCallback));
  }
  return LoadResources(batch, lower, std::move(loaderCallback), pri, loadAllAfterSelfComplete);
}

int BatchManager::LoadingSlots() const {
  // Loaders counted as downloading do not take up a slot: 7 in the loading list with 3 downloading
  // leaves 4 to compare with the limit.
  const int loading =
      static_cast<int>(mWWWAssetLoaderQueueLoadingList.size()) - _wwwDownloadingAssetCnt;
  if (loading < 0) QLog::LogError("wwwAssetLoadingCnt is less than zero !!!");
  return loading;
}

std::shared_ptr<WWWLoader> BatchManager::LoadResources(
    const std::shared_ptr<WWWLoaderBatch>& batch, const std::string& lowerUrl,
    WWWLoader::LoadCompleteCallBackUpLayer loaderCallback, AssetPRI pri,
    bool loadAllAfterSelfComplete) {
  auto loader = CreateLoader();
  loader->Reset();
  loader->gameObject()->SetName(lowerUrl);
  loader->SetAssetPRIType(pri);
  loader->SetAssetType(AssetType::AssetType_AssetBundle);
  loader->SetUrl(lowerUrl);
  loader->SetLoadAllAfterSelfComplete(loadAllAfterSelfComplete);
  loader->AddLoadCompleteCallBack(std::move(loaderCallback));
  loader->AddResourceNotFoundCallBack(batch->MakeNotFoundListener());
  loader->AddBatchCallBack(batch->MakeLoaderListener());
  // This one reference stands for the batch that asked for the loader; the release paths take it
  // back.
  loader->SetWWWLoaderRefCount(1);
  // In the map and the batch before the load starts: a synchronous load completes inside.
  mWWWAssetLoaderQueueTotalDict[lowerUrl] = loader;
  batch->AddLoaderToDependQueue(loader);
  if (LoadingSlots() < CommonConst::MaxConcurrentWWWCnt) {
    // Listed before the load starts, so that a load finishing inside the call can already be
    // removed by OnOneWWWLoaderComplete.
    mWWWAssetLoaderQueueLoadingList.push_back(loader);
    loader->LoadResThroughWWW();
  } else {
    mWWWAssetLoaderQueueWaitList.push_back(loader);
  }
  return loader;
}

void BatchManager::OnOneWWWLoaderComplete(const std::shared_ptr<WWWLoader>& loader) {
  // The finished loader must leave the list first, or its slot would still count as taken when the
  // next one is chosen.
  std::erase(mWWWAssetLoaderQueueLoadingList, loader);
  StartNextWaiting();
}

void BatchManager::StartNextWaiting() {
  auto best = mWWWAssetLoaderQueueWaitList.end();
  for (auto it = mWWWAssetLoaderQueueWaitList.begin(); it != mWWWAssetLoaderQueueWaitList.end();
       ++it) {
    const auto p = static_cast<int>((*it)->assetPRIType());
    if (p >= static_cast<int>(AssetPRI::DownloadPRI_Max)) continue;
    // The strict comparison keeps the earliest of equals: with priorities 4, 1, 1 waiting, the
    // first 1 is started.
    if (best == mWWWAssetLoaderQueueWaitList.end() || p < static_cast<int>((*best)->assetPRIType()))
      best = it;
  }
  const int loading = LoadingSlots();
  if (best == mWWWAssetLoaderQueueWaitList.end() || loading >= CommonConst::MaxConcurrentWWWCnt)
    return;
  // Copied out because the erase below invalidates the iterator.
  auto next = *best;
  if (std::find(mWWWAssetLoaderQueueLoadingList.begin(), mWWWAssetLoaderQueueLoadingList.end(),
                next) != mWWWAssetLoaderQueueLoadingList.end())
    return;
  mWWWAssetLoaderQueueWaitList.erase(best);
  mWWWAssetLoaderQueueLoadingList.push_back(next);
  next->LoadResThroughWWW();
}

bool BatchManager::CanBatchCallBack() {
  if (mCanBatchCallBack) return true;
  // Callbacks open again once the frame counter has moved two frames past the resume: after a
  // resume at frame 100 that is frame 102. The result is then kept until the next pause.
  if (!mPaused && host::Time::frameCount() - mResumeFrameCount >= 2) {
    mCanBatchCallBack = true;
    return true;
  }
  return false;
}

void BatchManager::AddToCallbackQueue(const std::shared_ptr<WWWLoaderBatch>& batch) {
  if (!batch) return;
  // A batch is queued once per generation; an old entry of the same recycled object does not block
  // a new one.
  for (const auto& q : mWaitCallBackBatchQueue)
    if (q.batch == batch && q.generation == batch->generation_) return;
  mWaitCallBackBatchQueue.push_back({batch, batch->generation_});
}

void BatchManager::EraseBatch(std::vector<std::shared_ptr<WWWLoaderBatch>>& list,
                              const WWWLoaderBatch* batch) {
  std::erase_if(list, [batch](const auto& b) { return b.get() == batch; });
}

// Moves a batch from the pending list to the downloaded list, matching by batch ID. A batch
// already back in the pool is only removed, and one already listed is not added again.
void BatchManager::RemoveToDownloadedBatchList(const std::shared_ptr<WWWLoaderBatch>& batch) {
  if (!batch) return;
  // Walking backwards keeps the remaining indices right after an erase.
  for (size_t i = mBatchLoaderQueue.size(); i-- > 0;) {
    if (mBatchLoaderQueue[i]->miBatchID == batch->miBatchID) {
      mBatchLoaderQueue.erase(mBatchLoaderQueue.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  if (batch->in_pool_) return;
  for (const auto& b : mDownloadedBatchs)
    if (b->miBatchID == batch->miBatchID) return;
  mDownloadedBatchs.push_back(batch);
}

void BatchManager::ReleaseLoader(const std::shared_ptr<WWWLoader>& loader, bool startNext) {
  auto it = mWWWAssetLoaderQueueTotalDict.find(loader->url());
  // The entry is erased only if it still points to this loader, because a newer loader may have
  // taken over the URL.
  if (it != mWWWAssetLoaderQueueTotalDict.end() && it->second == loader)
    mWWWAssetLoaderQueueTotalDict.erase(it);
  std::erase(mWWWAssetLoaderQueueWaitList, loader);
  const size_t before = mWWWAssetLoaderQueueLoadingList.size();
  std::erase(mWWWAssetLoaderQueueLoadingList, loader);
  const bool was_loading = mWWWAssetLoaderQueueLoadingList.size() != before;
  loader->UnLoad(false);
  DestoryLoader(loader);  // Reset gives back a running download's count
  // A waiting loader is started only if this release took one off the loading list; dropping a
  // waiting loader frees no slot.
  if (was_loading && startNext) StartNextWaiting();
}

void BatchManager::ImmediateReleaseBatch(const std::shared_ptr<WWWLoaderBatch>& batch) {
  // A batch that is still referenced is left untouched, so the caller must drop its reference
  // before asking for the release.
  if (!batch || batch->in_pool_ || batch->mBatchRefCount > 0) return;
  // A copy, so the loop does not depend on the batch's own queue while loaders are being released.
  auto loaders = batch->mDependentLoaderQueue;
  for (size_t i = loaders.size(); i-- > 0;) {
    const auto& loader = loaders[i];
    loader->SetWWWLoaderRefCount(loader->WWWLoaderRefCount() - 1);
    // The count is shared between batches: a loader at 2 drops to 1 and stays loaded for the other
    // user.
    if (loader->WWWLoaderRefCount() <= 0) ReleaseLoader(loader, true);
  }
  EraseBatch(mBatchLoaderQueue, batch.get());
  EraseBatch(mDownloadedBatchs, batch.get());
  DestroyLoaderBatch(batch);
}

// The batch is taken by value so the routine keeps it alive while suspended. If it was recycled
// before the frame ended, the generation differs and the new user's batch is not touched.
host::Routine BatchManager::UnLoadLoader(std::shared_ptr<WWWLoaderBatch> batch,
                                         uint32_t generation) {
  co_await host::EndOfFrame();
  if (batch->generation_ == generation) ImmediateReleaseBatch(batch);
}

void BatchManager::TryReleaseBatchImmediate(const std::shared_ptr<WWWLoaderBatch>& batch,
                                            bool immediate) {
  if (!batch) return;
  if (immediate) {
    ImmediateReleaseBatch(batch);
  } else {
    StartRoutine(UnLoadLoader(batch, batch->generation_));
  }
}

// Recycles at most one batch per call, which spreads the work over frames. Loaders only lose a
// reference here; those that reach zero are collected by OnLateUpdate.
void BatchManager::RecycleFirstUnreferenced(std::vector<std::shared_ptr<WWWLoaderBatch>>& list) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it)->mBatchRefCount > 0) continue;
    auto batch = *it;
    list.erase(it);
    // The loader counts must be lowered before DestroyLoaderBatch, which resets the batch that
    // owns this queue.
    const auto& loaders = batch->mDependentLoaderQueue;
    for (size_t i = loaders.size(); i-- > 0;)
      loaders[i]->SetWWWLoaderRefCount(loaders[i]->WWWLoaderRefCount() - 1);
    DestroyLoaderBatch(batch);
    return;
  }
}

void BatchManager::OnLateUpdate() {
  // Batches go before loaders, so a loader whose last reference is dropped here can be collected
  // in the same update.
  RecycleFirstUnreferenced(mDownloadedBatchs);
  RecycleFirstUnreferenced(mBatchLoaderQueue);

  if (!mWWWAssetLoaderQueueTotalDict.empty() && CanBatchCallBack()) {
    int limit = kLoaderReleasePerFrame;
    // While a scene is loading the per-frame limit is raised to the size of the map, so every
    // unreferenced loader can go at once.
    if (IsLoadingSceneFun && IsLoadingSceneFun())
      limit = static_cast<int>(mWWWAssetLoaderQueueTotalDict.size());
    mTmpList.clear();
    std::vector<std::shared_ptr<WWWLoader>> released;
    // Loaders are collected first and released afterwards, because erasing entries or starting
    // waiting loads inside this loop could change the map being iterated.
    for (const auto& [url, loader] : mWWWAssetLoaderQueueTotalDict) {
      if (static_cast<int>(mTmpList.size()) >= limit) break;
      if (loader->WWWLoaderRefCount() > 0) continue;
      mTmpList.push_back(url);
      released.push_back(loader);
    }
    for (const auto& url : mTmpList) mWWWAssetLoaderQueueTotalDict.erase(url);
    for (const auto& loader : released) ReleaseLoader(loader, true);
    if (!released.empty()) CommonProxy::UnloadUnusedAssets(1);
  }

  // Runs a limited number of callbacks per frame. Stale entries are skipped without using up the
  // allowance: with a limit of 2, one stale entry followed by two valid ones still runs both.
  for (int n = 0; n < CommonConst::BatchCallBackCntEachFrame && !mWaitCallBackBatchQueue.empty();
       ++n) {
    QueuedBatch q = std::move(mWaitCallBackBatchQueue.front());
    // Removed before the callback runs, so the callback may queue further batches.
    mWaitCallBackBatchQueue.pop_front();
    // A batch recycled since it was queued belongs to someone else now.
    if (q.batch->generation_ != q.generation || q.batch->in_pool_) {
      --n;
      continue;
    }
    q.batch->HandleBatchCompleteCallBack();
  }
}

std::shared_ptr<WWWLoader> BatchManager::FindLoader(const std::string& url) const {
  // Keys are stored in lower case, so the lookup has to fold the URL in the same way.
  auto it = mWWWAssetLoaderQueueTotalDict.find(StringUtil::ToLower(url));
  return it == mWWWAssetLoaderQueueTotalDict.end() ? nullptr : it->second;
}

bool BatchManager::IsWaiting(const std::shared_ptr<WWWLoader>& loader) const {
  return std::find(mWWWAssetLoaderQueueWaitList.begin(), mWWWAssetLoaderQueueWaitList.end(),
                   loader) != mWWWAssetLoaderQueueWaitList.end();
}

bool BatchManager::IsLoading(const std::shared_ptr<WWWLoader>& loader) const {
  return std::find(mWWWAssetLoaderQueueLoadingList.begin(), mWWWAssetLoaderQueueLoadingList.end(),
                   loader) != mWWWAssetLoaderQueueLoadingList.end();
}

void BatchManager::OnApplicationPause(bool paused) {
  QLog::Log("BatchManager OnApplicationPause: {0}", paused);
  mPaused = paused;
  if (paused) {
    // Closes the gate that holds back the loader cleanup in OnLateUpdate; CanBatchCallBack opens
    // it again after the resume.
    mCanBatchCallBack = false;
  } else {
    mResumeFrameCount = host::Time::frameCount();
  }
}

void BatchManager::OnDestroy() { Destroy(); }

void BatchManager::Destroy() {
  // The loaders in use are reset (idle ones were at their give-back); the pool then destroys every
  // loader's object, deferred: this runs while their parent, the manager's object, is destroyed.
  for (const auto& [path, loader] : mWWWAssetLoaderQueueTotalDict) {
    if (host::Alive(loader)) loader->Reset();
  }
  for (const auto* list : {&mWWWAssetLoaderQueueWaitList, &mWWWAssetLoaderQueueLoadingList}) {
    for (const auto& loader : *list) {
      if (host::Alive(loader)) loader->Reset();
    }
  }
  loader_pool_.Dispose();
  batch_pool_.Dispose();
  // Cleared only after the resets above, which find the loaders through these lists.
  mWWWAssetLoaderQueueTotalDict.clear();
  mWWWAssetLoaderQueueWaitList.clear();
  mWWWAssetLoaderQueueLoadingList.clear();
  mBatchLoaderQueue.clear();
  mDownloadedBatchs.clear();
  mWaitCallBackBatchQueue.clear();
  // From here on instance() returns null, so a late call during shutdown does not create a second
  // manager.
  isDestory = true;
  // The shared pointer is cleared only if it still refers to this object, so a different current
  // instance is kept.
  if (_Instance.get() == this) _Instance.reset();
}

}  // namespace orv
