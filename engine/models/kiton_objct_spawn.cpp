/*
 * Loads one named asset through a loader batch and hands the instantiated object to the base
 * spawn. CreateWithConfig tries the dummy first and checks the description before LoadAsset queues
 * the batch; AssetLoadingComplete then receives the result and marks the template factory ready or
 * empty.
 */
#include "engine/models/kiton_objct_spawn.h"

#include "engine/foundation/common_proxy.h"
#include "engine/log/q_log.h"
#include "engine/resources/batch_manager.h"

namespace orv {

KitonObjctSpawn::KitonObjctSpawn(int id, int sceneKey, EntityType entityType, bool useDummy,
                                 bool rapidCreate)
    : ObjectSpawn(id, sceneKey, entityType, useDummy, rapidCreate) {
  // Virtual calls made while the base is constructed do not reach this class, so its own Reset is
  // run here, before construction is finished.
  KitonObjctSpawn::Reset();
  FinishConstruction(rapidCreate);
}

void KitonObjctSpawn::Reset() {
  ObjectSpawn::Reset();
  mKitonName.clear();
}

void KitonObjctSpawn::CreateWithConfig(const VisualPropertyInfo& description) {
  SetTemplateKey(mTemplateKey);
  if (TryUseDummyRes(description)) return;
  if (!description.CheckIsValidKiton()) {
    QLog::LogWarning("Create kiton object Spawn failed:invalid VisualPropertyInfo");
    return;
  }
  LoadAsset(description.kitonName());
}

void KitonObjctSpawn::LoadAsset(const std::string& name) {
  mKitonName = name;
  BatchManager* batches = BatchManager::instance();
  if (!batches) return;
  // The callback holds a strong reference, so the spawn stays alive for as long as the batch keeps
  // the callback.
  auto self = std::static_pointer_cast<KitonObjctSpawn>(shared_from_this());
  auto batch = batches->CreateBatchLoader(
      [self](const BatchPtr& b) { self->AssetLoadingComplete(b); }, NotFoundHandler(), false);
  batch->SetBatchName("ItemKitonObjectSpawn");
  batches->AddDependentLoaderToBatch(batch, CommonProxy::GetAssetPath(name), nullptr,
                                     AssetPRI::DownloadPRI_Common);
  // Inserted last, when the batch already has its loader.
  batch->CmpInsertElementToBatch();
}

void KitonObjctSpawn::AssetLoadingComplete(const BatchPtr& batch) {
  if (CheckAlreadyDestroyed(batch)) return;
  if (!WWWLoaderBatch::CheckBatchValid(batch)) {
    // Left loading, the factory would never serve the other models of the key.
    if (mTemplateFactory) mTemplateFactory->SetFactoryStatus(FactoryStatus::EMPTY);
    return;
  }
  const auto& queue = batch->dependentLoaderQueue();
  // An empty queue gives a null copy, and the steps below still run with it.
  std::shared_ptr<host::SceneObject> copy = queue.empty() ? nullptr : queue.front()->Instantiate();
  SetFinishedLoadAsset(true);
  KeepBuiltObject(copy);
  SetTemplateFactoryReady();
  batch->SetBatchRefCount(batch->BatchRefCount() - 1);
}

}  // namespace orv
