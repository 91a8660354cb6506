#pragma once
// ObjectSpawn: the base of the builders that assemble one model's scene object from bundles. It
// holds the bundle path rules per entity type, the conventions by which a build groups its loads
// into one batch and finds its entries again, the references a spawn holds on the model cache,
// the hand-over of the built object to the template factory of the model's key, the textures
// awaited after the main load, the dummy object shown while an asset is missing, the object the
// model installs, and the two completion callbacks. The material and texture operations the
// kinds share live here too (object_spawn_materials.cpp).
//
// A loader is shared by every batch that asks for its bundle, so each request appends its own
// entry to the loader's assetParams and records in the batch's batchParams the position where
// that entry starts: the i-th loader of a skinned build or texture batch finds its entry at
// assetParams[batchParams[i]] (the texture batch keeps the material and its description at the
// head, so there it is batchParams[i + 2]).
//
// Spawns are held by std::shared_ptr: a batch in flight holds the spawn that made it, as the
// completion guard expects a destroyed spawn to still answer. Class-wide state (path tables,
// scratch lists, parsed descriptions) is shared by all spawns. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/models/entity_type.h"
#include "engine/models/material_dates.h"
#include "engine/models/model_resource_manager.h"
#include "engine/models/template_factory.h"
#include "engine/models/visual_property_info.h"
#include "engine/resources/www_loader.h"
#include "engine/resources/www_loader_batch.h"
#include "host/render/material.h"
#include "host/render/texture.h"
#include "host/scene/scene_object.h"

namespace orv {

// What one loader entry holds.
enum class ModelAssetType : int {
  BoneAsset = 0,
  MeshAsset = 1,
  TextureAsset = 2,
  AnimationAsset = 3,
};

class ObjectSpawn : public std::enable_shared_from_this<ObjectSpawn> {
 public:
  using LoadCompleteHandle = std::function<void()>;
  using LoadPartCompleteHandle = std::function<void()>;
  using ResCacheType = ModelResourceManager::ResCacheType;
  using BatchPtr = std::shared_ptr<WWWLoaderBatch>;

  static inline const std::string CircleShadowResPath = "model/kiton/circleshadow_kiton.assetpk";
  static inline const std::string RawFormatPostFixName = "_rawformat";

  ObjectSpawn(int id, int sceneKey, EntityType entityType, bool useDummy, bool rapidCreate);
  virtual ~ObjectSpawn() = default;
  ObjectSpawn(const ObjectSpawn&) = delete;
  ObjectSpawn& operator=(const ObjectSpawn&) = delete;

  // The build slots.
  virtual void Reset();
  virtual void Destroy();
  virtual void CreateWithConfig(const VisualPropertyInfo& description);
  virtual void ChangeElement(const VisualPropertyInfo& description);
  virtual bool ChangeMaterial(const std::string& materialName);
  virtual std::shared_ptr<host::SceneObject> CombineScenode(
      const std::shared_ptr<host::SceneObject>& root, bool changeElement);

  // Called by the model instance.
  void RegisterLoadCompleteEvent(LoadCompleteHandle handler) {
    LoadCompleteEvent = std::move(handler);
  }
  void RegisterPartCompleteEvent(LoadPartCompleteHandle handler) {
    LoadPartCompleteEvent = std::move(handler);
  }
  // Stores the key and looks up its factory.
  void SetTemplateKey(const std::string& key);
  const std::string& GetTemplateKey() const { return mTemplateKey; }
  const std::shared_ptr<TemplateFactory>& GetTemplateFactory() const { return mTemplateFactory; }
  void SetSceneKey(int sceneKey) { mSceneKey = sceneKey; }
  int GetSceneKey() const { return mSceneKey; }
  int GetId() const { return mId; }
  EntityType GetEntityType() const { return mEntityType; }
  // The object to install.
  std::shared_ptr<host::SceneObject> Generate(bool notFromTemplate);
  const std::shared_ptr<host::SceneObject>& GetObject() const { return mScenode; }
  // Forgets the object without destroying it (the model has pooled it).
  void ResetObject() { mScenode.reset(); }
  // A copy of the object with its rotation reset; none without an object.
  std::shared_ptr<host::SceneObject> GetCurrentScenodeCopy() const;
  // A fresh copy from the factory (isRealRaw true), or after a change the current copy.
  std::shared_ptr<host::SceneObject> GetRawScenodeCopy(bool& isRealRaw) const;
  bool IsUsingDummy() const { return mIsUseDummyRes; }
  void SetUsingDummy(bool use) { mIsUseDummyRes = use; }
  bool IsChangingElement() const { return static_cast<bool>(LoadPartCompleteEvent); }
  bool IsAlreadyDestroyed() const { return mAlreadyDestroyed; }

  // Class-wide path tables, set by the model manager.
  static void SetResPath(EntityType type, const std::string& format);
  static void SetDefaultDummyResPath(EntityType type, const std::string& path);
  // The circle shadow when the type has no (or an empty) entry.
  static std::string GetDefaultDummyResPath(EntityType type);

  // An awaited texture arrived (from the model manager).
  void AddCompleteThreadTextureCount(const std::string& textureName);
  // The pending part change has all its assets.
  bool AllDependAssetAreReady() const;
  void CallLoadPartCompleteEvent();
  void TrySetUseDummyRes();

  // Used by the kinds.
  std::string GetResPath(const std::string& name) const;
  bool TryUseDummyRes(const VisualPropertyInfo& description);
  void AddDependResKey(ResCacheType type, const std::string& name);
  bool SetTemplateScenode(const std::shared_ptr<host::SceneObject>& obj);
  // A finished build: the factory's template, or, without a factory (or after a change), the
  // spawn's own object (the one Generate combines). An object a factory refuses is destroyed.
  void KeepBuiltObject(const std::shared_ptr<host::SceneObject>& obj);
  void SetFinishedLoadAsset(bool finished);
  void SetTemplateFactoryReady();
  // True when a completion handler must stop: the spawn is destroyed and its factory does not
  // need the build (lowers the batch's count).
  bool CheckAlreadyDestroyed(const BatchPtr& batch);
  void CallLoadCompleteEvent();
  void LoadDummyAsset();
  void SyncLoadingDummyAsset();
  void AssetNotFoundHandle(const BatchPtr& batch, const std::string& url);
  void MatTexturesNotFoundHandle(const BatchPtr& batch, const std::string& url);
  void AssetNotFoundHandle2(const BatchPtr& batch, const std::string& url);
  // The batch's loader priority and not-found handlers of this spawn.
  AssetPRI LoaderPriority() const;
  WWWLoaderBatch::BatchNotFoundCallBack NotFoundHandler();

  // Materials and their textures.
  void LoadMaterialFromBundle(std::shared_ptr<host::Material>& material, WWWLoader& loader,
                              const std::string& matPath);
  void LoadAllTextureByConfig(std::shared_ptr<host::Material>& material,
                              const MaterialDatesPtr& description, const std::string& matPath);
  void AddLoadMatTextureBatch(const std::string& propertyName, const std::string& texturePath,
                              const std::shared_ptr<host::Material>& material,
                              const std::string& matPath, const BatchPtr& batch);
  void MatTexturesLoadingComplete(const BatchPtr& batch);
  void HandleLoadingMatTexturesComplete(const BatchPtr& batch);
  void DecodeTextureNomal(std::shared_ptr<host::Material>& material, WWWLoader& loader,
                          int position);
  void DecodeTextureFromBundleDirectly(WWWLoader& loader,
                                       const std::shared_ptr<host::Material>& material,
                                       const std::string& textureName,
                                       const std::string& propertyName);
  static bool TrySetModelMaterialTexture(const std::string& propertyName,
                                         const std::string& textureName,
                                         const std::shared_ptr<host::Texture2D>& texture,
                                         const std::shared_ptr<host::Material>& material);
  static void TrySetTextureWithoutAlphaProperty(const std::shared_ptr<host::Material>& material,
                                                const std::string& textureName,
                                                const std::string& propertyName, bool& set);
  static void TrySetTextureWithAlphaProperty(const std::shared_ptr<host::Material>& material,
                                             const std::string& textureName,
                                             const std::string& propertyName,
                                             std::string& alphaPropertyName, bool& mainSet,
                                             bool& alphaSet);
  void CheckMaterialTextureHasInit(const std::string& materialName,
                                   const std::shared_ptr<host::Material>& material);
  void AddThreadTextureCnt(const std::string& materialName, const std::string& textureName);

  // Class-wide scratch and caches.
  static std::vector<std::string>& mTmpAllBonesName();
  static std::unordered_map<std::string, MaterialDatesPtr>& materialDatasCachePool();
  static inline std::string mPrePlayerDefaultRes;
  // Tests: the path tables back to their first state, the caches and scratch emptied.
  static void ResetClassStateForTests();

 protected:
  // A kind's constructor runs its Reset and then restores the rapid-create flag.
  void FinishConstruction(bool rapidCreate) { mRapidCreate = rapidCreate; }

  std::shared_ptr<host::SceneObject> GenerateDummy();
  std::shared_ptr<host::SceneObject> GetObjectFromTemplateFactory();
  // CombineScenode with its exceptions logged (none then).
  std::shared_ptr<host::SceneObject> TryCombineScenode(
      const std::shared_ptr<host::SceneObject>& root, bool changeElement);

  LoadCompleteHandle LoadCompleteEvent;
  LoadPartCompleteHandle LoadPartCompleteEvent;
  std::string mTemplateKey;
  std::shared_ptr<TemplateFactory> mTemplateFactory;
  int mId = 0;
  int mSceneKey = 0;
  EntityType mEntityType = EntityType::Invalid;
  bool mIsUseDummyRes = false;
  std::shared_ptr<host::SceneObject> mScenode;
  bool mUseAbsolutePath = false;
  int mTotalThreadTextureCount = 0;
  int mCompleteThreadTextureCount = 0;
  bool mAlreadyDestroyed = false;
  bool mIsChangedElement = false;
  bool mFinishedLoadAsset = false;
  bool mRapidCreate = false;
  // Absent after Reset: then no key is filtered.
  std::optional<std::unordered_map<std::string, int>> mCompleteSyncTextureName;
  std::vector<ModelResourceManager::ResKey> mDependResKeyList;

 private:
  static std::map<EntityType, std::string>& mResPath();
  static std::map<EntityType, std::string>& mDefaultResPath();
  // Walks the texture batch's loaders with their entry positions; stops at a missing loader or
  // an entry without its four items.
  static void ForEachTextureEntry(const BatchPtr& batch,
                                  const std::function<void(WWWLoader&, int)>& visit);
};

}  // namespace orv
