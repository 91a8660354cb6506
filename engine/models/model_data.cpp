#include "engine/models/model_data.h"

#include <exception>
#include <utility>

#include "engine/foundation/common_const.h"
#include "engine/foundation/string_util.h"
#include "engine/log/q_log.h"
#include "engine/models/kiton_objct_spawn.h"
#include "engine/models/model_data_manager.h"
#include "engine/models/model_hierarchy_manager.h"
#include "engine/models/model_registry.h"
#include "engine/models/motion_ghost2.h"
#include "engine/models/multi_skin_object_spawn.h"
#include "engine/models/no_skin_object_spawn.h"
#include "engine/models/scene_article_object_spawn.h"
#include "engine/models/single_skin_object_spawn.h"
#include "engine/models/skill_ghost.h"
#include "engine/models/template_factory_manager.h"
#include "engine/platform/stat_helper.h"
#include "host/lua/stack.h"

namespace orv {
namespace {

// Marks a mesh that goes away with its object; DestroyChangedMesh recognises such meshes by this
// ending alone.
constexpr const char* kChangedMeshSuffix = "_changeElement";

bool ModelDebug() { return StatHelper::Instance().GetOpenLogModelDebug(); }

// The layer an installed object takes from its entity type; none keeps the object's own.
std::optional<int> LayerOf(EntityType type) {
  switch (type) {
    case EntityType::MainRole:
      return CommonConst::UserLayer;
    case EntityType::OtherRole:
    case EntityType::Pet:
    case EntityType::Wing:
    case EntityType::Sprite:
      return CommonConst::PlayerLayer;
    case EntityType::Monster:
    case EntityType::Mount:
      return CommonConst::MonsterLayer;
    case EntityType::NPC:
      return CommonConst::NpcLayer;
    case EntityType::AnimItem:
    case EntityType::Item:
    case EntityType::Weapon:
      return CommonConst::ItemLayer;
    default:
      return std::nullopt;
  }
}

// The length test keeps a short text from matching: "bip_hips" starts with "Bip_", "Bi" does not.
bool StartsWithIgnoreCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() &&
         StringUtil::EqualsIgnoreCase(text.substr(0, start.size()), start);
}

}  // namespace

// The order of the tests decides when several apply. A description with a kiton name and three
// parts is Kiton, and a SceneObject with an animation name and one part is SingleSkin unless it is
// marked as a scene article. The entity type counts only when the description has settled nothing.
ModelData::SpawnKind ModelData::ChooseSpawn(const VisualPropertyInfo& description,
                                            EntityType type) {
  if (!description.kitonName().empty()) return SpawnKind::Kiton;
  if (description.partCount() >= 2) return SpawnKind::MultiSkin;
  if (description.isSceneAtricle()) return SpawnKind::SceneArticle;
  if (!description.animName().empty()) return SpawnKind::SingleSkin;
  if (type == EntityType::SceneArticle || type == EntityType::SceneObject)
    return SpawnKind::SceneArticleByType;
  return SpawnKind::NoSkin;
}

// One angle shared by all models, held in ModelRegistry; setting it through the class changes it
// for each of them.
float ModelData::GetAdjustAngleFor2D() { return ModelRegistry::AdjustAngleFor2D; }
void ModelData::SetAdjustAngleFor2D(float degrees) { ModelRegistry::AdjustAngleFor2D = degrees; }

// mInstance is made here and Reset merely empties it, so the methods use it without a null test
// and ask Empty() whether an object is installed.
ModelData::ModelData()
    : mInstance(std::make_shared<Instance>()), mAnimationManager(std::make_unique<AnimManager>()) {}

ModelData::~ModelData() = default;

// The model must already be owned by a shared_ptr, because the generate steps call
// shared_from_this(). The build comes last: the spawn takes the id, key and type when it is made,
// and a load that finishes at once needs the callbacks in place. With a null description the
// fields are stored and nothing is built.
void ModelData::SetInitData(int id, int sceneKey, EntityType type, LuaFunction sucCallBack,
                            VpiPtr vpi, bool useDummy, LuaFunction dummyCallBack,
                            EngineCreateSucceedCallBack engineCallBack) {
  if (ModelDebug()) QLog::LogDebug("ModelData->SetInitData sceneKey:{0}", sceneKey);
  mId = id;
  mSceneKey = sceneKey;
  mEntityType = type;
  mVisualInfo = std::move(vpi);
  mSucCallBack = std::move(sucCallBack);
  engineCreateSucceedCallBack = std::move(engineCallBack);
  mDummyResSucCallBack = std::move(dummyCallBack);
  mUseDummyResInit = useDummy;
  EngineBuild(useDummy);
}

void ModelData::EngineBuild(bool useDummy) {
  if (!mVisualInfo) return;
  const bool rapid = mVisualInfo->getRapidCreate();
  switch (ChooseSpawn(*mVisualInfo, mEntityType)) {
    case SpawnKind::Kiton:
      mObjectSpawn =
          std::make_shared<KitonObjctSpawn>(mId, mSceneKey, mEntityType, useDummy, rapid);
      OnKitonObjectGenerate();
      break;
    case SpawnKind::MultiSkin:
      // Set for this kind alone. It lets ChangeElement work and makes RemoveScenode destroy the
      // object instead of pooling it, since its parts may no longer match the template.
      mCanChangeFashion = true;
      mObjectSpawn =
          std::make_shared<MultiSkinObjectSpawn>(mId, mSceneKey, mEntityType, useDummy, rapid);
      OnMultiSkinObjectGenerate();
      break;
    case SpawnKind::SceneArticle:
      mObjectSpawn = std::make_shared<SceneArticleObjectSpawn>(mId, mSceneKey, mEntityType,
                                                               useDummy, rapid, true);
      OnSceneArticleGenerate();
      break;
    case SpawnKind::SingleSkin:
      mObjectSpawn =
          std::make_shared<SingleSkinObjectSpawn>(mId, mSceneKey, mEntityType, useDummy, rapid);
      OnSingleSkinObjectGenerate();
      break;
    case SpawnKind::SceneArticleByType:
      mObjectSpawn = std::make_shared<SceneArticleObjectSpawn>(
          mId, mSceneKey, mEntityType, useDummy, rapid, mVisualInfo->IsAnimation());
      OnSceneArticleGenerate();
      break;
    case SpawnKind::NoSkin:
      mObjectSpawn =
          std::make_shared<NoSkinObjectSpawn>(mId, mSceneKey, mEntityType, useDummy, rapid);
      OnNoSkinObjectGenerate();
      break;
  }
}

void ModelData::CreateWithConfig() {
  if (mObjectSpawn && mVisualInfo) mObjectSpawn->CreateWithConfig(*mVisualInfo);
}

// --- Generate steps ---

namespace {

// The load-complete handler of a model's spawn: only while that spawn is still the model's.
ObjectSpawn::LoadCompleteHandle CompletionOf(const std::shared_ptr<ModelData>& model,
                                             const ObjectSpawn* spawn, void (ModelData::*step)()) {
  // The weak pointer keeps a pending load from holding the model alive. The spawn pointer is
  // compared and never followed, so a load that ends after Reset, or after another spawn took
  // over, does nothing.
  return [weak = std::weak_ptr<ModelData>(model), spawn, step] {
    auto self = weak.lock();
    if (self && self->GetObjectSpawn() == spawn) ((*self).*step)();
  };
}

}  // namespace

// The pattern of all the generate steps: check the description, register the handler, set the
// template key, then start. The handler goes first so that a load finishing inside the call still
// reaches OnObjectCreated. An invalid description starts no load and runs no callback; the warning
// is the one sign of it.
void ModelData::OnKitonObjectGenerate() {
  QLog::LogDebug("OnKitonObjectGenerate");
  if (!mVisualInfo->CheckIsValidKiton()) {
    QLog::LogWarning("Create kitonObject failed:invalid VisualPropertyInfo sceneKey = {0}",
                     mSceneKey);
    return;
  }
  mObjectSpawn->RegisterLoadCompleteEvent(
      CompletionOf(shared_from_this(), mObjectSpawn.get(), &ModelData::OnObjectCreated));
  mTemplateKey = mVisualInfo->GetKitonTemplateKey();
  GenerateByTemplateFactory();
}

void ModelData::OnMultiSkinObjectGenerate() {
  if (!mVisualInfo->CheckIsValidMultiSkin()) {
    QLog::LogWarning("Create MultiSkinObject failed:invalid VisualPropertyInfo sceneKey = {0}",
                     mSceneKey);
    return;
  }
  mObjectSpawn->RegisterLoadCompleteEvent(
      CompletionOf(shared_from_this(), mObjectSpawn.get(), &ModelData::OnObjectCreated));
  mTemplateKey = mVisualInfo->GetMultiSkinTemplateKey();
  GenerateByTemplateFactory();
}

void ModelData::OnSceneArticleGenerate() {
  if (!mVisualInfo->CheckIsValidSceneArticle()) {
    QLog::LogWarning("Create SceneArticleObject failed:invalid VisualPropertyInfo sceneKey = {0}",
                     mSceneKey);
    return;
  }
  mObjectSpawn->RegisterLoadCompleteEvent(
      CompletionOf(shared_from_this(), mObjectSpawn.get(), &ModelData::OnObjectCreated));
  mTemplateKey = mVisualInfo->GetSceneArticleTemplateKey();
  GenerateByTemplateFactory();
}

void ModelData::OnSingleSkinObjectGenerate() {
  QLog::LogDebug("OnSingleSkinObjectGenerate");
  if (!mVisualInfo->CheckIsValidSingleSkin()) {
    QLog::LogWarning("Create SingleSkinObject failed:invalid VisualPropertyInfo sceneKey = {0}",
                     mSceneKey);
    return;
  }
  mObjectSpawn->RegisterLoadCompleteEvent(
      CompletionOf(shared_from_this(), mObjectSpawn.get(), &ModelData::OnObjectCreated));
  // Models whose descriptions give the same key share one template factory, and the key also names
  // the pool their objects return to.
  mTemplateKey = mVisualInfo->GetSingleSkinTemplateKey();
  GenerateByTemplateFactory();
}

void ModelData::OnNoSkinObjectGenerate() {
  QLog::LogDebug("OnNoSkinObjectGenerate");
  if (!mVisualInfo->CheckIsValidNoSkin()) {
    QLog::LogWarning("Create NoSkinObject failed:invalid VisualPropertyInfo sceneKey = {0}",
                     mSceneKey);
    return;
  }
  mObjectSpawn->RegisterLoadCompleteEvent(
      CompletionOf(shared_from_this(), mObjectSpawn.get(), &ModelData::OnObjectCreated));
  mTemplateKey = mVisualInfo->GetNoSkinTemplateKey();
  GenerateByTemplateFactory();
}

void ModelData::GenerateByTemplateFactory() {
  mObjectSpawn->SetTemplateKey(mTemplateKey);
  // A dummy bypasses the factory and goes straight to its spawn, so it neither counts as a user of
  // the real template nor marks it as loading.
  if (!mObjectSpawn->IsUsingDummy()) {
    TemplateFactoryManager* factories = TemplateFactoryManager::GetInstance();
    auto factory = factories ? factories->CreateTemplateFactory(mTemplateKey) : nullptr;
    if (factory) {
      if (factory->IsInvalidStatus()) {
        QLog::LogWarning("templateFactory is Ready, but scenode is null! check it!! {0}",
                         mTemplateKey);
        // Setting the status back to EMPTY makes the test below fall through, so this model loads
        // the template again instead of waiting for one that is gone.
        factory->SetFactoryStatus(FactoryStatus::EMPTY);
      }
      // The model is entered as a user before the early return, so waiting models are counted as
      // well as the one that loads.
      factory->AddRequestEntityID(mId);
      factory->AddRefCount(mId);
      // Another model is loading the template, or it is ready: the factory serves this model.
      if (!factory->IsEmpty()) return;
      // Set before the load starts, so that the next model with this key finds the factory busy
      // and waits instead of loading the same template twice.
      factory->SetFactoryStatus(FactoryStatus::LOADING);
    }
  }
  mObjectSpawn->CreateWithConfig(*mVisualInfo);
}

// --- Object created ---

void ModelData::OnObjectCreated() {
  if (ModelDebug()) {
    QLog::LogDebug(
        "ModelData->OnObjectCreated() \n mUseDummyResInit:{0}, mCreateSucced:{1}, mSceneKey:{2}",
        mUseDummyResInit, mCreateSucced, mSceneKey);
  }
  try {
    SetInstanceObject(false);
    ModelDataManager& manager = ModelDataManager::Instance();
    const bool onDummy = mObjectSpawn && mObjectSpawn->IsUsingDummy();
    // Two flags are kept apart: mCreateSucced means some object arrived, mCompleteCreateRealObject
    // that it is the real one. A model started without a dummy sets both when its real object
    // comes. One started with a dummy sets the first on the first arrival; when the real object
    // follows, it sets the second and runs the use-back callback.
    if (!mUseDummyResInit) {
      mCreateSucced = true;
      if (onDummy) {
        DoDummyResSucCallBack();
      } else {
        mCompleteCreateRealObject = true;
        // The success callback is not run here: the model is queued by id with the manager.
        manager.AddDelayCallBackModel(mId);
      }
    } else if (!mCreateSucced) {
      manager.AddDelayCallBackModel(mId);
      mCreateSucced = true;
    } else if (onDummy) {
      DoDummyResSucCallBack();
    } else {
      mCompleteCreateRealObject = true;
      DoUseBackCallBack();
    }
  } catch (const std::exception& e) {
    QLog::LogWarning("Error:ModelData OnObjectCreated: {0}, {1}, {2}", e.what(), mSceneKey,
                     GetVisualInfo());
  }
}

// The function is moved out and the field emptied before the call, so a callback that comes back
// to this model cannot run it twice, and one that stores a new callback does not lose it. After
// the call `fn` is not touched, as the model may be gone.
void ModelData::CallOnce(LuaFunction& fn) {
  if (!fn) return;
  LuaFunction call = std::move(fn);
  fn = LuaFunction();
  call.Call();
  call.Release();
}

void ModelData::DoSucCallBack() {
  if (!mCreateSucced || (!mSucCallBack && !engineCreateSucceedCallBack)) return;
  // Holds the model through both calls, since the Lua callback may drop the last other reference
  // and the engine callback still has to be read from a field.
  std::shared_ptr<ModelData> self = shared_from_this();
  if (mSucCallBack) {
    LuaFunction call = std::move(mSucCallBack);
    mSucCallBack = LuaFunction();
    call.Call(self);
    call.Release();
  }
  if (engineCreateSucceedCallBack) {
    EngineCreateSucceedCallBack call = std::move(engineCreateSucceedCallBack);
    engineCreateSucceedCallBack = nullptr;
    call(self);
  }
}

void ModelData::DoDummyResSucCallBack() { CallOnce(mDummyResSucCallBack); }

void ModelData::DoUseBackCallBack() { CallOnce(mUseBackSucCallBack); }

// --- Installing the object ---

void ModelData::DestroyChangedMesh(const ObjectPtr& obj) {
  if (!host::Alive(obj)) return;
  auto skinned = obj->GetComponent<host::SkinnedMeshRenderer>();
  if (!skinned) return;
  const auto& mesh = skinned->sharedMesh();
  // A mesh without the suffix may be shared with other objects, so it is left alone.
  if (host::Alive(mesh) && StringUtil::CustomEndsWith(mesh->name(), kChangedMeshSuffix))
    host::Object::Destroy(mesh);
}

void ModelData::SetInstanceObject(bool notFromTemplate) {
  // Nothing has been changed yet at this point, so when no object comes the old one stays
  // installed and linked.
  ObjectPtr obj = mObjectSpawn ? mObjectSpawn->Generate(notFromTemplate) : nullptr;
  if (!host::Alive(obj)) {
    QLog::LogWarning("Create ModelData Failed, instanceObject is Null. {0}", GetVisualInfo());
    return;
  }
  ModelDataManager& manager = ModelDataManager::Instance();
  ObjectPtr old;
  if (!mInstance->Empty()) {
    // Models bound onto the old object's bind bones are let go; their owners bind them again.
    if (mInstance->InstanceObject() != obj) RemoveBindModel();
    old = mInstance->UnCast();
  }
  // The spawn can hand out the object already installed (a dummy shown again): it stays.
  if (old == obj) old.reset();
  mInstance->Cast(obj, true);
  ModelHierarchyManager::Instance().AddToInstanceRoot(obj);

  if (old) {
    manager.UnLinkScenode2Model(old);
    // What was attached to the old root (effects, bound objects) moves to the new one; the
    // skeleton ("Bip_...") goes with the old object.
    const auto children = old->transform()->children();
    for (const auto& child : children) {
      if (!host::Alive(child) || StartsWithIgnoreCase(child->name(), "Bip_")) continue;
      const auto& t = child->transform();
      const host::Vector3 pos = t->localPosition();
      const host::Vector3 scale = t->localScale();
      const host::Vector3 euler = t->localEulerAngles();
      // The local values are read before the move and written back after it, so a child sits on
      // the new root as it sat on the old one: an effect at local (0, 2, 0) stays at (0, 2, 0).
      t->SetParent(obj->transform(), false);
      t->SetLocalPosition(pos);
      t->SetLocalScale(scale);
      t->SetLocalEulerAngles(euler);
    }
    DestroyChangedMesh(old);
    host::Object::Destroy(old);
    // The effect components died with the old object; the head light is an object of its own.
    ForgetObjectComponents();
  }

  // The copies in mCurrentMats were made for this model and are destroyed. mRawMats is merely
  // forgotten, as those materials are not the model's own.
  for (const auto& material : mCurrentMats) {
    if (material) host::Object::Destroy(material);
  }
  mCurrentMats.clear();
  mRawMats.clear();

  manager.LinkScenode2Model(obj, mId);
  const auto& transform = obj->transform();
  // The scale the object arrives with is kept, so RemoveScenode can put it back before reuse. With
  // an own scale of 1.2 and mDynScale 1.5 the object is shown at 1.8.
  mOriginScale = transform->localScale();
  transform->SetLocalScale(mOriginScale * mDynScale);
  // Applies a position that was set before there was an object; zero leaves the object where it
  // is.
  if (mPosition != host::Vector3::zero()) SetPosition(mPosition);

  AddBoxColliderComponent();

  // The animation manager has to know the new object before an animation is started on it below.
  if (mVisualInfo && mVisualInfo->IsAnimation()) mAnimationManager->OnInit(this);
  if (!mBornAnimName.empty()) {
    const std::string born = std::move(mBornAnimName);
    // Cleared so that the birth animation plays on the first object and not again when a later one
    // replaces it.
    mBornAnimName.clear();
    SetAnimation(born, host::WrapMode::Once, EAnimCrossFadeType::False, 0);
  }
  RestoreCurAnimation();

  if (auto renderer = mInstance->Renderer()) {
    renderer->SetQuality(GetSkinQuality());
    // A model hidden while its object was loading stays hidden when the object appears.
    renderer->SetEnabled(!mIsHided);
    renderer->SetShadowCastingMode(host::ShadowCastingMode::Off);
    renderer->SetReceiveShadows(false);
    renderer->SetLightProbeUsage(host::LightProbeUsage::Off);
    renderer->SetReflectionProbeUsage(host::ReflectionProbeUsage::Off);
  }

  // A dummy keeps its own layer; the entity's layer is set when the real object is installed.
  if (mObjectSpawn && !mObjectSpawn->IsUsingDummy()) {
    if (auto layer = LayerOf(mEntityType)) obj->SetLayer(*layer);
  }
}

void ModelData::AddBoxColliderComponent() {
  if (IsWing()) return;
  if (!mObjectSpawn || mInstance->Empty()) {
    QLog::LogWarning("AddBoxColliderComponent: Invalid InstanceObj, sceneKey = {0}, {1}", mSceneKey,
                     GetVisualInfo());
    return;
  }
  auto collider = mInstance->Boxcollider();
  // An object may bring a collider with it, possibly switched off, so it is enabled again instead
  // of adding a second one.
  if (collider) {
    collider->SetEnabled(true);
  } else {
    collider = mInstance->InstanceObject()->AddComponent<host::BoxCollider>();
    mInstance->SetBoxcollider(collider);
  }
  if (collider) collider->SetIsTrigger(false);
}

// --- Dummy resources and part changes ---

void ModelData::UseBackNormalRes(LuaFunction callback) {
  // When no dummy is in use the call does nothing, and the callback is neither kept nor run.
  if (!mObjectSpawn || !mObjectSpawn->IsUsingDummy() || !mVisualInfo) return;
  mUseBackSucCallBack.Release();
  mUseBackSucCallBack = std::move(callback);
  // Must precede the generate step, which reads this flag to choose between the dummy and the
  // template factory. The dummy stays on show until the real object is installed over it.
  mObjectSpawn->SetUsingDummy(false);
  if (!mVisualInfo->kitonName().empty()) {
    OnKitonObjectGenerate();
  } else if (mVisualInfo->partCount() > 1) {
    OnMultiSkinObjectGenerate();
  } else if (mVisualInfo->animName().empty()) {
    OnNoSkinObjectGenerate();
  } else {
    OnSingleSkinObjectGenerate();
  }
}

void ModelData::ChangeElement(VpiPtr description, LuaFunction callback) {
  if (!mCreateSucced || IsUsingDummy() || mUseDummyResInit) {
    QLog::LogWarning(
        "Model resources not load complete yet, can't start changeElement!!!, scenekey={0}",
        mSceneKey);
    return;
  }
  // Only the multi-part spawn changes parts: any other would leave the change pending for ever
  // and refuse every later one.
  if (!mCanChangeFashion || !mObjectSpawn) {
    QLog::LogWarning("ChangeElement refused: the model has no changeable parts, scenekey={0}",
                     mSceneKey);
    return;
  }
  // Pending while the spawn waits for the change, with or without a Lua callback.
  if (mChangeElementCallBack || mObjectSpawn->IsChangingElement()) {
    QLog::LogWarning(
        "The previous changeElement not finish yet, can't start another changeElement!!!, "
        "scenekey={0}",
        mSceneKey);
    return;
  }
  if (!description || !description->CheckIsValidChangeElementVPI()) {
    QLog::LogWarning(
        "ChangeElement failed:invalid VisualPropertyInfo, scenekey={0}, templateKey = {1}",
        mSceneKey, mTemplateKey);
    mChangeElementCallBack.Release();
    return;
  }
  try {
    // Registered before the change starts, so that a change completed inside ChangeElement is not
    // missed. The handler has the same guard against a replaced spawn as the load handlers.
    mObjectSpawn->RegisterPartCompleteEvent(
        CompletionOf(shared_from_this(), mObjectSpawn.get(), &ModelData::OnChangeElementComplete));
    mChangeElementCallBack = std::move(callback);
    mObjectSpawn->ChangeElement(*description);
  } catch (const std::exception& e) {
    QLog::LogWarning("ChangeElement failed: {0}, scenekey={1}", e.what(), mSceneKey);
  }
}

void ModelData::OnChangeElementComplete() {
  mHaveChangedFashion = true;
  const ObjectPtr& current = mInstance->InstanceObject();
  // When the installed object is still the spawn's own, the parts are combined onto it and its
  // root, effects and bound models stay. Otherwise a new object is installed and SetInstanceObject
  // moves the attachments over.
  if (mObjectSpawn && host::Alive(current) && current == mObjectSpawn->GetObject()) {
    mObjectSpawn->CombineScenode(current, true);
  } else {
    SetInstanceObject(true);
  }
  CallOnce(mChangeElementCallBack);
}

// --- Destruction ---

void ModelData::Destroy(bool cache) {
  // Effects go first, while the object they hang on still exists. The manager forgets the model
  // last, because RemoveScenode still needs the manager to unlink the object.
  RemoveAllAttachedFX();
  RemoveScenode(cache);
  ModelDataManager::Instance().RemoveModelData(mId);
}

// Has to run before Reset, which clears the template key that names the pool and the original
// scale that the object gets back.
void ModelData::RemoveScenode(bool cache) {
  if (!IsInstanceObjValid()) return;
  ObjectPtr obj = mInstance->InstanceObject();
  ModelDataManager::Instance().UnLinkScenode2Model(obj);
  TemplateFactoryManager* factories = TemplateFactoryManager::GetInstance();
  // Pooling needs the caller's consent, the model's own flag, an object without changeable parts
  // and a living factory manager; if one is missing the object is destroyed.
  if (cache && mCanCacheInstance && !mCanChangeFashion && factories) {
    // The next user of a pooled object must get the template's materials, not this model's copies.
    if (!mRawMats.empty()) {
      if (auto renderer = mInstance->Renderer()) renderer->SetSharedMaterials(mRawMats);
    }
    const auto& transform = obj->transform();
    transform->SetPosition(host::Vector3::zero());
    transform->SetEulerAngles(host::Vector3::zero());
    mInstance->UnCast();
    factories->AddInstaceToPool(mTemplateKey, obj);
    transform->SetLocalScale(mOriginScale);
    if (mObjectSpawn) mObjectSpawn->ResetObject();
  } else {
    DestroyChangedMesh(obj);
    mInstance->UnCast();
    host::Object::DestroyImmediate(obj);
  }
}

void ModelData::Reset() {
  mInstance->UnCast();
  mAnimationManager->Reset();
  if (mObjectSpawn) {
    // Dropping the spawn also disarms the handlers of loads still under way, since they compare
    // against the model's current spawn.
    mObjectSpawn->Destroy();
    mObjectSpawn.reset();
  }
  if (mCircleShadowObject) {
    if (TemplateFactoryManager* factories = TemplateFactoryManager::GetInstance()) {
      // The circle shadow is pooled under its own resource path, apart from the model's template.
      factories->AddInstaceToPool(ObjectSpawn::CircleShadowResPath, mCircleShadowObject);
    }
    mCircleShadowObject.reset();
  }
  mSucCallBack.Release();
  mDummyResSucCallBack.Release();
  mUseBackSucCallBack.Release();
  mChangeElementCallBack.Release();
  ClearEffectComponents();
  mRawMats.clear();
  mCurrentMats.clear();
  // The effects themselves were released by Destroy.
  mAttachedFXListForCurrentAnim.clear();
  mPlayOnceFx.clear();
  mStaticFx.clear();

  mPosition = host::Vector3::zero();
  mOrg = mWantOrg = mRoAngle = 0;
  mRoSpeed = 15;
  mDynScale = 1;
  mOriginScale = host::Vector3::one();
  mIsHided = mUseDummyResInit = mCanChangeFashion = mHaveChangedFashion = false;
  mCreateSucced = mCompleteCreateRealObject = mIsOpenCircleShadow = false;
  mBindToMount = mIsFlyMountModel = false;
  mMountModel.reset();
  mOldParent.reset();
  mCircleShadowTransform.reset();
  mCanCacheInstance = true;
  mBornAnimName.clear();
  mVisualInfo.reset();
  mOffsetPosition = host::Vector3::zero();
  mId = -1;
  mTemplateKey.clear();
}

// The alive tests matter because a component dies with its object while the pointers here still
// hold it.
void ModelData::DestroyGhostComponents() {
  if (host::Alive(mGhostComponent)) host::Object::Destroy(mGhostComponent);
  if (host::Alive(mSkillGhostComonent)) host::Object::Destroy(mSkillGhostComonent);
  mGhostComponent.reset();
  mSkillGhostComonent.reset();
}

void ModelData::Update() {
  if (!mCreateSucced) return;
  UpdateAttachedFX();
  // An effect's Lua callback may have destroyed this model.
  if (!mCreateSucced) return;
  // Runs once an object has arrived, a dummy included; until then the whole update is skipped.
  UpdateDir();
  // The callbacks run last: one of them may destroy this model.
  if (mAnimationManager && mVisualInfo && mVisualInfo->IsAnimation()) mAnimationManager->Update();
}

// --- Getters ---

std::string ModelData::GetVisualInfo() const {
  return mVisualInfo ? mVisualInfo->GetInfo() : std::string("VisualInfo is Null");
}

ModelData::ObjectPtr ModelData::GetInstanceObj() const {
  // Answers none while a model started with a dummy shows that dummy, although an object is
  // installed.
  if (!mCompleteCreateRealObject || mInstance->Empty()) return nullptr;
  return mInstance->InstanceObject();
}

// Installs an object made elsewhere, without a spawn. Both creation flags are set so that Update
// and GetInstanceObj accept it, but the collider, layer and renderer settings of SetInstanceObject
// are not applied.
void ModelData::InstallObject(const ObjectPtr& obj) {
  if (!host::Alive(obj)) return;
  mInstance->Cast(obj, false);
  mCreateSucced = mCompleteCreateRealObject = true;
  mInstance->SetPos(mPosition);
}

ModelData::ObjectPtr ModelData::GetRootObj() const {
  if (!GetInstanceObj()) return nullptr;
  // For a model with a mount the root is the mount's object, which can still be none while the
  // mount is loading.
  return mMountModel ? mMountModel->GetInstanceObj() : GetInstanceObj();
}

ModelData::ObjectPtr ModelData::GetCurrentScenodeCopy() const {
  return mObjectSpawn ? mObjectSpawn->GetCurrentScenodeCopy() : nullptr;
}

ModelData::ObjectPtr ModelData::GetRawScenodeCopy(bool& isRealRaw) const {
  // Written first so that the caller gets a defined answer even without a spawn.
  isRealRaw = false;
  return mObjectSpawn ? mObjectSpawn->GetRawScenodeCopy(isRealRaw) : nullptr;
}

host::SkinQuality ModelData::GetSkinQuality() const {
  return ModelDataManager::Instance().GetSkinQuality(mEntityType);
}

}  // namespace orv
