#pragma once
// SceneArticleObjectSpawn: builds a scene article as a model: one mesh object from the scene
// bundles, its materials made from the scene material descriptions, with the textures the scene's
// texture table holds taken from there and the others loaded in a texture batch. The mesh, the
// materials and (for an animated article) the clips arrive through their loaders' own completion
// handlers; the build completes once all of them are there. Each material it uses is held through
// the model cache with a reference of this spawn.
//
// The scene's texture table is asked through SceneTexturesFun, which the scene's article loader
// (SceneLoadArticle) fills when it is made; empty, the scene holds no texture.
//
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/models/object_spawn.h"
#include "host/anim/animation_clip.h"
#include "host/render/texture.h"

namespace orv {

class SceneArticleObjectSpawn : public ObjectSpawn {
 public:
  using LoaderPtr = std::shared_ptr<WWWLoader>;
  using TextureTable = std::map<std::string, std::shared_ptr<host::Texture>>;

  // The textures the scene already holds, by name.
  static inline std::function<const TextureTable&()> SceneTexturesFun;

  // The bundle of a scene article's mesh, material or texture ("model/scene/{0}.assetpk") and of
  // its clips ("scene/component/{0}_anim.assetpk"), relative to the platform's bundle folder.
  static std::string SceneBundle(const std::string& name);
  static std::string AnimationBundle(const std::string& name);

  SceneArticleObjectSpawn(int id, int sceneKey, EntityType entityType, bool useDummy,
                          bool rapidCreate, bool isAnim);

  void CreateWithConfig(const VisualPropertyInfo& description) override;

  void MeshLoadCompalete(const LoaderPtr& loader);
  void InitSceneMesh();
  void InitMeshObjectInfo() { InitSceneMesh(); }
  void SceneMatLoadCompalete(const LoaderPtr& loader);
  void SceneMatTexLoadComplate(const LoaderPtr& loader);
  // The article's clips (AnimationBundle).
  void AnimLoadComplete(const LoaderPtr& loader);
  void LoadedSucceed();
  // The batch's own completion: the loaders' handlers do the work.
  void AssetLoadingComplete(const BatchPtr& /*batch*/) {}

  bool IsAnim() const { return is_anim; }
  bool MeshObjectLoaded() const { return mMeshObjectLoaded; }
  bool MeshMaterialLoaded() const { return mMeshMaterialLoaded; }
  bool ObjectAnimLoaded() const { return mObjectAnimLoaded; }

 private:
  BatchPtr NewBatch();
  void AddLoader(const BatchPtr& batch, const std::string& bundle,
                 WWWLoader::LoadCompleteCallBackUpLayer handler,
                 const std::vector<std::string>& params);
  // Caches a finished material under its name and takes this spawn's reference on it.
  void CacheMaterial(const std::shared_ptr<host::Material>& material);

  std::map<std::string, LoaderPtr> cacheLoader;
  VisualPropertyInfo vpi;
  std::string platformAssetBundle;
  bool mMeshObjectLoaded = false;
  bool mMeshMaterialLoaded = false;
  bool mObjectAnimLoaded = false;
  bool is_anim = false;
  std::map<std::string, std::shared_ptr<host::SceneObject>> tempMeshObject;
  AssetPRI assetPRIType = AssetPRI::DownloadPRI_Common;
  // Material bundles and texture loaders still on their way: the materials count as loaded only
  // when none is left.
  int mPendingMaterialLoaders = 0;
  int mPendingTextureLoaders = 0;
  // The article's clips, added to its mesh objects before the build completes.
  std::vector<std::shared_ptr<host::AnimationClip>> mClips;
  // The cached materials this spawn holds a reference on.
  std::set<std::string> mReferencedMaterials;
};

}  // namespace orv
