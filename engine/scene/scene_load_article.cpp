/*
 * Builds a scene's static articles in two batch stages. LoadArticle fetches the data bundle,
 * stores its text assets with the terrain helper and then runs the caller's handler.
 * AllocationConfigLoader works from the tree found under the current scene in sceneObjDetailDIC:
 * it collects the mesh, texture and material bundles the tree names, and the batch's callback
 * resolves them to loaders and runs the products that make the objects. mAssistantAssetsDataURL
 * carries the urls from the request to that callback, keyed by bundle name. ReleaseAssets drops
 * the built textures, materials and loaders and prepares the products again.
 */
#include "engine/scene/scene_load_article.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/string_util.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/models/scene_article_object_spawn.h"
#include "engine/resources/batch_manager.h"
#include "engine/resources/file_helper_ex.h"
#include "engine/resources/shader_manager.h"
#include "engine/scene/model_anim_product.h"
#include "engine/scene/model_product.h"
#include "engine/scene/mte_model_product.h"
#include "engine/scene/nomal_product.h"
#include "engine/scene/s_scene_manager.h"
#include "engine/scene/terrain_helper.h"
#include "host/assets/asset_bundle.h"
#include "host/assets/asset_types.h"
#include "host/math/quaternion.h"
#include "host/physics/physics.h"
#include "host/render/mesh.h"
#include "host/render/render_settings.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv {
namespace {

const std::string& CurrentScene() { return SSceneManager::Instance().sceneid; }

// The file name of a url (after the last "/") cut before its last "."; kept whole without ".".
std::string DependencyKey(const std::string& url) {
  // Only the last dot cuts the name: "a/b/rock.v2.ab" gives "rock.v2", and a url without a slash
  // is taken whole before the cut.
  const size_t slash = url.rfind('/');
  std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

void AppendOnce(std::vector<std::string>& list, const std::string& path) {
  if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
}

bool Contains(const std::vector<std::string>& list, const std::string& path) {
  return std::find(list.begin(), list.end(), path) != list.end();
}

}  // namespace

SceneLoadArticle::SceneLoadArticle() {
  // The spawns ask the current loader: a loader made again after DestroyInstance answers.
  SceneArticleObjectSpawn::SceneTexturesFun = []() -> const SceneArticleObjectSpawn::TextureTable& {
    return Instance().sceneArticleTextures;
  };
}

void SceneLoadArticle::AddToBatch(const std::shared_ptr<WWWLoaderBatch>& batch,
                                  const std::string& url) {
  auto loader = BatchManager::instance()->AddDependentLoaderToBatch(
      batch, url, nullptr, AssetPRI::DownloadPRI_High, false);
  // The url left in assetParams marks the loader as requested here; ReleaseCheck looks for a
  // non-empty list before it releases the batch outright.
  if (loader) loader->assetParams().emplace_back(url);
}

// ---- The data bundle --------------------------------------------------------------------------

void SceneLoadArticle::LoadArticle(const std::vector<std::string>& names, Handler handler) {
  // Kept until the next call replaces it. OnDataBundleLoaded runs it last, and not at all when the
  // batch is invalid or the main loader is not found.
  onLoadArticleComplate = std::move(handler);
  for (const std::string& name : names) {
    LoadDataBundle(TerrainHelper::GetSceneDataFileBundle(CurrentScene(), name));
  }
}

void SceneLoadArticle::LoadDataBundle(const std::string& path) {
  BatchManager* batches = BatchManager::instance();
  if (batches == nullptr) return;
  const DependenciesInfo& entry = TerrainHelper::GetInstance()->sceneAssetsDependencies.Get(path);
  // Set before the batch is started, because OnDataBundleLoaded picks the main loader out of the
  // queue by this url.
  mLoaderMainAssetDataURL = Util::GetAssetPath(path);
  auto batch = batches->CreateBatchLoader(
      [this](const std::shared_ptr<WWWLoaderBatch>& b) { OnDataBundleLoaded(b); }, nullptr, false);
  AddToBatch(batch, mLoaderMainAssetDataURL);
  for (const std::string& dependency : entry.GetDependencies(DependenciesType::Scene)) {
    const std::string url = Util::GetAssetPath(dependency);
    // A dependency is a single bundle, so the second half of the pair stays empty. The first url
    // stored under a file name is kept.
    mAssistantAssetsDataURL.try_emplace(DependencyKey(url), url, std::string());
    AddToBatch(batch, url);
  }
  batch->CmpInsertElementToBatch();
}

void SceneLoadArticle::OnDataBundleLoaded(const std::shared_ptr<WWWLoaderBatch>& batch) {
  const std::string& scene = CurrentScene();
  if (!WWWLoaderBatch::CheckBatchValid(batch)) {
    QLog::LogWarning("Load error: {0}", batch ? batch->GetBatchName() : std::string());
    QLog::LogError("[ChangeScene] scene {0}: the data bundle batch is invalid", scene);
    return;
  }
  // The batch manager keeps urls lower-cased: compare in lower case, or a scene id with capitals
  // would never find its data bundle.
  const std::string wanted = StringUtil::ToLower(mLoaderMainAssetDataURL);
  std::shared_ptr<WWWLoader> main;
  for (const auto& loader : batch->dependentLoaderQueue()) {
    if (loader && StringUtil::ToLower(loader->url()) == wanted) {
      main = loader;
      break;
    }
  }
  if (!main) {
    QLog::LogError("Find Main Assets Loader Fail! Please check mLoaderMainAssetDataURL: {0}",
                   mLoaderMainAssetDataURL);
    QLog::LogError("[ChangeScene] scene {0}: no main loader for the data bundle", scene);
    return;
  }
  // Both this product and ReadMainAssets need the loaded bundles, so they run before ReleaseCheck,
  // which may release the batch. The handler follows once the text assets are stored and can be
  // looked up.
  SceneProductFactory<MTEModelProduct>::CreateProduct().Init(batch);
  ReadMainAssets(*main, scene);
  ReleaseCheck(batch);
  if (onLoadArticleComplate) onLoadArticleComplate();
}

void SceneLoadArticle::ReadMainAssets(WWWLoader& loader, const std::string& scene) {
  if (auto zudang = loader.LoadByInstantiate("zudang01")) {
    zudang->SetName("zudang01");
    // A collider already on the object is left alone. A new one takes the mesh of the object's own
    // filter, and gets none when there is no filter.
    if (!zudang->GetComponent<host::MeshCollider>()) {
      auto collider = zudang->AddComponent<host::MeshCollider>();
      if (auto filter = zudang->GetComponent<host::MeshFilter>()) {
        collider->SetSharedMesh(filter->sharedMesh());
      }
    }
  }
  // The lookup creates an empty set for a scene seen for the first time; a revisited scene gets
  // its earlier set back, with the old assets still in it.
  SceneConfigData& set = TerrainHelper::GetInstance()->MapDataFile()[scene];
  // Asset names derive from the scene id, while the keys are the same for every scene: for "m01"
  // the bundle is asked for "m01_effect_info", "m01" and "m01_data".
  const std::pair<std::string, std::string> assets[] = {
      {scene + "_effect_info", "map_effect_info"},
      {scene, "map_data"},
      {scene + "_data", "map_object_data"},
  };
  for (const auto& [name, key] : assets) {
    auto text = std::dynamic_pointer_cast<host::TextAsset>(loader.Load(name));
    if (!host::Alive(text)) {
      // A missing asset is not fatal: its key is skipped and the remaining ones are still read.
      QLog::LogWarning("data conver config error:   =>  {0}", key);
      continue;
    }
    // The newly loaded asset replaces one already under the key, so the warning below also appears
    // on an ordinary revisit of a scene.
    auto [it, fresh] = set.map_config_dic.insert_or_assign(key, text);
    if (!fresh) {
      QLog::LogWarning("key: {0} same key has already been added, scene load article", key);
    }
  }
}

// One loader that is null or has no assetParams is enough to give up just a single reference and
// leave the batch alive. Only when the loop finds no such loader is the count forced to zero and
// the batch released at once.
void SceneLoadArticle::ReleaseCheck(const std::shared_ptr<WWWLoaderBatch>& batch) {
  for (const auto& loader : batch->dependentLoaderQueue()) {
    if (!loader || loader->assetParams().empty()) {
      batch->SetBatchRefCount(batch->BatchRefCount() - 1);
      return;
    }
  }
  batch->SetBatchRefCount(0);
  BatchManager::instance()->TryReleaseBatchImmediate(batch, false);
}

std::shared_ptr<SceneArticleTree> SceneLoadArticle::DeScenePacket(std::span<const uint8_t> bytes,
                                                                  ArticleAssetType type) {
  std::string error;
  auto tree = FileHelperEx::DeSerializeObject<SceneArticleTree>(bytes, &error);
  // Failure is reported by exception, with a fallback text when the reader gave none. It is thrown
  // before InitProducts, so bad bytes leave the products as they were.
  if (!tree) throw std::runtime_error(error.empty() ? "not an article tree" : error);
  if (type == ArticleAssetType::Main) InitProducts(tree);
  return tree;
}

void SceneLoadArticle::InitProducts(const std::shared_ptr<SceneArticleTree>& tree) {
  ModelProduct& model = SceneProductFactory<ModelProduct>::CreateProduct();
  NomalProduct& plain = SceneProductFactory<NomalProduct>::CreateProduct();
  // Both products are cleared before the null check, so passing no tree is the way to empty them.
  model.Clear();
  plain.Clear();
  if (!tree) return;
  model.Init(tree);
  plain.Init(tree);
}

// ---- The static articles ----------------------------------------------------------------------

void SceneLoadArticle::AllocationConfigLoader() {
  const std::string& scene = CurrentScene();
  auto entry = sceneObjDetailDIC.find(scene);
  if (entry == sceneObjDetailDIC.end()) return;
  auto main = entry->second.find(ArticleAssetType::Main);
  if (main == entry->second.end() || !main->second) {
    QLog::LogError("Main Asset Not Find  ====> obj data asset");
    return;
  }
  SceneArticleTree& tree = *main->second;
  rootNode = tree.root;
  BatchManager* batches = BatchManager::instance();
  if (batches == nullptr) return;

  // The path of an empty name serves as the common prefix; wait holds bare paths, and the prefix
  // is added when the batch is filled.
  const std::string prefix = Util::GetAssetPath("");
  std::vector<std::string> wait;
  if (tree.skyBoxNode) {
    const std::string& name = tree.skyBoxNode->assetbundle;
    const auto [mesh, chartlet] = TerrainHelper::GetSceneComponentBundle(name);
    // The sky box uses only its texture bundle. Its mesh url stays empty, which
    // OnArticleBundlesLoaded resolves to no loader.
    mAssistantAssetsDataURL.insert_or_assign(name, UrlPair{std::string(), prefix + chartlet});
    AppendOnce(wait, chartlet);
    assetsLoaders.try_emplace(name);
  }
  ListArticleBundles(tree, wait);
  auto batch = batches->CreateBatchLoader(
      [this](const std::shared_ptr<WWWLoaderBatch>& b) { OnArticleBundlesLoaded(b); }, nullptr,
      true);
  batch->SetBatchName("SceneFBXLoader");
  for (const std::string& path : wait) AddToBatch(batch, prefix + path);
  // The material bundle is requested only while the table is empty. ReleaseAssets does not clear
  // the table, so later scenes reuse what the first successful read put there.
  if (materialDatesDic.empty()) {
    const std::string url = prefix + TerrainHelper::GetSceneComponentMaterialBundle();
    AddToBatch(batch, url);
    mAssistantAssetsDataURL.try_emplace(materialKey, url, std::string());
  }
  batch->CmpInsertElementToBatch();
}

void SceneLoadArticle::ListArticleBundles(SceneArticleTree& tree, std::vector<std::string>& wait) {
  const std::string prefix = Util::GetAssetPath("");
  tree.Iterator([&](SceneArticle& node) -> SceneArticle* {
    if (node.articleObjectType != ArticleObjectType::Model) return nullptr;
    // A model without a bundle name has nothing to load; its key is logged and the walk goes on.
    if (node.assetbundle.empty()) {
      QLog::LogError("{0}", node.Key());
      return nullptr;
    }
    const auto [mesh, chartlet] = TerrainHelper::GetSceneComponentBundle(node.assetbundle);
    // Nodes that share a bundle share one entry here and in assetsLoaders, because try_emplace
    // ignores the repeats. These urls carry the prefix, unlike the paths in wait.
    mAssistantAssetsDataURL.try_emplace(node.assetbundle, prefix + mesh, prefix + chartlet);
    assetsLoaders.try_emplace(node.assetbundle);
    if (!Contains(wait, mesh) && !Contains(wait, chartlet)) {
      wait.push_back(mesh);
      wait.push_back(chartlet);
    }
    return nullptr;
  });
}

void SceneLoadArticle::FlushArticleAnimAsset(std::vector<std::string>& wait) {
  // Works on the tree held by the animation product, not on the scene's main tree, and adds
  // nothing when that product has no data.
  const auto& tree = SceneProductFactory<ModelAnimProduct>::CreateProduct().Data();
  if (!tree) return;
  ListArticleBundles(*tree, wait);
  const std::string prefix = Util::GetAssetPath("");
  tree->Iterator([&](SceneArticle& node) -> SceneArticle* {
    if (node.animAssetbundle.empty()) return nullptr;
    const std::string anim = TerrainHelper::GetScenAnimationBundle(node.animAssetbundle);
    // The suffix keeps the animation url apart from the mesh and texture urls of a bundle with the
    // same name: "door" is stored under "door_anim".
    mAssistantAssetsDataURL.try_emplace(node.animAssetbundle + "_anim", prefix + anim,
                                        std::string());
    AppendOnce(wait, anim);
    return nullptr;
  });
}

void SceneLoadArticle::OnArticleBundlesLoaded(const std::shared_ptr<WWWLoaderBatch>& batch) {
  if (!batch) return;
  // Urls are lowered to match the form the batch manager keeps. An empty url, used for a half that
  // does not exist, gives no loader.
  auto find = [&batch](const std::string& url) -> std::shared_ptr<WWWLoader> {
    if (url.empty()) return nullptr;
    return batch->FindDependentLoaderInQueue(StringUtil::ToLower(url));
  };
  auto mat = mAssistantAssetsDataURL.find(materialKey);

  if (materialDatesDic.empty() && mat != mAssistantAssetsDataURL.end()) {
    if (auto loader = find(mat->second.first)) {
      for (const auto& asset : loader->LoadAll()) {
        auto text = std::dynamic_pointer_cast<host::TextAsset>(asset);
        // The first text asset of a name wins, and one that cannot be parsed is left out of the
        // table.
        if (!host::Alive(text) || materialDatesDic.contains(text->name())) continue;
        if (auto dates = ReadMaterialDates(text->text())) materialDatesDic[text->name()] = dates;
      }
    }
  }
  // The names were entered with empty pairs when the bundles were listed; here they get their mesh
  // and texture loaders, either of which may be null. This has to precede BuildSkyBox, which takes
  // its texture loader from this map.
  for (auto& [name, pair] : assetsLoaders) {
    auto urls = mAssistantAssetsDataURL.find(name);
    if (urls == mAssistantAssetsDataURL.end()) continue;
    pair = {find(urls->second.first), find(urls->second.second)};
  }
  // The plain product makes the objects that the model product then fills.
  SceneProductFactory<NomalProduct>::CreateProduct().Execute();
  BuildSkyBox(CurrentScene());
  SceneProductFactory<ModelProduct>::CreateProduct().Execute();
  // The reference is given up only after the products and the sky box have run, since BuildSkyBox
  // still loads textures through the batch's loaders.
  batch->SetBatchRefCount(batch->BatchRefCount() - 1);
  if (BatchManager* batches = BatchManager::instance()) {
    batches->TryReleaseBatchImmediate(batch, false);
  }
}

void SceneLoadArticle::BuildSkyBox(const std::string& scene) {
  auto entry = sceneObjDetailDIC.find(scene);
  if (entry == sceneObjDetailDIC.end()) return;
  auto main = entry->second.find(ArticleAssetType::Main);
  if (main == entry->second.end() || !main->second) return;
  const std::shared_ptr<SceneArticle>& sky = main->second->skyBoxNode;
  if (!sky || sky->assetbundle.empty()) return;
  // The pair is looked up under the fixed name "skybox", not under the node's own bundle name.
  // Without an entry of that name the current sky box stays as it is.
  auto pair = assetsLoaders.find("skybox");
  if (pair == assetsLoaders.end() || sky->matList.empty()) return;
  const std::string& material_name = sky->matList.front();
  auto dates = materialDatesDic.find(material_name);
  std::shared_ptr<host::Shader> shader;
  if (dates != materialDatesDic.end() && dates->second) {
    shader = ShaderManager::Instance().FindShader(dates->second->shader);
  }
  // A shader can only come from a valid material record, so past this check dates->second is known
  // to be set and is read without another test.
  if (!shader) {
    QLog::LogWarning("sky box loaded fail, please material info, {0}", material_name);
    return;
  }
  auto material = host::Material::Create(shader, material_name);
  host::RenderSettings::SetSkybox(material);
  const std::shared_ptr<WWWLoader>& chartlet = pair->second.second;
  for (const SerializaMaterialAttribute& attribute : dates->second->materialAttributes) {
    // Attributes without a texture are passed over. Item1 names the material's texture slot and
    // Item3 the texture to load from the bundle; a texture that fails to load leaves its slot
    // unset.
    if (!attribute.attributeTex || !chartlet) continue;
    auto texture = std::dynamic_pointer_cast<host::Texture2D>(
        chartlet->Load(attribute.attributeTex->Item3.textureName));
    if (host::Alive(texture)) material->SetTexture(attribute.attributeTex->Item1, texture);
  }
}

// ---- Release and nodes ------------------------------------------------------------------------

void SceneLoadArticle::ReleaseAssets() {
  // A scene entered before builds again from its cached tree; a new one gets its tree when read.
  std::shared_ptr<SceneArticleTree> cached;
  if (auto entry = sceneObjDetailDIC.find(CurrentScene()); entry != sceneObjDetailDIC.end()) {
    if (auto main = entry->second.find(ArticleAssetType::Main); main != entry->second.end()) {
      cached = main->second;
    }
  }
  // With no cached tree this still clears both products, so the next scene does not build the
  // previous one's articles.
  InitProducts(cached);
  // The handles are needed to destroy the textures and materials, so the maps are cleared only
  // after both loops.
  for (auto& [name, texture] : sceneArticleTextures) {
    if (host::Alive(texture)) host::Object::DestroyImmediate(texture);
  }
  for (auto& [name, material] : mSceneMatDic) {
    if (host::Alive(material)) host::Object::DestroyImmediate(material);
  }
  host::AssetBundle::UnloadUnusedAssets();
  // sceneObjDetailDIC and materialDatesDic are deliberately absent from the clearing here: a
  // revisited scene finds its tree in the first, and AllocationConfigLoader skips the material
  // bundle while the second is filled.
  assetsLoaders.clear();
  sceneArticleTextures.clear();
  mSceneMatDic.clear();
  CommonProxy::DoUnloadUnusedAssets(true);
}

std::shared_ptr<host::SceneObject> SceneLoadArticle::CreateNode(SceneArticle& node) {
  auto object = host::SceneObject::Create(node.Key());
  ResetInfo(*object, node);
  // The link from node to object lets later steps that walk the tree reach what was made for it;
  // calling this again for the same node replaces the link.
  node.go = object;
  return object;
}

// Overwrites the local position, rotation and scale with the node's values, so repeated calls do
// not add up. The rotation is stored as three Euler angles and converted to a quaternion.
void SceneLoadArticle::ResetInfo(host::SceneObject& object, const SceneArticle& node) {
  host::Transform& t = *object.transform();
  t.SetLocalPosition({static_cast<float>(node.position.x), static_cast<float>(node.position.y),
                      static_cast<float>(node.position.z)});
  t.SetLocalRotation(host::Quaternion::Euler(static_cast<float>(node.rotate.x),
                                             static_cast<float>(node.rotate.y),
                                             static_cast<float>(node.rotate.z)));
  t.SetLocalScale({static_cast<float>(node.scale.x), static_cast<float>(node.scale.y),
                   static_cast<float>(node.scale.z)});
}

}  // namespace orv
