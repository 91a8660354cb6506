#pragma once
// ModelData: one model shown in the world (a player, a monster, a mount, a weapon, a scene
// article...), created and driven by the game logic through the model manager. It links a visual
// description, the spawn that loads and assembles the model's scene object, and the wrapper of
// the object currently installed. This file covers initialisation, the choice of spawn, the
// installation of a built object, the report to Lua, part changes and destruction; placement,
// animation, materials and effects work on the same fields.
//
// Life: made by the manager's pool -> SetInitData (spawn chosen, loading) -> created on a dummy
// object (mCreateSucced) and/or on its real object (mCompleteCreateRealObject) -> possibly
// changing parts -> Destroy (object pooled or destroyed, model removed) -> Reset by the pool.
// A model made with the dummy option reports success on its dummy object and moves to the real
// one only through UseBackNormalRes. Each Lua callback runs at most once and is released after
// its call or at Reset.
//
// The attached effects see the model as their AttachedFxTarget.
//
// Ownership: the manager's pool owns the model; the model owns its spawn and its Instance; the
// installed object belongs to the model until it is pooled or destroyed. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/effects/attached_fx.h"
#include "engine/effects/attached_fx_target.h"
#include "engine/effects/instance.h"
#include "engine/foundation/i_pooled_obj_supporter.h"
#include "engine/models/anim_manager.h"
#include "engine/models/entity_type.h"
#include "engine/models/object_spawn.h"
#include "engine/models/visual_property_info.h"
#include "host/lua/ref.h"
#include "host/math/color.h"
#include "host/math/vector3.h"
#include "host/render/material.h"
#include "host/render/shader.h"
#include "host/render/skinned_mesh_renderer.h"
#include "host/render/texture_base.h"
#include "host/scene/scene_object.h"

namespace orv::host {
class Highlighter;
class WeaponTrail;
}  // namespace orv::host

namespace orv {

class BlinkObject;
class BlinkObjectCustomFrame;
class BlinkObjectRimLight;
class FlashObject;
class GenGuLightFx;
class MotionGhost2;
class SkillGhost;

class ModelData : public IPooledObjSupporter,
                  public AttachedFxTarget,
                  public std::enable_shared_from_this<ModelData> {
 public:
  using EngineCreateSucceedCallBack = std::function<void(std::shared_ptr<ModelData>)>;
  using LuaFunction = host::lua::FunctionRef;
  using VpiPtr = std::shared_ptr<VisualPropertyInfo>;
  using ObjectPtr = std::shared_ptr<host::SceneObject>;

  // The spawn kinds, in the order the choice tries them.
  enum class SpawnKind { Kiton, MultiSkin, SceneArticle, SingleSkin, SceneArticleByType, NoSkin };
  // The first rule that matches: a ready-made name; two parts or more; the scene-article flag; an
  // animation name; the entity type SceneArticle or SceneObject; otherwise unskinned.
  static SpawnKind ChooseSpawn(const VisualPropertyInfo& description, EntityType type);

  // The tilt the two-dimensional view gives models (degrees; shared with the spawns).
  static float GetAdjustAngleFor2D();
  static void SetAdjustAngleFor2D(float degrees);
  // The ground height under the world point (x, z), asked with z first; -1 where there is no
  // ground. The scene's terrain driver (TerrainHelper) fills it when it is made; empty, there is
  // no ground.
  static inline std::function<float(float z, float x)> GroundHeightFun;

  ModelData();
  ~ModelData() override;
  ModelData(const ModelData&) = delete;
  ModelData& operator=(const ModelData&) = delete;

  // Stores the model's identity, description and callbacks, then chooses the spawn and starts
  // building (EngineBuild).
  void SetInitData(int id, int sceneKey, EntityType type, LuaFunction sucCallBack, VpiPtr vpi,
                   bool useDummy, LuaFunction dummyCallBack,
                   EngineCreateSucceedCallBack engineCallBack);
  void EngineBuild(bool useDummy);
  // Asks the spawn to build from the description again (a failed template is rebuilt).
  void CreateWithConfig();
  // The spawn's load-complete handler: installs the spawn's object and queues or delivers the
  // callback that is due.
  void OnObjectCreated();
  // From dummy resources back to the real ones; the callback runs when the real object is in.
  void UseBackNormalRes(LuaFunction callback);
  // A part change of a multi-part model; refused (warning, callback dropped) otherwise.
  void ChangeElement(VpiPtr description, LuaFunction callback);
  void OnChangeElementComplete();
  bool HaveChangedFashion() const { return mHaveChangedFashion; }

  // The success callbacks: the Lua one with the model, then the engine one; each at most once.
  void DoSucCallBack();
  void DoDummyResSucCallBack();
  void DoUseBackCallBack();

  // Removes the object (to the instance pool when `cache` allows) and the model from the manager.
  void Destroy(bool cache = true);
  // The pool's give-back.
  void Reset() override;
  // The per-frame step; nothing before the model is created.
  void Update();

  int GetId() const { return mId; }
  int GetSceneKey() const { return mSceneKey; }
  EntityType GetEntityType() const { return mEntityType; }
  const VpiPtr& GetVPI() const { return mVisualInfo; }
  // The description's GetInfo, or "VisualInfo is Null".
  std::string GetVisualInfo() const;
  const std::shared_ptr<Instance>& GetInstance() const override { return mInstance; }
  std::shared_ptr<host::Transform> GetTransform() const override {
    return mInstance->GetTransform();
  }
  // The installed object once the real object is in; none before (or on a dummy object).
  ObjectPtr GetInstanceObj() const;
  bool IsInstanceObjValid() const override { return GetInstanceObj() != nullptr; }
  // Holds an object made elsewhere as the real object, placed at the model's position, the model
  // counting as created (tests and tools that need a model without building one through a spawn).
  void InstallObject(const ObjectPtr& obj);
  // None unless the real object is in; the mount's object when riding.
  ObjectPtr GetRootObj() const;
  bool IsUsingDummy() const { return mObjectSpawn && mObjectSpawn->IsUsingDummy(); }
  ObjectPtr GetAvatarInstance() const { return mObjectSpawn ? mObjectSpawn->GetObject() : nullptr; }
  ObjectPtr GetCurrentScenodeCopy() const;
  ObjectPtr GetRawScenodeCopy(bool& isRealRaw) const;
  host::SkinQuality GetSkinQuality() const;
  const std::string& GetTemplateKey() const { return mTemplateKey; }
  ObjectSpawn* GetObjectSpawn() const { return mObjectSpawn.get(); }
  bool IsCreateSucced() const { return mCreateSucced; }
  bool IsCompleteCreateRealObject() const { return mCompleteCreateRealObject; }
  bool CanChangeFashion() const { return mCanChangeFashion; }

  bool IsMainRole() const { return mEntityType == EntityType::MainRole; }
  bool IsOtherRole() const { return mEntityType == EntityType::OtherRole; }
  bool IsPlayer() const { return IsMainRole() || IsOtherRole(); }
  bool IsNpc() const { return mEntityType == EntityType::NPC; }
  bool IsMonster() const { return mEntityType == EntityType::Monster; }
  bool IsAnimItem() const { return mEntityType == EntityType::AnimItem; }
  bool IsItem() const { return mEntityType == EntityType::Item; }
  bool IsWeapon() const { return mEntityType == EntityType::Weapon; }
  bool IsMount() const { return mEntityType == EntityType::Mount; }
  bool IsPet() const { return mEntityType == EntityType::Pet; }
  bool IsWing() const { return mEntityType == EntityType::Wing; }
  bool IsSprite() const { return mEntityType == EntityType::Sprite; }

  // --- Placement, facing and bounds ---
  // Applied to the mount while riding; kept and applied again when an object is installed.
  void SetPosition(const host::Vector3& p);
  // Lua's form: (a, b, c) is the world position (c, b, a).
  void SetPosition(float a, float b, float c) { SetPosition(host::Vector3(c, b, a)); }
  void SetPositionByDistance(const host::Vector3& d) { SetPosition(mPosition + d); }
  host::Vector3 GetPosition() const override { return mPosition; }
  void SetLocalPosition(float x, float y, float z);
  static float GetUpdateDeltime();
  void SetScale(float s);
  void SetOriginalScale(const host::Vector3& scale);
  void RefreshFinalScale();
  void SetCircleShadowOffsetPosition(const host::Vector3& offset);
  // Turning toward a direction (flattened) or a yaw in degrees, mRoSpeed degrees a frame.
  void SmoothDir(const host::Vector3& dir);
  void SmoothDir(float yaw);
  void SetSmoothRotateSpeed(float degreesPerFrame) { mRoSpeed = degreesPerFrame; }
  // Faces the direction turned a quarter turn about the up axis, at once.
  void ImmediateDir(const host::Vector3& dir);
  void RefreshDir();
  host::Vector3 GetWantDir() const { return mWantDir; }
  host::Vector3 GetWantedEulerAngle() override;
  host::Vector3 GetWantedEulerAngleWithoutAdjustAngle() override;
  host::Vector3 GetForwardDir() const;
  void SetRotateZ(float angle);
  void SetRotate(const host::Vector3& axis, float angle, host::Space space);
  void SetRotateByEuler(const host::Vector3& euler);
  void SetLocalRotate(const host::Vector3& euler);
  void SetLocalRotatetion(const host::Vector3& euler);
  std::shared_ptr<host::Transform> GetBoneByName(const std::string& name);
  void SetHideObject(bool hide);
  bool IsHided() const { return mIsHided; }
  void SetLayer(int layer);
  void SetBoundsCenter(const host::Vector3& center);
  void SetBoundsSize(const host::Vector3& size);
  host::Vector3 GetBoundsSize() const;
  void CancelBounds();
  float GetModelHeight();
  void SetSkinMeshRenderBounds(const host::Vector3& center, const host::Vector3& size);
  void SetSkinMeshRenderAlwaysUpdate(bool always);
  void SetSkinMeshRenderQuality(int quality);
  void ChangeToPhysicWorld();
  void ChangeToNormalWorld();
  void AddRigidBodyComponent();
  static host::Vector3 SmodPos(const host::Vector3& from, const host::Vector3& to, float t);
  // Kept for the scripts; no effect.
  void SetSubParticalRotation(const host::Vector3&) {}
  // The yaw bookkeeping, degrees.
  float GetOrg() const { return mOrg; }
  float GetWantOrg() const { return mWantOrg; }
  float GetRoAngle() const { return mRoAngle; }
  // The per-frame turn.
  void UpdateDir();

  // --- Materials: per-model copies of the shared materials, and restoring them ---
  using MaterialList = std::vector<std::shared_ptr<host::Material>>;
  // Saves the single renderer's shared materials (once) and gives it copies of them (once).
  void TrySaveRawMats();
  MaterialList GetCurrentMaterials() const;
  MaterialList GetCopyMaterials();
  void ClearCurrentMats();
  // The saved materials back on the renderer; the next change copies them again.
  void SetNormalEffect();
  void ChangeMaterial(const std::string& materialName);
  bool MaterialHasProperty(const std::string& name) const;
  bool MaterialHasProperty(int id) const;
  void ChangeMaterialShader(const std::shared_ptr<host::Shader>& shader);
  void ChangeMaterialTexture(const std::string& name, const std::shared_ptr<host::Texture>& tex);
  void ChangeMaterialTexture(int id, const std::shared_ptr<host::Texture>& tex);
  void ChangeMaterialColor(const std::string& name, const host::Color& color);
  void ChangeMaterialColor(int id, const host::Color& color);
  void ChangeMaterialFloat(const std::string& name, float value);
  void ChangeMaterialFloat(int id, float value);
  // Transparent shader versions; "_Color" keeps its rgb and takes the alpha.
  void ChangeMaterialAlpha(float alpha);
  void ChangeMaterialTextureArg(const std::string& name, float scaleX, float scaleY, float offsetX,
                                float offsetY);
  std::shared_ptr<host::Material> GetPartElementMat(const std::string& key);
  std::optional<MaterialList> GetAllElementMat();
  // A component by registered type name (the name, "{0},orvLogic", "{0},PlinthEngine").
  std::shared_ptr<host::Component> AddComponent(const std::string& typeName, bool removeOld);
  bool CheckInfo() const;
  bool IsSkinRenderValid() const;
  std::shared_ptr<host::Renderer> GetSingleRender() const;
  bool CanCacheInstance() const { return mCanCacheInstance; }

  // --- Animation (forwards to the animation manager) ---
  // The number of callback registrations of the whole process; the last key ends in it.
  static int AnimEventId;
  void PlayAnimation(const std::string& name);
  // Speed 1 and a fade of 0.3 s.
  bool SetAnimation(const std::string& name, host::WrapMode wrap, EAnimCrossFadeType fadeType,
                    float startTime);
  bool SetAnimation2(const std::string& name, host::WrapMode wrap, EAnimCrossFadeType fadeType,
                     float startTime, float fadeTime);
  std::string GetCurrentAnimationName() const;
  float GetCurrentAnimationNormalizedTime() const;
  bool IsInAnimationPlayingState(const std::string& name) const;
  void SetAnimationCullingType(int type);
  void PauseAnimation();
  void ResumeAnimation();
  void SetAnimationSpeed(float speed);
  void ChangeAnimaWarp(host::WrapMode wrap);
  float GetAnimateLength(const std::string& name) const;
  void SetAnimateCrossFade(const std::string& name, float length);
  void RestoreCurAnimation();
  // Played once, without cross-fade, from its start at the next object installation.
  void SetBornAnimName(const std::string& name) { mBornAnimName = name; }
  const std::string& GetBornAnimName() const { return mBornAnimName; }
  // The key ("<clip>#<counter>") or none when refused. An out-of-range AnimCBTime registers
  // nothing and leaves the counter alone.
  std::optional<std::string> RegisterAnimCallback(const std::string& name, LuaFunction fn,
                                                  AnimCBMode mode, AnimCBTime time,
                                                  bool removeOld = false);
  std::optional<std::string> RegisterAnimCallback(const std::string& name, LuaFunction fn,
                                                  AnimCBMode mode, float time,
                                                  bool removeOld = false);
  bool UnRegisterAnimCallback(const std::string& key);
  // Called by the animation manager on every clip change.
  void OnAnimationChanged(const std::string& from, const std::string& to);
  AnimManager* GetAnimManager() const { return mAnimationManager.get(); }

  // --- Attached effects, mounts and binding ---
  using FxPtr = std::shared_ptr<AttachedFX>;
  using FxList = std::vector<FxPtr>;
  // A record from the attached-effect pool built for this model and filed by its type (anim:
  // current-animation list; play-once: play-once list; static, none and any other: static list).
  // None for a missing info, an empty effect name, the hide-all switch, or a failed build.
  FxPtr AttachFx(const std::shared_ptr<AttachFxBuildInfo>& info);
  // Each list from its end; a play-once record is released in the frame it times out.
  void UpdateAttachedFX();
  void RemoveAnimFx();
  bool RemoveStaticFx(const FxPtr& fx);
  void RemoveAllAttachedFX();
  void HideAllAttachedFx(bool hide);
  const FxList& GetCurrentAnimList() const { return mAttachedFXListForCurrentAnim; }
  const FxList& GetPlayOnceFxList() const { return mPlayOnceFx; }
  const FxList& GetStaticFxList() const { return mStaticFx; }
  // Rides the mount on its bone ("Ride" unless named; the four-argument form also for an empty
  // name). From then on the logical position moves the mount.
  bool BindMount(const std::shared_ptr<ModelData>& mount, const host::Vector3& offset);
  bool BindMount(const std::shared_ptr<ModelData>& mount, const host::Vector3& offset,
                 const std::string& boneName);
  bool BindMount(const std::shared_ptr<ModelData>& mount, const host::Vector3& offset,
                 const std::string& boneName, int speed);
  // Back to the parent before riding, upright with the yaw it had on the mount.
  void UnBindMount();
  // Onto the target's bone at the stick offset, keeping the world rotation.
  bool BindModel(const std::shared_ptr<FxStickMode>& stick,
                 const std::shared_ptr<ModelData>& target);
  void UnBindModel();
  // Parents a plain object to this model's bone at the stick offset.
  bool AttachObject(const std::shared_ptr<FxStickMode>& stick, const ObjectPtr& obj);
  bool IsBindToMount() const { return mBindToMount; }
  const std::shared_ptr<ModelData>& GetMountModel() const { return mMountModel; }
  int GetMountOffsetSpeed() const { return mMountOffsetSpeed; }

  // --- Bone lights ---
  // The model's light-point component (recorded, found on the object, or added) built anew.
  void OpenGenGuSystem(const std::string& boneNameStr, const std::string& unactiveFx,
                       const std::string& activeFx, const std::string& prepareFx,
                       const std::string& lightFx, const std::string& lineFx, float lineWidth,
                       int level, int maxLevel);
  void LightenByLevel(int level);
  void CloseGenGuSystem();
  const std::shared_ptr<GenGuLightFx>& GetGenGuComponent() const { return mGenGuComponent; }

  // --- Look switches ---
  // Each component is the recorded one while it lives, else the one on the object, else a new
  // one; the two fades are found or added on every call. Refusals are warnings (or nothing).
  // A trail between "startP" and "endP" under the weapon bone; made once, activated again after.
  void OpenWeaponTrail();
  void CloseWeaponTrail();
  void OpenFlashEffect(const host::Color& src, const host::Color& dst, float frequency);
  void CloseFlashEffect();
  // The blinks need a skinned renderer or a single mesh renderer.
  void SetBlinkEffect(float duration, float targetIntensity);
  void SetBlinkEffectUseCustomFrame();
  void SetBlinkEffectRimLight(float duration, float rimPower, const host::Color& src,
                              const host::Color& dst);
  void SetFadeOutEffect(float beginAlpha, float endAlpha, float duration, LuaFunction callback);
  void SetWaveFadeEffect(float wavePower, float waveFrequency, float duration,
                         LuaFunction callback);
  // The two- or three-dimensional light (CommonConst::Use2DHeadLight); not a child of the model,
  // SetPosition moves it.
  void OpenHeadLight(float size, float intensity, float farClip, int ignoreLayers,
                     const host::Color& color, float aspect, const host::Vector3& offset);
  void OpenHeadLight2D(float size, float intensity, const host::Color& color, float aspect);
  void OpenHeadLight3D(float size, float intensity, float farClip, int ignoreLayers,
                       const host::Color& color, float aspect, const host::Vector3& offset);
  void CloseHeadLight();
  // False without any object (real or dummy) and when no shadow object could be made; the flag
  // is set in both cases where there is an object.
  bool OpenCircleShadow(bool on);
  // The afterimages (there is no closing of the skill ghost here).
  void OpenMotionGhost(bool useSoulModel, const host::Color& color, float sampleTime,
                       float maxCount, float closeDelay);
  void CloseMotionGhost();
  void OpenSkillGhost(float alpha, int maxCount, float lifeTime, float fadeOutTime,
                      float intervalTime, float intervalDistance);
  // The outline: constant, flashing, or once (which never enables a switched-off outline).
  void LazyAddHightLightComponent();
  void ConstantHighLightOn(const host::Color& color);
  void ConstantHighLightOff();
  void FlashHighLightOn(const host::Color& color1, const host::Color& color2, float frequency);
  void FlashHighLightOff();
  void OnceHighLight(const host::Color& color);

  const std::shared_ptr<host::WeaponTrail>& GetTrail() const { return mTrail; }
  const std::shared_ptr<FlashObject>& GetFlashComponent() const { return mFlashComponent; }
  const std::shared_ptr<BlinkObject>& GetBlinkComponent() const { return mBlinkComponent; }
  const std::shared_ptr<host::Highlighter>& GetHighlighter() const { return mHighlightgo; }
  const std::shared_ptr<MotionGhost2>& GetMotionGhost() const { return mGhostComponent; }
  const std::shared_ptr<SkillGhost>& GetSkillGhost() const { return mSkillGhostComonent; }
  const ObjectPtr& GetHeadLight() const { return mHeadLight; }
  const ObjectPtr& GetCircleShadowObject() const { return mCircleShadowObject; }
  bool IsOpenCircleShadow() const { return mIsOpenCircleShadow; }

  // Lua can read and set the engine-side success callback.
  EngineCreateSucceedCallBack engineCreateSucceedCallBack;

 protected:
  // The generate steps: validate, register OnObjectCreated, compute the template key, then the
  // template factory step.
  void OnKitonObjectGenerate();
  void OnMultiSkinObjectGenerate();
  void OnSceneArticleGenerate();
  void OnSingleSkinObjectGenerate();
  void OnNoSkinObjectGenerate();
  void GenerateByTemplateFactory();
  // Installs the spawn's object (the fourteen installation steps).
  void SetInstanceObject(bool notFromTemplate);
  void AddBoxColliderComponent();
  // The object back to its template pose and into the instance pool, or destroyed.
  void RemoveScenode(bool cache);
  static void DestroyChangedMesh(const ObjectPtr& obj);
  static void CallOnce(LuaFunction& fn);
  void SetCircleShadowPosition();
  void ComputeAngle();
  // The mount's transform while riding, else the own one.
  std::shared_ptr<host::Transform> TurningTransform() const;
  // Detaches the models bound onto this model's bind bones (they are bound again by their owner).
  void RemoveBindModel();
  void DestroyGhostComponents();
  bool BindMountOnBone(const std::shared_ptr<ModelData>& mount, const host::Vector3& offset,
                       const std::string& boneName);
  // The recorded component while it lives, else the object's, else a new one; recorded.
  template <typename T>
  std::shared_ptr<T> GetEffectComponent(std::shared_ptr<T>& field, const ObjectPtr& obj);
  // Forgets the components that live on the object (they die with it).
  void ForgetObjectComponents();
  // The reset's part: the outline told to die, the others destroyed or cleared, all forgotten.
  void ClearEffectComponents();
  // A circle shadow from the pool, the factory, or a template loaded now; none when all fail.
  static ObjectPtr MakeCircleShadow();
  // Applies a change to the copies (skinned) or to every mesh renderer's own materials.
  void ChangeMaterials(const std::function<void(host::Material&)>& change);

  std::shared_ptr<Instance> mInstance;
  std::unique_ptr<AnimManager> mAnimationManager;
  std::shared_ptr<ObjectSpawn> mObjectSpawn;
  VpiPtr mVisualInfo;
  LuaFunction mSucCallBack;
  LuaFunction mUseBackSucCallBack;
  LuaFunction mDummyResSucCallBack;
  LuaFunction mChangeElementCallBack;
  EntityType mEntityType = EntityType::Invalid;
  std::string mBornAnimName;
  int mSceneKey = 0;
  std::string mTemplateKey;
  host::Vector3 mPosition;
  bool mIsHided = false;
  bool mUseDummyResInit = false;
  bool mCanChangeFashion = false;
  bool mHaveChangedFashion = false;
  float mDynScale = 1;
  host::Vector3 mOriginScale = host::Vector3::one();
  float mOrg = 0;
  float mWantOrg = 0;
  float mRoAngle = 0;
  float mRoSpeed = 15;
  host::Vector3 mWantDir;
  FxList mAttachedFXListForCurrentAnim;
  FxList mPlayOnceFx;
  FxList mStaticFx;
  bool mCreateSucced = false;
  bool mCompleteCreateRealObject = false;
  bool mIsOpenCircleShadow = false;
  ObjectPtr mCircleShadowObject;
  std::shared_ptr<host::Transform> mCircleShadowTransform;
  bool mBindToMount = false;
  bool mIsFlyMountModel = false;
  std::shared_ptr<ModelData> mMountModel;
  int mMountOffsetSpeed = 3;
  std::shared_ptr<host::Transform> mOldParent;
  ObjectPtr mHeadLight;
  host::Vector3 mHeadLightOffset;
  std::vector<std::shared_ptr<host::Material>> mRawMats;
  std::vector<std::shared_ptr<host::Material>> mCurrentMats;
  bool mCanCacheInstance = true;
  int mId = -1;
  host::Vector3 mOffsetPosition;
  std::shared_ptr<GenGuLightFx> mGenGuComponent;
  std::shared_ptr<host::WeaponTrail> mTrail;
  std::shared_ptr<FlashObject> mFlashComponent;
  std::shared_ptr<BlinkObject> mBlinkComponent;
  std::shared_ptr<BlinkObjectCustomFrame> mBlinkComponentCustomFrame;
  std::shared_ptr<BlinkObjectRimLight> mBlinkRimLightComponent;
  std::shared_ptr<host::Highlighter> mHighlightgo;
  // The afterimage components on the object; forgotten with the object, destroyed by Reset.
  std::shared_ptr<MotionGhost2> mGhostComponent;
  std::shared_ptr<SkillGhost> mSkillGhostComonent;
};

template <typename T>
std::shared_ptr<T> ModelData::GetEffectComponent(std::shared_ptr<T>& field, const ObjectPtr& obj) {
  if (host::Alive(field)) return field;
  field = obj->GetComponent<T>();
  if (!field) field = obj->AddComponent<T>();
  return field;
}

}  // namespace orv
