#pragma once
// The world of the model manager tests: the spawn tests' world with a fresh model manager
// installed as the model registry, routines run by the host, a test shader, and builders for the
// bundles a model loads. Bundles can also be held back as "to download": the loader then reports
// them missing (the spawn shows its dummy) until Deliver() hands them over.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/models/model_data_manager.h"
#include "engine/models/object_spawn.h"
#include "engine/models/template_factory_manager.h"
#include "engine/resources/shader_manager.h"
#include "host/loop/routine.h"
#include "host/physics/world_component_types.h"
#include "host/render/shader.h"
#include "tests/engine/models/spawn_env.h"

namespace orv::test {

// Serves files; paths in `later` exist only after a download.
class DownloadingSource : public ServedFileSource {
 public:
  bool CheckIsNeedUpdate(const std::string& path) override { return later.contains(path); }
  void CreateNewLoadQuest(const std::string&, int, DownloadDone done) override {
    if (done) pending.push_back(std::move(done));
  }
  void Deliver() {
    for (auto& [path, file] : later) files[path] = file;
    later.clear();
    auto list = std::move(pending);
    pending.clear();
    for (auto& done : list) done(true);
  }
  std::map<std::string, std::string> later;
  std::vector<DownloadDone> pending;
};

class ModelEnv : public SpawnEnv {
 protected:
  void SetUp() override {
    SpawnEnv::SetUp();
    downloads_ = std::make_shared<DownloadingSource>();
    source_ = downloads_;
    BundleResSource::Install(downloads_);
    CommonProxy::set_bPlayResDownload(true);
    host::RegisterWorldComponentTypes();
    ShaderManager::DestroyInstance();
    auto shader = host::Shader::Create("Test/Model");
    for (const char* p : {"_MainTex", "_BumpMap"})
      shader->DeclareProperty({p, host::ShaderPropertyType::Texture, {}});
    ShaderManager::Instance().AddShader(shader);
    CommonProxy::StartYieldletFuncFun = [](host::Routine r) {
      return host::RoutineScheduler::Start(nullptr, std::move(r));
    };
    ModelDataManager::DestroyInstance();
    manager_ = &ModelDataManager::Instance();
  }
  void TearDown() override {
    ModelDataManager::DestroyInstance();
    ShaderManager::DestroyInstance();
    CommonProxy::set_bPlayResDownload(false);
    SpawnEnv::TearDown();
  }

  // One frame as the driver runs it: the frame (the factories' pass among the components), the
  // manager's step, then the late steps.
  void Frame() {
    host::Host::Frame(0.033);
    manager_->OnUpdate();
    manager_->OnLateUpdate();
    if (auto* m = BatchManager::instance()) m->OnLateUpdate();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  // The bundles of an unskinned model under "model/<dir>/": its mesh (a template "body" with a
  // mesh renderer, or a skinned one when bound to `bones`) and its material (a description with
  // the test shader). `held` keeps them back until Deliver().
  void ServeNoSkin(const std::string& dir, const std::string& mesh, const std::string& material,
                   const std::vector<std::string>& bones = {}, bool held = false) {
    std::string bone_list;
    for (const auto& b : bones) bone_list += (bone_list.empty() ? "\"" : ", \"") + b + "\"";
    const std::string renderer = bones.empty() ? "MeshRenderer" : "SkinnedMeshRenderer";
    Serve("/assetbundle/android/model/" + dir + "/" + mesh + ".assetpk",
          {{"body", "template", "body.json",
            Bytes(R"({"name": "body", "components": [{"type": ")" + renderer + R"("}]})")},
           {"meshHolder", "meshholder", "holder.json",
            Bytes(R"({"BoneContent": [)" + bone_list + R"(], "MeshContent": "body"})")}},
          held);
    ServeMaterial("/assetbundle/android/model/" + dir + "/" + material + ".assetpk", material,
                  held);
  }
  // A material bundle holding the description of `material` (without its "_mat" ending).
  void ServeMaterial(const std::string& path, const std::string& material, bool held = false) {
    std::string asset = material;
    if (asset.size() > 4 && asset.ends_with("_mat")) asset.resize(asset.size() - 4);
    Serve(path,
          {{asset, "text", asset + ".json",
            Bytes(R"({"shader": "Test/Model", "materialAttributes": []})")}},
          held);
  }
  // A skeleton bundle: a template "characterbase" with the named bones as a chain.
  void ServeSkeleton(const std::string& dir, const std::string& name,
                     const std::vector<std::string>& chain) {
    std::string json = "{\"name\": \"characterbase\"";
    std::string tail = "}";
    for (const auto& bone : chain) {
      json += ", \"children\": [{\"name\": \"" + bone + "\"";
      tail = "}]" + tail;
    }
    Serve("/assetbundle/android/model/" + dir + "/" + name + ".assetpk",
          {{"characterbase", "template", "skeleton.json", Bytes(json + tail)}});
  }
  void Serve(const std::string& path, const std::vector<host::BundleAssetSource>& assets,
             bool held = false) {
    ServeBundle(path, assets);
    if (!held) return;
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    downloads_->later[lower] = source_->files[lower];
    source_->files.erase(lower);
  }

  static std::shared_ptr<VisualPropertyInfo> NoSkin(const std::string& mesh,
                                                    const std::string& material,
                                                    const std::string& bone = "") {
    auto vpi = std::make_shared<VisualPropertyInfo>();
    vpi->addPartElement("body", mesh, material);
    vpi->setBoneName(bone);
    return vpi;
  }

  // Creates a model whose engine callback appends its scene key to `called_`.
  ModelDataManager::ModelPtr Create(int sceneKey, EntityType type,
                                    std::shared_ptr<VisualPropertyInfo> vpi) {
    return manager_->CreateModelData(
        sceneKey, type, {}, std::move(vpi),
        [this](std::shared_ptr<ModelData> m) { called_.push_back(m->GetSceneKey()); });
  }
  // Frames until the model's real object is in (at most `limit`).
  bool FramesUntilCreated(const ModelDataManager::ModelPtr& model, int limit = 20) {
    for (int i = 0; i < limit && !model->IsCompleteCreateRealObject(); ++i) Frame();
    return model->IsCompleteCreateRealObject();
  }

  std::shared_ptr<DownloadingSource> downloads_;
  ModelDataManager* manager_ = nullptr;
  std::vector<int> called_;
};

}  // namespace orv::test
