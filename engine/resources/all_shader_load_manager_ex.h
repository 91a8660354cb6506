#pragma once
// AllShaderLoadManagerEx: the batch work of the shader manager. Loads the independent shader
// bundle ("shader/<name>.assetpk") through a loader batch and hands its objects to
// OnIndependentShaderComplete; keeps dependency shader bundles loaded. A shader bundle that fails
// is logged once per attempt and loaded again up to kMaxShaderBundleRetries times; after the last
// attempt ShaderManager::ShaderBundleFailed reports it.
//
// Single instance (Singleton). Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/singleton.h"
#include "engine/resources/asset_pri.h"
#include "engine/resources/www_loader_batch.h"
#include "host/assets/asset_bundle.h"

namespace orv {

class AllShaderLoadManagerEx : public Singleton<AllShaderLoadManagerEx> {
 public:
  using IndependentShaderComplete = std::function<void(
      const std::vector<std::shared_ptr<host::Object>>& objects, const std::string& tag)>;

  IndependentShaderComplete OnIndependentShaderComplete;

  static constexpr int kMaxShaderBundleRetries = 3;

  void LoadIndependentShader(const std::string& shaderAssetName, const std::string& updateTag);
  void LoadIndependentShaderComplete(const std::shared_ptr<WWWLoaderBatch>& batch);
  void ClearAllDependencyShaderBundle();
  void LoadDependencyShader();
  void AddWWWLoaderQueueToBatch(const std::vector<std::string>& paths,
                                WWWLoaderBatch::BatchComplete onComplete, const std::string& name,
                                AssetPRI pri);
  void LoadDependencyShaderComplete(const std::shared_ptr<WWWLoaderBatch>& batch);
  std::optional<std::vector<std::string>> LoadModelDependencyShaderConfig();

  int dependencyBundleCount() const { return static_cast<int>(mAllDependencyShaderBundle.size()); }
  int failedAttempts() const { return failed_attempts_; }

 private:
  std::vector<std::shared_ptr<host::AssetBundle>> mAllDependencyShaderBundle;
  std::string shader_asset_name_;
  int failed_attempts_ = 0;
};

}  // namespace orv
