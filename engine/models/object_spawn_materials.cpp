// The material and texture operations of ObjectSpawn: a model's material made from a material
// bundle (a JSON description or a ready material asset), and the texture batch that loads the
// textures a description names, each from a bundle of its own.
#include <any>
#include <exception>
#include <stdexcept>

#include "engine/foundation/common_const.h"
#include "engine/foundation/string_util.h"
#include "engine/log/q_log.h"
#include "engine/models/material_manager.h"
#include "engine/models/model_registry.h"
#include "engine/models/object_spawn.h"
#include "engine/resources/batch_manager.h"
#include "engine/resources/shader_manager.h"
#include "host/assets/asset_bundle.h"
#include "host/assets/asset_types.h"

namespace orv {
namespace {

// The file name without its extension, with every `remove` taken out.
std::string AssetNameOf(const std::string& path, const std::string& remove) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is kept.
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
  // Removes `remove` anywhere in the name, not just at its end: "model/pet/cat_mat.assetpk" with
  // "_mat" gives "cat". `remove` must not be empty, or the loop would not end.
  for (size_t at = name.find(remove); at != std::string::npos; at = name.find(remove, at))
    name.erase(at, remove.size());
  return name;
}

// Gives null for an index past the end and for a value of another type, where the reference form
// of any_cast would throw. T must be the exact stored type. The pointer refers into the vector, so
// it must not be used after the vector grows.
template <typename T>
const T* ParamAt(const std::vector<std::any>& params, size_t index) {
  return index < params.size() ? std::any_cast<T>(&params[index]) : nullptr;
}

std::shared_ptr<host::Texture2D> CachedTexture(const std::string& name) {
  auto* cache = ModelResourceManager::GetInstance();
  return cache ? cache->TryGetCacheTexture2D(name) : nullptr;
}

}  // namespace

// Tries three sources in order: the pool of parsed descriptions, a text asset with a description,
// and a ready material asset. An exception from any step ends with the default-shader material,
// whereas a plain missing asset leaves `material` null.
void ObjectSpawn::LoadMaterialFromBundle(std::shared_ptr<host::Material>& material,
                                         WWWLoader& loader, const std::string& matPath) {
  try {
    const std::string assetName = AssetNameOf(matPath, "_mat");
    MaterialDatesPtr description;
    // A pooled description saves the load and the parse. `text` then stays null, and the steps
    // that test it are skipped.
    if (auto it = materialDatasCachePool().find(assetName); it != materialDatasCachePool().end())
      description = it->second;
    std::shared_ptr<host::TextAsset> text;
    if (!description) {
      text =
          std::dynamic_pointer_cast<host::TextAsset>(loader.Load(assetName, host::AssetKind::Text));
      // A bundle without this text is not an error, since it may hold a ready material. A text
      // that does not parse is one, and goes to the catch below.
      if (text) {
        description = ReadMaterialDates(text->text());
        if (!description) throw std::runtime_error("the material description does not parse");
      }
    }
    if (description) {
      auto& shaders = ShaderManager::Instance();
      material = host::Material::Create(shaders.FindShader(description->shader));
      // A description that cannot be applied leaves a half-set material: the default-shader
      // material below takes its place, and the texture step does not run.
      std::string error;
      if (!MaterialManager::AnalysisMaterial(description.get(), material.get(), &error))
        throw std::runtime_error(error);
      if (text) {
        // Pooled only after AnalysisMaterial has succeeded, so a description that cannot be
        // applied is not reused by later spawns.
        materialDatasCachePool().emplace(text->name(), description);
        material->SetName(text->name());
      }
    } else {
      material = std::dynamic_pointer_cast<host::Material>(
          loader.Load(assetName, host::AssetKind::Material));
    }
    if (!material) {
      QLog::LogWarning("Model materil is null ! matPath = {0}, matName = {1}", matPath, assetName);
      // Returns before the texture step, which needs a material to set the textures on.
      return;
    }
    LoadAllTextureByConfig(material, description, matPath);
    // Comes last because the text's name is still read above.
    if (text) host::AssetBundle::UnloadAsset(text);
  } catch (const std::exception& e) {
    // Logs the name of the failed material before the next line replaces it.
    QLog::LogError("{0} {1} \n {2}", material ? material->name() : std::string(), loader.url(),
                   e.what());
    material = host::Material::Create(ShaderManager::Instance().GetDefaultShader());
  }
}

void ObjectSpawn::LoadAllTextureByConfig(std::shared_ptr<host::Material>& material,
                                         const MaterialDatesPtr& description,
                                         const std::string& matPath) {
  // A ready material asset comes without a description, so no texture batch is made for it.
  if (!description || !material) return;
  // The cache is made first: making it starts its description table afresh.
  if (!ModelResourceManager::GetInstance()) return;
  // Registered under the name the spawns cache the material by: evicting the material finds its
  // description there and gives back the texture references it took.
  ModelResourceManager::AddMaterialTextureProperty(matPath, description);
  auto* batches = BatchManager::instance();
  if (!batches) return;
  // Both callbacks hold this pointer, which keeps the spawn alive until the batch lets go of them.
  auto self = shared_from_this();
  auto batch =
      batches->CreateBatchLoader([self](const BatchPtr& b) { self->MatTexturesLoadingComplete(b); },
                                 [self](const BatchPtr& b, const std::string& url) {
                                   self->MatTexturesNotFoundHandle(b, url);
                                 },
                                 mRapidCreate);
  batch->SetBatchName("MatTexturesBatch");
  batch->batchParams().clear();
  // The material at index 0 and the description at index 1 must go in before any loader is added:
  // ForEachTextureEntry looks for the first loader's position at index 2.
  batch->batchParams().emplace_back(material);
  batch->batchParams().emplace_back(description);
  for (const auto& attribute : description->materialAttributes) {
    if (!attribute.attributeTex) continue;
    // A texture "skin" is requested as "/skin_png", and AddLoadMatTextureBatch reduces that to
    // "skin" again for the cache and the bundle lookup.
    AddLoadMatTextureBatch(attribute.attributeTex->Item1,
                           "/" + attribute.attributeTex->Item3.textureName + "_png", material,
                           matPath, batch);
  }
  // The queue stays empty when each texture was already cached or there was none to load, and the
  // batch is then cleared at once. Otherwise it is submitted only now, when its loaders and their
  // positions are complete.
  if (batch->totalDependentAssetNumInQueue() == 0) {
    WWWLoaderBatch::ClearBatch(batch);
  } else {
    batch->CmpInsertElementToBatch();
  }
}

void ObjectSpawn::AddLoadMatTextureBatch(const std::string& propertyName,
                                         const std::string& texturePath,
                                         const std::shared_ptr<host::Material>& material,
                                         const std::string& matPath, const BatchPtr& batch) {
  if (texturePath.empty()) return;
  const std::string textureName = AssetNameOf(texturePath, "_png");
  if (CommonConst::ModelUseWebp) {
    bool set = false;
    TrySetTextureWithoutAlphaProperty(material, textureName, propertyName, set);
    // `set` is also true when the material lacks the property, so no bundle is loaded for a
    // texture that could not be used.
    if (set) return;
  } else {
    std::string alphaProperty;
    bool mainSet = false;
    bool alphaSet = false;
    TrySetTextureWithAlphaProperty(material, textureName, propertyName, alphaProperty, mainSet,
                                   alphaSet);
    // Both halves must be settled to skip the load; a cached main texture without its alpha
    // partner still causes one.
    if (mainSet && alphaSet) return;
  }
  // The path starts with "/", so a path format's "{0}" receives it whole (double slash kept).
  auto loader = BatchManager::instance()->AddDependentLoaderToBatch(
      batch, GetResPath(texturePath), nullptr, LoaderPriority(), false);
  // No position is stored for a missing loader, since positions are matched to the queue by index.
  if (!loader) return;
  // Must be read before the entry is appended. If another request already left four items on a
  // shared loader, this stores 4 and the new entry takes indexes 4 to 7.
  batch->batchParams().emplace_back(static_cast<int>(loader->assetParams().size()));
  auto& params = loader->assetParams();
  // The order of these four items is fixed: DecodeTextureNomal reads the property at position + 1
  // and the texture name at position + 2.
  params.emplace_back(ModelAssetType::TextureAsset);
  params.emplace_back(propertyName);
  params.emplace_back(textureName);
  params.emplace_back(matPath);
  // Marked as loading before AddThreadTextureCnt runs, because that method reports a texture that
  // is not loading as arrived straight away.
  ModelRegistry::AddLoadingTexture(textureName);
  AddThreadTextureCnt(material->name(), textureName);
}

void ObjectSpawn::ForEachTextureEntry(const BatchPtr& batch,
                                      const std::function<void(WWWLoader&, int)>& visit) {
  const auto& loaders = batch->dependentLoaderQueue();
  for (size_t i = 0; i < loaders.size(); ++i) {
    const auto& loader = loaders[i];
    if (!loader || loader->assetParams().size() < 4) return;
    // The second loader, with i = 1, finds its position at index 3, behind the material and the
    // description.
    const int* position = ParamAt<int>(batch->batchParams(), i + 2);
    if (!position) return;
    visit(*loader, *position);
  }
}

void ObjectSpawn::MatTexturesLoadingComplete(const BatchPtr& batch) {
  if (batch) {
    // The batch's textures are no longer on their way, whatever it brought.
    ForEachTextureEntry(batch, [](WWWLoader& loader, int position) {
      if (auto* name = ParamAt<std::string>(loader.assetParams(), position + 2))
        ModelRegistry::SubLoadingTexture(*name);
    });
  }
  // Runs after the loop above, so a failed batch does not leave its textures marked as loading.
  // EMPTY then records that the factory has no usable build.
  if (!WWWLoaderBatch::CheckBatchValid(batch)) {
    if (mTemplateFactory) mTemplateFactory->SetFactoryStatus(FactoryStatus::EMPTY);
    return;
  }
  // Decoding comes before the readiness step, because it reports each texture as arrived and
  // SetTemplateFactoryReady asks the factory whether its dependencies are complete.
  HandleLoadingMatTexturesComplete(batch);
  SetTemplateFactoryReady();
}

void ObjectSpawn::HandleLoadingMatTexturesComplete(const BatchPtr& batch) {
  const auto* stored = ParamAt<std::shared_ptr<host::Material>>(batch->batchParams(), 0);
  // Without a stored material this is null, and the entries are still walked so that their
  // textures get reported.
  std::shared_ptr<host::Material> material = stored ? *stored : nullptr;
  ForEachTextureEntry(batch, [this, &material](WWWLoader& loader, int position) {
    DecodeTextureNomal(material, loader, position);
  });
  // Lowered once for the whole batch, after the last entry has been decoded, as decoding still
  // loads from the batch's loaders.
  batch->SetBatchRefCount(batch->BatchRefCount() - 1);
}

void ObjectSpawn::DecodeTextureNomal(std::shared_ptr<host::Material>& material, WWWLoader& loader,
                                     int position) {
  const auto& params = loader.assetParams();
  // Position 4 needs at least eight items. The sign is tested first because -1 converted to size_t
  // wraps, and adding 4 would give 3, which a short list could satisfy.
  if (position < 0 || params.size() < static_cast<size_t>(position) + 4) return;
  const auto* property = ParamAt<std::string>(params, position + 1);
  const auto* texture = ParamAt<std::string>(params, position + 2);
  if (!property || !texture) return;
  // Copies: the loader's entries may grow while this runs.
  const std::string propertyName = *property;
  const std::string textureName = *texture;
  bool set = false;
  // Looks in the cache again, since another batch may have brought the same texture after this one
  // was requested.
  TrySetTextureWithoutAlphaProperty(material, textureName, propertyName, set);
  if (!set) {
    // A name ending in "_rawformat" takes the path that also puts the texture in the cache. The
    // other path sets it on the material without caching it.
    if (StringUtil::CustomEndsWith(textureName, RawFormatPostFixName)) {
      DecodeTextureFromBundleDirectly(loader, material, textureName, propertyName);
    } else if (auto loaded = std::dynamic_pointer_cast<host::Texture2D>(
                   loader.Load(textureName, host::AssetKind::Texture))) {
      if (material) material->SetTexture(propertyName, loaded);
    } else {
      // Reported as arrived all the same: the model must not wait for a texture that never
      // comes.
      QLog::LogWarning("Load mainText bytes from bundle failed! matName = {0}, texName={1} ",
                       material ? material->name() : std::string(), textureName);
    }
  }
  // Reached whether the texture came from the cache, from the bundle or not at all, so the wait
  // for it ends in each case.
  if (ModelRegistry* models = ModelRegistry::Current()) models->AsyncTextureBack(textureName);
}

void ObjectSpawn::DecodeTextureFromBundleDirectly(WWWLoader& loader,
                                                  const std::shared_ptr<host::Material>& material,
                                                  const std::string& textureName,
                                                  const std::string& propertyName) {
  auto texture = std::dynamic_pointer_cast<host::Texture2D>(
      loader.Load(textureName, host::AssetKind::Texture));
  if (!texture) {
    QLog::LogWarning("DecodeTextureFromBundleDirectly failed! matName = {0}, texName={1} ",
                     material ? material->name() : std::string(), textureName);
    return;
  }
  // Named and cached before it is set, because TrySetModelMaterialTexture takes a cache reference
  // under this same name.
  texture->SetName(textureName);
  if (auto* cache = ModelResourceManager::GetInstance())
    cache->SetResCache(texture, ResCacheType::TextureType, textureName, mEntityType);
  TrySetModelMaterialTexture(propertyName, textureName, texture, material);
}

bool ObjectSpawn::TrySetModelMaterialTexture(const std::string& propertyName,
                                             const std::string& textureName,
                                             const std::shared_ptr<host::Texture2D>& texture,
                                             const std::shared_ptr<host::Material>& material) {
  if (!texture || !material) return false;
  // The reference is taken only when the texture is really set, so a material without the property
  // holds none.
  if (material->HasProperty(propertyName)) {
    material->SetTexture(propertyName, texture);
    if (auto* cache = ModelResourceManager::GetInstance())
      cache->AddResRefCount(ResCacheType::TextureType, textureName);
  }
  // True means that nothing is left to load, and covers a material that lacks the property. False
  // means the texture or the material is missing.
  return true;
}

void ObjectSpawn::TrySetTextureWithoutAlphaProperty(const std::shared_ptr<host::Material>& material,
                                                    const std::string& textureName,
                                                    const std::string& propertyName, bool& set) {
  set = TrySetModelMaterialTexture(propertyName, textureName, CachedTexture(textureName), material);
}

void ObjectSpawn::TrySetTextureWithAlphaProperty(const std::shared_ptr<host::Material>& material,
                                                 const std::string& textureName,
                                                 const std::string& propertyName,
                                                 std::string& alphaPropertyName, bool& mainSet,
                                                 bool& alphaSet) {
  // For texture "skin" the alpha texture is "skin_a". Property "_MainTex" pairs with "_AlphaTex",
  // while another one such as "_Mask" pairs with "_Mask_Alpha".
  const std::string alphaName = textureName + "_a";
  alphaPropertyName = propertyName.find("_MainTex") != std::string::npos ? std::string("_AlphaTex")
                                                                         : propertyName + "_Alpha";
  // The two halves are tried independently, so one may be set while the other is still missing.
  mainSet =
      TrySetModelMaterialTexture(propertyName, textureName, CachedTexture(textureName), material);
  alphaSet =
      TrySetModelMaterialTexture(alphaPropertyName, alphaName, CachedTexture(alphaName), material);
}

// Registers the textures of an already described material as awaited, without starting a load.
// `materialName` must be the name LoadAllTextureByConfig registered the description under; for an
// unknown name nothing is awaited.
void ObjectSpawn::CheckMaterialTextureHasInit(const std::string& materialName,
                                              const std::shared_ptr<host::Material>& /*material*/) {
  MaterialDatesPtr description = ModelResourceManager::GetMaterialTextureProperty(materialName);
  if (!description) return;
  for (const auto& attribute : description->materialAttributes) {
    if (attribute.attributeTex)
      AddThreadTextureCnt(materialName, attribute.attributeTex->Item3.textureName);
  }
}

void ObjectSpawn::AddThreadTextureCnt(const std::string& materialName,
                                      const std::string& textureName) {
  ModelRegistry* models = ModelRegistry::Current();
  if (!models) return;
  // A part change registers with an empty template key and counts in the spawn. If that
  // registration is refused, the branch below still tries the template key, which counts in the
  // factory.
  if (IsChangingElement() && models->HasModelData(mId) &&
      models->AddAsyncTexture(materialName, textureName, mId, "")) {
    // Raised before the AsyncTextureBack call at the end, so that an immediate arrival is compared
    // with a total that already includes it.
    ++mTotalThreadTextureCount;
  } else if (models->AddAsyncTexture(materialName, textureName, mId, mTemplateKey)) {
    // The factory's count grows only after the registration was accepted, so it does not wait for
    // a texture that was never registered.
    if (mTemplateFactory) mTemplateFactory->AddThreadTextureCnt(materialName, textureName);
  } else {
    return;
  }
  // No batch is loading it: it is in the cache or already arrived, and no report would follow.
  if (!ModelRegistry::IsTextureLoading(textureName)) models->AsyncTextureBack(textureName);
}

}  // namespace orv
