#pragma once
// The world of the skinned-model tests: the model manager's world with a second shader and
// builders for the bundles of a skinned character: a skeleton ("characterbase" with a clip
// animation component), a clip set, and parts, each a skinned mesh bundle and a material bundle.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/models/multi_skin_object_spawn.h"
#include "engine/models/single_skin_object_spawn.h"
#include "host/anim/animation.h"
#include "host/assets/asset_bundle.h"
#include "tests/engine/models/model_env.h"

namespace orv::test {

struct PartSpec {
  std::string part;
  std::string mesh;
  std::string material;
};

class SkinEnv : public ModelEnv {
 protected:
  using Cache = ModelResourceManager::ResCacheType;

  void SetUp() override {
    ModelEnv::SetUp();
    ShaderManager::Instance().AddShader(host::Shader::Create("Test/Other"));
  }

  static std::string PathOf(const std::string& dir, const std::string& name) {
    return "/assetbundle/android/model/" + dir + "/" + name + ".assetpk";
  }
  static std::string Quoted(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "\"" : ", \"") + n + "\"";
    return out;
  }

  // A part's mesh bundle: a mesh of `subMeshes` triangles (three vertices each, one triangle per
  // sub-mesh) on a template with a skinned renderer, and its holder skinned to `bones`.
  void ServePart(const std::string& dir, const std::string& mesh,
                 const std::vector<std::string>& bones, int subMeshes = 1, bool held = false) {
    std::string vertices, subs;
    for (int s = 0; s < subMeshes; ++s) {
      vertices += std::string(s ? ", " : "") + "0, 0, 0, 1, 0, 0, 0, 1, 0";
      subs += std::string(s ? ", " : "") + "[" + std::to_string(3 * s) + ", " +
              std::to_string(3 * s + 1) + ", " + std::to_string(3 * s + 2) + "]";
    }
    Serve(PathOf(dir, mesh),
          {{mesh + "_mesh", "mesh", "mesh.json",
            Bytes(R"({"vertices": [)" + vertices + R"(], "subMeshes": [)" + subs + "]}")},
           {mesh, "template", "part.json",
            Bytes(R"({"name": ")" + mesh +
                  R"(", "components": [{"type": "SkinnedMeshRenderer", "data": {"mesh": ")" + mesh +
                  R"(_mesh"}}]})")},
           {"meshHolder", "meshholder", "holder.json",
            Bytes(R"({"BoneContent": [)" + Quoted(bones) + R"(], "MeshContent": ")" + mesh +
                  R"("})")}},
          held);
  }
  // A material bundle holding the description of `material` (without "_mat") with a shader.
  void ServeMat(const std::string& dir, const std::string& material,
                const std::string& shader = "Test/Model") {
    std::string asset = material;
    if (asset.ends_with("_mat")) asset.resize(asset.size() - 4);
    Serve(PathOf(dir, material),
          {{asset, "text", asset + ".json",
            Bytes(R"({"shader": ")" + shader + R"(", "materialAttributes": []})")}});
  }
  // A skeleton bundle: "characterbase" with a clip animation component (holding the clip "own"
  // when `ownClip`) and the children given as template JSON.
  void ServeBones(const std::string& dir, const std::string& name, const std::string& children,
                  bool ownClip = false) {
    std::vector<host::BundleAssetSource> assets;
    std::string animation = R"({"type": "Animation"})";
    if (ownClip) {
      assets.push_back({"own", "clip", "own.json", Bytes(R"({"length": 1})")});
      animation = R"({"type": "Animation", "data": {"clips": ["own"]}})";
    }
    assets.push_back({"characterbase", "template", "skeleton.json",
                      Bytes(R"({"name": "characterbase", "components": [)" + animation +
                            R"(], "children": )" + children + "}")});
    Serve(PathOf(dir, name), assets);
  }
  // The usual skeleton: Bip_Root > (Bip_Spine > Bip_Hand), Bip_Weapon.
  void ServeHeroBones(const std::string& dir, const std::string& name, bool ownClip = false) {
    ServeBones(dir, name,
               R"([{"name": "Bip_Root", "children": [
                    {"name": "Bip_Spine", "children": [{"name": "Bip_Hand"}]},
                    {"name": "Bip_Weapon"}]}])",
               ownClip);
  }
  void ServeClips(const std::string& dir, const std::string& name,
                  const std::vector<std::string>& clips) {
    std::vector<host::BundleAssetSource> assets;
    for (const auto& c : clips)
      assets.push_back({c, "clip", c + ".json", Bytes(R"({"length": 1})")});
    Serve(PathOf(dir, name), assets);
  }
  // The hero: skeleton hero_bone, clips hero_anim, and the parts body, sword, axe and helmet.
  void ServeHero(const std::string& dir = "characters") {
    ServeHeroBones(dir, "hero_bone");
    ServeClips(dir, "hero_anim", {"idle", "run"});
    ServePart(dir, "hero_body", {"Bip_Root", "Bip_Spine"});
    ServeMat(dir, "hero_body_mat");
    ServePart(dir, "sword", {"Bip_Hand"});
    ServeMat(dir, "sword_mat");
    ServePart(dir, "axe", {"Bip_Hand", "Bip_Weapon"});
    ServeMat(dir, "axe_mat");
    ServePart(dir, "helmet", {"Bip_Spine"});
    ServeMat(dir, "helmet_mat");
  }

  static std::shared_ptr<VisualPropertyInfo> Parts(const std::string& bone, const std::string& anim,
                                                   const std::vector<PartSpec>& parts) {
    auto vpi = std::make_shared<VisualPropertyInfo>();
    for (const auto& p : parts) vpi->addPartElement(p.part, p.mesh, p.material);
    vpi->setBoneAndAnim(bone, anim);
    return vpi;
  }
  static std::shared_ptr<VisualPropertyInfo> Hero() {
    return Parts("hero_bone", "hero_anim",
                 {{"body", "hero_body", "hero_body_mat"}, {"weapon", "sword", "sword_mat"}});
  }

  static MultiSkinObjectSpawn* MultiOf(const ModelDataManager::ModelPtr& model) {
    return dynamic_cast<MultiSkinObjectSpawn*>(model->GetObjectSpawn());
  }
  static std::shared_ptr<host::SkinnedMeshRenderer> SkinOf(const ModelDataManager::ModelPtr& m) {
    auto obj = m->GetInstanceObj();
    return obj ? obj->GetComponent<host::SkinnedMeshRenderer>() : nullptr;
  }
  static std::vector<std::string> BoneNames(const host::SkinnedMeshRenderer& renderer) {
    std::vector<std::string> names;
    for (const auto& b : renderer.bones())
      names.push_back(b && b->sceneObject() ? b->sceneObject()->name() : "null");
    return names;
  }
  static std::vector<std::string> MaterialNames(const host::Renderer& renderer) {
    std::vector<std::string> names;
    for (const auto& m : renderer.sharedMaterials()) names.push_back(m ? m->name() : "null");
    return names;
  }
  // -1 when the cache has no such entry.
  static int Refs(Cache type, const std::string& name) {
    std::shared_ptr<ModelResourceManager::ResValue> value;
    if (!ModelResourceManager::GetInstance()->FindResValue(type, value, name) || !value) return -1;
    return value->refCount;
  }
  static int BundlesLoaded() { return host::AssetBundle::stats().bundles_loaded; }
};

}  // namespace orv::test
