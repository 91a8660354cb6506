/*
 * Loads sound and video bundles through the batch manager and holds on to the batches that brought
 * them. A request travels as a batch parameter and comes back with the batch at completion, where
 * CompletedMediaLoader yields the loader. MediaBatchCache then keeps one batch per name until that
 * name is released.
 */
#include "engine/platform/media_bundle.h"

#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/resources/batch_manager.h"

namespace orv {

std::string MediaShortName(std::string_view requested) {
  const auto slash = requested.rfind('/');
  return std::string(slash == std::string_view::npos ? requested : requested.substr(slash + 1));
}

bool RequestMediaBundle(std::string_view folder, const std::string& name,
                        WWWLoaderBatch::BatchComplete done, std::any request) {
  BatchManager* batches = BatchManager::instance();
  if (!batches) return false;
  auto batch = batches->CreateBatchLoader(std::move(done), nullptr, false);
  const std::string path = Util::GetAssetPath(std::string(folder) + "/" + name + ".assetpk");
  if (!batches->AddDependentLoaderToBatch(batch, path, nullptr, AssetPRI::DownloadPRI_Layout,
                                          false)) {
    QLog::LogError("media bundle {0} cannot be loaded", path);
    // The batch already exists although its loader failed, so it is emptied and given back here.
    WWWLoaderBatch::ClearBatch(batch);
    batches->TryReleaseBatchImmediate(batch, false);
    return false;
  }
  // Filled before the batch is queued, so that the callback finds the request in first place.
  batch->batchParams().clear();
  batch->batchParams().push_back(std::move(request));
  batch->CmpInsertElementToBatch();
  return true;
}

std::shared_ptr<WWWLoader> CompletedMediaLoader(const std::shared_ptr<WWWLoaderBatch>& batch) {
  if (!batch) return nullptr;
  batch->SetBatchRefCount(1);
  if (!WWWLoaderBatch::CheckBatchValid(batch) || batch->totalDependentAssetNumInQueue() > 1)
    return nullptr;
  return batch->dependentLoaderQueue().front();
}

bool MediaBatchCache::Keep(const std::string& name, const std::shared_ptr<WWWLoaderBatch>& batch) {
  // try_emplace leaves an existing entry alone, so a new name or the same batch again gives true,
  // and a different batch is let go.
  auto [it, added] = batches_.try_emplace(name, batch);
  if (it->second == batch) return true;
  LetGo(batch);
  return false;
}

void MediaBatchCache::LetGo(const std::shared_ptr<WWWLoaderBatch>& batch) {
  WWWLoaderBatch::ClearBatch(batch);
  if (BatchManager* batches = BatchManager::instance())
    batches->TryReleaseBatchImmediate(batch, false);
}

void MediaBatchCache::Release(const std::string& name) {
  auto it = batches_.find(name);
  if (it == batches_.end()) return;
  auto batch = std::move(it->second);
  // ReleaseAll passes the map's own key as `name`, so `name` must not be read after this erase.
  batches_.erase(it);
  WWWLoaderBatch::ClearBatch(batch);
  if (BatchManager* batches = BatchManager::instance())
    batches->TryReleaseBatchImmediate(batch, true);
}

void MediaBatchCache::ReleaseAll() {
  while (!batches_.empty()) Release(batches_.begin()->first);
}

}  // namespace orv
