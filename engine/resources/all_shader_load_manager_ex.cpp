/*
 * Loads shader bundles through BatchManager and hands the results on. For an independent shader,
 * the update tag travels inside the batch, so completion can pass it to
 * OnIndependentShaderComplete, to a retry or to the failure report in ShaderManager. Dependency
 * shaders are registered with ShaderManager instead, and their bundles are held here until
 * ClearAllDependencyShaderBundle. A separate reader fetches the list of model shaders from a JSON
 * file.
 */
#include "engine/resources/all_shader_load_manager_ex.h"

#include <any>

#include <nlohmann/json.hpp>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/plinth_interface_adapter.h"
#include "engine/log/q_log.h"
#include "engine/resources/batch_manager.h"
#include "engine/resources/shader_manager.h"

namespace orv {
namespace {

// Gives an empty string when the batch has no parameters or the first is not a std::string; the
// pointer form of any_cast avoids an exception.
std::string TagOf(const std::shared_ptr<WWWLoaderBatch>& batch) {
  const auto& params = batch->batchParams();
  if (params.empty()) return {};
  if (const auto* s = std::any_cast<std::string>(&params.front())) return *s;
  return {};
}

// A name such as "ui" becomes "shader/ui.assetpk" before the asset path is resolved.
std::string ShaderBundlePath(const std::string& name) {
  return CommonProxy::GetAssetPath("shader/" + name + ".assetpk");
}

}  // namespace

void AllShaderLoadManagerEx::LoadIndependentShader(const std::string& shaderAssetName,
                                                   const std::string& updateTag) {
  QLog::Log("KeyPath: LoadIndependentShader:{0} {1}", shaderAssetName, updateTag);
  // A retry comes back with the same name and so keeps its count; only a different shader starts
  // again from zero.
  if (shader_asset_name_ != shaderAssetName) failed_attempts_ = 0;
  shader_asset_name_ = shaderAssetName;
  BatchManager* mgr = BatchManager::instance();
  if (!mgr) return;
  // The callback captures this directly, so the object must outlive the load.
  auto batch = mgr->CreateBatchLoader(
      [this](const std::shared_ptr<WWWLoaderBatch>& b) { LoadIndependentShaderComplete(b); },
      nullptr, false);
  batch->SetBatchName("ShaderExLoader");
  // Stored before the batch is submitted, since TagOf reads it back from the first parameter on
  // completion.
  batch->batchParams().emplace_back(updateTag);
  mgr->AddDependentLoaderToBatch(batch, ShaderBundlePath(shaderAssetName), nullptr,
                                 AssetPRI::DownloadPRI_Superlative);
  if (batch->totalDependentAssetNumInQueue() == 0) {
    WWWLoaderBatch::ClearBatch(batch);
    // No path for the bundle: nothing will ever complete, so the game start must hear of it.
    QLog::LogError("Shader bundle {0} has no load path; the game cannot start", shaderAssetName);
    ShaderManager::Instance().ShaderBundleFailed(updateTag);
  } else {
    batch->CmpInsertElementToBatch();
  }
}

void AllShaderLoadManagerEx::LoadIndependentShaderComplete(
    const std::shared_ptr<WWWLoaderBatch>& batch) {
  QLog::Log("KeyPath: LoadIndependentShaderComplete");
  BatchManager* mgr = BatchManager::instance();
  if (!WWWLoaderBatch::CheckBatchValid(batch)) {
    // The game start waits for the shaders: retry a few times, then report the failure.
    const std::string tag = batch ? TagOf(batch) : std::string();
    ++failed_attempts_;
    QLog::LogError("Shader bundle {0} failed to load (attempt {1} of {2})", shader_asset_name_,
                   failed_attempts_, kMaxShaderBundleRetries + 1);
    if (batch && mgr) mgr->TryReleaseBatchImmediate(batch, true);
    // The count already includes this failure. With a limit of 2, failures 1 and 2 would load
    // again and the third would be reported, making three loads in all.
    if (failed_attempts_ <= kMaxShaderBundleRetries) {
      // The argument refers to the member itself; the name compares equal and its self-assignment
      // changes nothing.
      LoadIndependentShader(shader_asset_name_, tag);
    } else {
      QLog::LogError("Shader bundle {0} could not be loaded; the game cannot start",
                     shader_asset_name_);
      ShaderManager::Instance().ShaderBundleFailed(tag);
    }
    return;
  }
  failed_attempts_ = 0;
  const std::string tag = TagOf(batch);
  for (const auto& loader : batch->dependentLoaderQueue()) {
    if (!loader) {
      batch->SetBatchRefCount(batch->BatchRefCount() - 1);
      return;
    }
    const auto& objects = loader->LoadAll();
    // Runs once per loader, while the batch still holds its reference, so the objects are handed
    // over before the release below.
    if (OnIndependentShaderComplete) OnIndependentShaderComplete(objects, tag);
  }
  // Gives up this handler's reference first, then lets the manager release the batch.
  batch->SetBatchRefCount(batch->BatchRefCount() - 1);
  if (mgr) mgr->TryReleaseBatchImmediate(batch, false);
}

void AllShaderLoadManagerEx::ClearAllDependencyShaderBundle() {
  for (const auto& b : mAllDependencyShaderBundle)
    if (b) b->Unload(false);
  // Emptying the list keeps a second call from unloading the same bundles again.
  mAllDependencyShaderBundle.clear();
}

void AllShaderLoadManagerEx::LoadDependencyShader() {
  QLog::Log("GetEffectDependencyShader config");
}

void AllShaderLoadManagerEx::AddWWWLoaderQueueToBatch(const std::vector<std::string>& paths,
                                                      WWWLoaderBatch::BatchComplete onComplete,
                                                      const std::string& name, AssetPRI pri) {
  BatchManager* mgr = BatchManager::instance();
  if (!mgr) return;
  auto batch = mgr->CreateBatchLoader(std::move(onComplete), nullptr, true);
  batch->SetBatchName(name);
  // All paths join one batch, which is submitted only after the last has been added, so onComplete
  // belongs to the whole group.
  for (const auto& p : paths) mgr->AddDependentLoaderToBatch(batch, p, nullptr, pri);
  batch->CmpInsertElementToBatch();
}

void AllShaderLoadManagerEx::LoadDependencyShaderComplete(
    const std::shared_ptr<WWWLoaderBatch>& batch) {
  if (!WWWLoaderBatch::CheckBatchValid(batch)) return;
  QLog::Log("KeyPath: LoadDependencyShaderComplete");
  for (const auto& loader : batch->dependentLoaderQueue()) {
    auto bundle = loader->assetBundle();
    // A loader without a bundle is skipped and the rest are still processed.
    if (!bundle) continue;
    auto shader = std::dynamic_pointer_cast<host::Shader>(
        PlinthInterfaceAdapter::Load(bundle, bundle->mainAssetName(), host::AssetKind::Shader));
    ShaderManager::Instance().AddShader(shader);
    // Ownership moves here: the bundle is listed first, then the loader lets go of it without
    // unloading, so releasing the batch below leaves the bundle loaded.
    mAllDependencyShaderBundle.push_back(bundle);
    loader->ClearWithoutUnLoadBundle();
  }
  batch->SetBatchRefCount(batch->BatchRefCount() - 1);
  if (BatchManager* mgr = BatchManager::instance()) mgr->TryReleaseBatchImmediate(batch, false);
}

// A missing file, malformed JSON, an absent "shader" key or an entry that is not a string all end
// in the catch, with one log line and nullopt. An empty array is not a failure: it returns an
// empty vector, so callers can tell the two apart.
std::optional<std::vector<std::string>> AllShaderLoadManagerEx::LoadModelDependencyShaderConfig() {
  // On the platform "ios" this is "/misc/ios/model_shader.json".
  const std::string path = "/misc/" + CommonProxy::GetPlatForm() + "/model_shader.json";
  auto bytes = BundleResSource::Current().ReadFileWithVersion(path);
  try {
    if (!bytes) throw std::runtime_error("file not found");
    auto doc = nlohmann::json::parse(*bytes);
    return doc.at("shader").get<std::vector<std::string>>();
  } catch (const std::exception& e) {
    QLog::Log("Load File model_shader.json error: {0}", e.what());
    return std::nullopt;
  }
}

}  // namespace orv
