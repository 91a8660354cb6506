#pragma once
// SceneLoadArticle: turns a scene's data bundle into what the scene change needs. It loads the
// data bundle with its "Scene" dependencies, places the collision object "zudang01" and stores
// the three text assets in the scene's configuration set, keeps every scene's article trees, and
// later loads the component bundles of the static articles ("SceneFBXLoader"), reads the scene
// material descriptions (once per process) and builds the sky box. At a new scene load it
// destroys the textures and materials it made. Building the articles themselves is the
// products' work: a Main tree read, or cached for a scene entered again, goes to the plain and
// model products, which run (around the sky box) once the component bundles are loaded.
//
// The current scene is SSceneManager's sceneid. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/singleton.h"
#include "engine/models/material_dates.h"
#include "engine/resources/www_loader.h"
#include "engine/resources/www_loader_batch.h"
#include "engine/scene/article_asset_type.h"
#include "engine/scene/scene_article.h"
#include "engine/scene/scene_article_tree.h"
#include "host/render/material.h"
#include "host/render/texture.h"

namespace orv {

class SceneLoadArticle : public Singleton<SceneLoadArticle> {
 public:
  using Handler = std::function<void()>;
  using LoaderPair = std::pair<std::shared_ptr<WWWLoader>, std::shared_ptr<WWWLoader>>;
  using UrlPair = std::pair<std::string, std::string>;

  // Gives the scene-article spawns (models) the texture table below.
  SceneLoadArticle();

  void LoadArticle(const std::vector<std::string>& names, Handler handler);
  // Throws std::runtime_error when the bytes are not an article tree.
  std::shared_ptr<SceneArticleTree> DeScenePacket(std::span<const uint8_t> bytes,
                                                  ArticleAssetType type);
  void AllocationConfigLoader();
  void ReleaseAssets();
  // Lists the bundles of the animated-article tree (the animated product's) into `wait` as the
  // static articles' are listed, and each article's animation bundle under "<name>_anim".
  void FlushArticleAnimAsset(std::vector<std::string>& wait);
  std::shared_ptr<host::SceneObject> CreateNode(SceneArticle& node);
  static void ResetInfo(host::SceneObject& object, const SceneArticle& node);

  const std::map<std::string, MaterialDatesPtr>& MaterialDatesDic() const {
    return materialDatesDic;
  }

  Handler onLoadArticleComplate;
  std::shared_ptr<SceneArticle> rootNode;
  std::map<std::string, std::map<ArticleAssetType, std::shared_ptr<SceneArticleTree>>>
      sceneObjDetailDIC;
  std::map<std::string, UrlPair> mAssistantAssetsDataURL;
  std::map<std::string, LoaderPair> assetsLoaders;
  std::map<std::string, std::shared_ptr<host::Texture>> sceneArticleTextures;
  std::map<std::string, std::shared_ptr<host::Material>> mSceneMatDic;
  std::map<std::string, MaterialDatesPtr> materialDatesDic;
  const std::string materialKey = "scene_mat";
  std::string mLoaderMainAssetDataURL;

 private:
  void LoadDataBundle(const std::string& path);
  void OnDataBundleLoaded(const std::shared_ptr<WWWLoaderBatch>& batch);
  void ReadMainAssets(WWWLoader& loader, const std::string& scene);
  static void ReleaseCheck(const std::shared_ptr<WWWLoaderBatch>& batch);
  void OnArticleBundlesLoaded(const std::shared_ptr<WWWLoaderBatch>& batch);
  void BuildSkyBox(const std::string& scene);
  // Clears the model and plain products and gives them `tree` (none: they stay empty).
  static void InitProducts(const std::shared_ptr<SceneArticleTree>& tree);
  // The `Model` articles' component bundles: their url pairs and loader slots, and their mesh
  // and chartlet paths appended to `wait` unless one of them is there.
  void ListArticleBundles(SceneArticleTree& tree, std::vector<std::string>& wait);
  // Adds `url` to the batch at high priority with the url as its loader parameter.
  static void AddToBatch(const std::shared_ptr<WWWLoaderBatch>& batch, const std::string& url);
};

}  // namespace orv
