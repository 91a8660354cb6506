/*
 * Loads an article's clips, material descriptions and meshes in one batch, and assembles the model
 * as the loaders complete. CreateWithConfig resets the build state and queues the loaders; a
 * material that needs further textures opens a second batch for them. The completion handlers
 * record their result in shared flags and pending counts, then call LoadedSucceed, which does
 * nothing final until mesh, materials and clips are ready. Finished materials travel through the
 * model cache by name, while mesh objects wait in tempMeshObject under their component name.
 */
#include "engine/models/scene_article_object_spawn.h"

#include <any>
#include <exception>
#include <utility>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/string_util.h"
#include "engine/log/q_log.h"
#include "engine/models/material_manager.h"
#include "engine/models/template_factory_manager.h"
#include "engine/resources/batch_manager.h"
#include "engine/resources/shader_manager.h"
#include "host/anim/animation.h"
#include "host/anim/animation_clip.h"
#include "host/assets/asset_types.h"
#include "host/render/renderer.h"

namespace orv {
namespace {

constexpr const char* kCharacterBase = "characterbase";
constexpr const char* kCharacterBaseBundle = "_characterbase.assetpk";

// The pointer form of any_cast gives null for a value of another type instead of throwing, so a
// missing and a mistyped parameter look the same to the caller.
const std::string* StringParam(const std::vector<std::any>& params, size_t index) {
  return index < params.size() ? std::any_cast<std::string>(&params[index]) : nullptr;
}

// The object's own renderer wins over one further down. The object must not be null, as it is
// dereferenced without a test.
std::shared_ptr<host::Renderer> RendererOf(const std::shared_ptr<host::SceneObject>& obj) {
  if (auto own = obj->GetComponent<host::Renderer>()) return own;
  return obj->GetComponentInChildren<host::Renderer>(true);
}

}  // namespace

std::string SceneArticleObjectSpawn::SceneBundle(const std::string& name) {
  return "model/scene/" + name + ".assetpk";
}

std::string SceneArticleObjectSpawn::AnimationBundle(const std::string& name) {
  return "scene/component/" + name + "_anim.assetpk";
}

SceneArticleObjectSpawn::SceneArticleObjectSpawn(int id, int sceneKey, EntityType entityType,
                                                 bool useDummy, bool rapidCreate, bool isAnim)
    : ObjectSpawn(id, sceneKey, entityType, useDummy, rapidCreate), is_anim(isAnim) {
  // Both ends carry a slash because bundle names are appended directly: with an OS type of
  // "android", mesh "oak" is requested as "/assetbundle/android/model/scene/oak.assetpk".
  platformAssetBundle = "/assetbundle/" + CommonProxy::GetOsType() + "/";
}

SceneArticleObjectSpawn::BatchPtr SceneArticleObjectSpawn::NewBatch() {
  // shared_from_this needs the spawn to be owned by a shared_ptr already, so this cannot run from
  // the constructor. The captured pointer keeps the spawn alive for as long as the batch holds its
  // callback.
  auto self = std::static_pointer_cast<SceneArticleObjectSpawn>(shared_from_this());
  auto batch = BatchManager::instance()->CreateBatchLoader(
      [self](const BatchPtr& b) { self->AssetLoadingComplete(b); }, NotFoundHandler(),
      mRapidCreate);
  batch->SetBatchName("SceneArticleObjectSpawn");
  return batch;
}

void SceneArticleObjectSpawn::AddLoader(const BatchPtr& batch, const std::string& bundle,
                                        WWWLoader::LoadCompleteCallBackUpLayer handler,
                                        const std::vector<std::string>& params) {
  // A loader that is already complete calls its handler while it is added: the request's
  // parameters go onto the loader first, whichever comes first.
  auto appended = std::make_shared<bool>(false);
  // The flag sits behind a shared_ptr because the lambda is copied into the handler: both copies
  // see the same flag, so the parameters are added once, whether the handler or the call at the
  // end of AddLoader gets there first. A null loader leaves the flag unset.
  auto append = [params, appended](const LoaderPtr& l) {
    if (*appended || !l) return;
    *appended = true;
    for (const auto& p : params) l->assetParams().emplace_back(p);
  };
  auto loader = BatchManager::instance()->AddDependentLoaderToBatch(
      batch, platformAssetBundle + bundle,
      [append, handler = std::move(handler)](const LoaderPtr& l) {
        append(l);
        handler(l);
      },
      assetPRIType);
  append(loader);
}

void SceneArticleObjectSpawn::CreateWithConfig(const VisualPropertyInfo& description) {
  vpi = description;
  // Results of an earlier build are dropped before anything is queued, so that its flags, counts,
  // meshes or clips cannot complete this one.
  cacheLoader.clear();
  tempMeshObject.clear();
  mMeshObjectLoaded = mMeshMaterialLoaded = mObjectAnimLoaded = false;
  mPendingMaterialLoaders = mPendingTextureLoaders = 0;
  mClips.clear();
  SetTemplateKey(mTemplateKey);
  if (TryUseDummyRes(description)) return;
  if (!vpi.CheckIsValidSceneArticle()) {
    QLog::LogWarning("Create SceneArticleObjectSpawn failed:no scene article name, sceneKey = {0}",
                     mSceneKey);
    return;
  }
  if (!BatchManager::instance()) return;
  auto batch = NewBatch();
  // Set before the first AddLoader, which reads it; the texture loaders queued later by
  // SceneMatLoadCompalete use the same priority.
  assetPRIType = mRapidCreate ? AssetPRI::DownloadPRI_High : AssetPRI::DownloadPRI_Common;
  auto self = std::static_pointer_cast<SceneArticleObjectSpawn>(shared_from_this());
  // Decided first: a loader already complete calls its handler while it is added. An animated
  // article loads its clips in the same batch; without a clip set nothing is awaited.
  mObjectAnimLoaded = !is_anim || vpi.animName().empty();
  if (!mObjectAnimLoaded) {
    AddLoader(batch, AnimationBundle(vpi.animName()),
              [self](const LoaderPtr& l) { self->AnimLoadComplete(l); }, {});
  }
  for (const auto& [component, materialComponent] : vpi.MeshMaterialDic()) {
    // Counted before the loader is added, because its handler may run during the add and lowers
    // the count again.
    ++mPendingMaterialLoaders;
    AddLoader(batch, SceneBundle(materialComponent),
              [self](const LoaderPtr& l) { self->SceneMatLoadCompalete(l); }, {materialComponent});
  }
  ModelResourceManager* cache = ModelResourceManager::GetInstance();
  for (const auto& mesh : vpi.meshName()) {
    if (cache && cache->TryGetCacheMesh(mesh)) continue;
    // The first parameter listed for a mesh is its component name. InitSceneMesh files the object
    // under it, and LoadedSucceed matches it against the keys of MeshMaterialDic. A mesh without
    // an entry is filed under an empty name.
    const auto params = vpi.ParamList().find(mesh);
    AddLoader(
        batch, SceneBundle(mesh), [self](const LoaderPtr& l) { self->MeshLoadCompalete(l); },
        params == vpi.ParamList().end() ? std::vector<std::string>{} : params->second);
  }
  if (batch->totalDependentAssetNumInQueue() > 0) {
    batch->CmpInsertElementToBatch();
  } else {
    // With nothing queued, the empty batch is given up and the build is reported finished here.
    WWWLoaderBatch::ClearBatch(batch);
    SetFinishedLoadAsset(true);
    SetTemplateFactoryReady();
  }
}

void SceneArticleObjectSpawn::MeshLoadCompalete(const LoaderPtr& loader) {
  if (!loader) return;
  // Only a bundle whose url ends this way supplies the mesh object:
  // "model/scene/oak_characterbase.assetpk" is kept, "model/scene/oak.assetpk" is not.
  // InitSceneMesh finds the loader through this entry and returns early without it.
  if (StringUtil::CustomEndsWith(loader->url(), kCharacterBaseBundle))
    cacheLoader[kCharacterBase] = loader;
  InitSceneMesh();
  LoadedSucceed();
  loader->SetWWWLoaderRefCount(loader->WWWLoaderRefCount() - 1);
}

void SceneArticleObjectSpawn::InitSceneMesh() {
  auto it = cacheLoader.find(kCharacterBase);
  if (it == cacheLoader.end() || !it->second) return;
  const LoaderPtr& loader = it->second;
  if (TemplateFactoryManager* factories = TemplateFactoryManager::GetInstance())
    mTemplateFactory = factories->GetTemplateFactory(mTemplateKey);
  std::shared_ptr<host::SceneObject> obj;
  // A live template object is copied in preference to instantiating the asset from the bundle
  // again.
  if (mTemplateFactory && host::Alive(mTemplateFactory->GetTemplateScenode())) {
    obj = host::Object::Instantiate(mTemplateFactory->GetTemplateScenode());
  } else {
    obj = loader->LoadByInstantiate(kCharacterBase);
  }
  if (!host::Alive(obj)) return;
  const std::string* component = StringParam(loader->assetParams(), 0);
  const std::string name = component ? *component : std::string();
  // This name is provisional and survives only when the article has none: component "oak" then
  // gives both object and article the name "oak_characterbase". With the article name "gate", the
  // object ends up as "gate".
  obj->SetName(name + "_characterbase");
  if (vpi.SceneArticleName().empty()) vpi.SetSceneArticleName(obj->name());
  obj->SetName(vpi.SceneArticleName());
  KeepBuiltObject(obj);
  if (!host::Alive(obj)) return;
  mMeshObjectLoaded = true;
  // Keyed by component, not by the object's final name, since LoadedSucceed looks it up by
  // component.
  tempMeshObject[name] = obj;
}

// May be called repeatedly for one material: the cache entry is set each time, but the reference
// is taken only when the name is new to the set. A material with two loaded textures passes here
// three times and adds one reference.
void SceneArticleObjectSpawn::CacheMaterial(const std::shared_ptr<host::Material>& material) {
  ModelResourceManager* cache = ModelResourceManager::GetInstance();
  if (!material || !cache) return;
  cache->SetResCache(material, ResCacheType::MaterialType, material->name(), mEntityType);
  // The spawn's own reference keeps a material shown by the template from being evicted.
  if (mReferencedMaterials.insert(material->name()).second)
    AddDependResKey(ResCacheType::MaterialType, material->name());
}

void SceneArticleObjectSpawn::SceneMatLoadCompalete(const LoaderPtr& loader) {
  if (!loader) return;
  const auto& assets = loader->LoadAll();
  const std::string* component = StringParam(loader->assetParams(), 0);
  auto textureBatch = NewBatch();
  auto self = std::static_pointer_cast<SceneArticleObjectSpawn>(shared_from_this());
  int textureLoaders = 0;
  // A material bundle holds one description: its first asset makes one material.
  if (component && !assets.empty()) {
    // A description that is missing or does not parse throws, and the catch below turns that into
    // a warning. The pending count is still lowered afterwards, so one bad material does not hold
    // up the others.
    try {
      auto& pool = materialDatasCachePool();
      MaterialDatesPtr description;
      // Parsed descriptions are shared by material name, so the text is read only the first time a
      // name is met.
      if (auto it = pool.find(*component); it != pool.end()) {
        description = it->second;
      } else {
        auto text = std::dynamic_pointer_cast<host::TextAsset>(assets.front());
        if (!text) throw std::runtime_error("the first asset is not a text asset");
        description = ReadMaterialDates(text->text());
        if (!description) throw std::runtime_error("the material description does not parse");
        pool[*component] = description;
      }
      std::shared_ptr<host::Material> material;
      bool applied = false;
      if (auto shader = ShaderManager::Instance().FindShader(description->shader)) {
        material = host::Material::Create(shader, *component);
        std::string error;
        applied = MaterialManager::AnalysisMaterial(description.get(), material.get(), &error);
        if (!applied) {
          // Half applied: a plain default-shader material of that name, without textures.
          QLog::LogError("{0} {1} \n {2}", *component, loader->url(), error);
          material =
              host::Material::Create(ShaderManager::Instance().GetDefaultShader(), *component);
          CacheMaterial(material);
        }
      }
      if (material && applied) {
        static const TextureTable kNoTextures;
        const TextureTable& sceneTextures = SceneTexturesFun ? SceneTexturesFun() : kNoTextures;
        for (const auto& attribute : description->materialAttributes) {
          if (!attribute.attributeTex) continue;
          const std::string& textureName = attribute.attributeTex->Item3.textureName;
          if (auto held = sceneTextures.find(textureName); held != sceneTextures.end()) {
            // The scene already holds it: set it rather than load it again.
            material->SetTexture(attribute.attributeTex->Item1, held->second);
            continue;
          }
          // Texture bundles carry a "_png" suffix: "bark" is fetched from
          // "model/scene/bark_png.assetpk".
          auto textureLoader = BatchManager::instance()->AddDependentLoaderToBatch(
              textureBatch, platformAssetBundle + SceneBundle(textureName + "_png"),
              [self](const LoaderPtr& l) { self->SceneMatTexLoadComplate(l); }, assetPRIType);
          if (!textureLoader) continue;
          // SceneMatTexLoadComplate reads these by position and exact type: the material first,
          // then its description.
          textureLoader->assetParams().emplace_back(material);
          textureLoader->assetParams().emplace_back(description);
          ++textureLoaders;
        }
        // Cached at once: a material whose textures all come from the scene, or that has none,
        // is complete now.
        CacheMaterial(material);
      }
    } catch (const std::exception& e) {
      QLog::LogWarning("Scene Article ObjectSpawn material {0} failed: {1}", *component, e.what());
    }
  }
  // The materials are ready only when both counts are down. With two bundles, the first needing
  // two textures, the counts go from 2 and 0 to 1 and 2; the second, needing none, makes them 0
  // and 2, so the flag stays false until both textures have arrived.
  --mPendingMaterialLoaders;
  mPendingTextureLoaders += textureLoaders;
  if (textureLoaders == 0) {
    WWWLoaderBatch::ClearBatch(textureBatch);
    mMeshMaterialLoaded = mPendingMaterialLoaders <= 0 && mPendingTextureLoaders <= 0;
    LoadedSucceed();
  } else {
    mMeshMaterialLoaded = false;
    // Inserted after the texture count is raised, so handlers that run from here on lower a count
    // that already includes them.
    textureBatch->CmpInsertElementToBatch();
  }
  loader->SetWWWLoaderRefCount(loader->WWWLoaderRefCount() - 1);
}

void SceneArticleObjectSpawn::SceneMatTexLoadComplate(const LoaderPtr& loader) {
  if (!loader) return;
  const auto& params = loader->assetParams();
  if (params.size() < 2) return;
  const auto* material = std::any_cast<std::shared_ptr<host::Material>>(&params[0]);
  const auto* description = std::any_cast<MaterialDatesPtr>(&params[1]);
  if (!material || !*material || !description || !*description) return;
  // The loader does not say which attribute it was queued for, so each textured attribute is tried
  // by name and those the bundle cannot supply are left alone. A texture used by two attributes is
  // set on both.
  for (const auto& attribute : (*description)->materialAttributes) {
    if (!attribute.attributeTex) continue;
    auto texture = std::dynamic_pointer_cast<host::Texture2D>(
        loader->Load(attribute.attributeTex->Item3.textureName));
    if (texture) (*material)->SetTexture(attribute.attributeTex->Item1, texture);
  }
  CacheMaterial(*material);
  loader->SetWWWLoaderRefCount(loader->WWWLoaderRefCount() - 1);
  --mPendingTextureLoaders;
  mMeshMaterialLoaded = mPendingMaterialLoaders <= 0 && mPendingTextureLoaders <= 0;
  LoadedSucceed();
}

void SceneArticleObjectSpawn::AnimLoadComplete(const LoaderPtr& loader) {
  if (!loader) return;
  for (const auto& asset : loader->LoadAll()) {
    if (auto clip = std::dynamic_pointer_cast<host::AnimationClip>(asset)) mClips.push_back(clip);
  }
  // Set even when the bundle held no clip, so the build still completes, just without animation.
  mObjectAnimLoaded = true;
  LoadedSucceed();
  loader->SetWWWLoaderRefCount(loader->WWWLoaderRefCount() - 1);
}

void SceneArticleObjectSpawn::LoadedSucceed() {
  // Runs as soon as mesh and materials are there, even if clips are still awaited, and may
  // therefore repeat on a later call. A missing material, object or renderer is logged and
  // skipped; it does not stop the build.
  if (mMeshObjectLoaded && mMeshMaterialLoaded) {
    ModelResourceManager* cache = ModelResourceManager::GetInstance();
    for (const auto& [component, materialComponent] : vpi.MeshMaterialDic()) {
      auto material = cache ? cache->TryGetCacheMaterial(materialComponent) : nullptr;
      if (!material) {
        QLog::LogWarning("no set material fail: " + materialComponent);
        continue;
      }
      auto it = tempMeshObject.find(component);
      if (it == tempMeshObject.end()) {
        QLog::LogWarning("no set mesh object fail: " + component);
        continue;
      }
      auto renderer = host::Alive(it->second) ? RendererOf(it->second) : nullptr;
      if (!renderer) {
        QLog::LogWarning("Scene Article ObjectSpawn LoadedSucceed [{0}] rendererObject is null!! ",
                         component);
        continue;
      }
      renderer->SetSharedMaterials({material});
    }
    mMeshMaterialLoaded = true;
  }
  // An animated article whose mesh and materials came first stops here; AnimLoadComplete then sets
  // its flag and calls again, and that call goes through.
  if (is_anim && !mObjectAnimLoaded) return;
  if (!mMeshObjectLoaded || !mMeshMaterialLoaded) return;
  if (!mClips.empty()) {
    for (const auto& [component, obj] : tempMeshObject) {
      if (!host::Alive(obj)) continue;
      auto animation = obj->GetComponent<host::Animation>();
      if (!animation) animation = obj->AddComponent<host::Animation>();
      if (!animation) continue;
      for (const auto& clip : mClips) animation->AddClip(clip, clip->name());
    }
    // Emptied so that a further call does not add the same clips again.
    mClips.clear();
  }
  SetFinishedLoadAsset(true);
  SetTemplateFactoryReady();
}

}  // namespace orv
