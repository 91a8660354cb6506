// The model's look switches: the weapon trail, the colour flash, the blinks and fades, the head
// light, the circle shadow and the outline. The components live on the model's object and die with
// it; the head light and the circle shadow are objects of their own that outlive object changes.
#include <memory>
#include <string>

#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/log/q_log.h"
#include "engine/models/blink_object.h"
#include "engine/models/blink_object_custom_frame.h"
#include "engine/models/blink_object_rim_light.h"
#include "engine/models/fade_out_object.h"
#include "engine/models/flash_object.h"
#include "engine/models/model_data.h"
#include "engine/models/model_hierarchy_manager.h"
#include "engine/models/motion_ghost2.h"
#include "engine/models/skill_ghost.h"
#include "engine/models/template_factory_manager.h"
#include "engine/models/wave_fade_object.h"
#include "engine/resources/shader_manager.h"
#include "engine/resources/sync_res_loader.h"
#include "host/render/highlighter.h"
#include "host/render/mesh.h"
#include "host/render/projector.h"
#include "host/render/weapon_trail.h"

namespace orv {
namespace {

// Switches visual effects on a model by creating what is missing on first use and reusing it
// afterwards. Openers check that the model has the object or renderer they need, hand over the new
// arguments and then enable or open the effect; closers mostly hide or disable it so that the next
// opening is cheap. Stored pointers are tested with host::Alive before use, because the engine can
// destroy an object while a pointer to it remains. ForgetObjectComponents drops the pointers tied
// to the model's object, and ClearEffectComponents is the full reset that ends with the same step.
constexpr const char* kTrailTexture = "textures/slash01.png";
constexpr const char* kTrailBone = "Bip_Prop1";
constexpr const char* kTrailShader = "K7/Particles/Additive";
constexpr const char* kHeadLight2DShader = "K7/Scene/SpriteAdditiveOrder5";
constexpr const char* kHeadLight3DShader = "K7/ModelEffect/ProjectorLight";
constexpr const char* kLightTexture = "model/auxTexture/commonTexture/Light_png.assetpk";
constexpr const char* kFalloffTexture =
    "model/auxTexture/commonTexture/CharacterShadowFadeout_png.assetpk";
// The referencing id that keeps the circle shadow's factory alive.
constexpr int kCircleShadowFactoryUser = 1;

std::shared_ptr<host::Material> NewMaterial(const char* shader) {
  return host::Material::Create(ShaderManager::Instance().FindShader(shader));
}

void SetLightColour(host::Material& m, float intensity, const host::Color& color) {
  m.SetFloat(ShaderManager::IntensityId, intensity);
  m.SetColor(ShaderManager::ColorId, color);
}

// Clamping keeps the image from repeating outside the projected area. A texture that fails to load
// is returned as null.
std::shared_ptr<host::Texture2D> ClampedBundleTexture(const char* path) {
  auto tex = CommonProxy::LoadTextureFromBundle(path);
  if (tex) tex->SetWrapMode(host::TextureWrapMode::Clamp);
  return tex;
}

std::shared_ptr<host::Transform> EmptyChild(const char* name,
                                            const std::shared_ptr<host::Transform>& parent,
                                            const host::Vector3& local) {
  auto t = host::SceneObject::Create(name)->transform();
  t->SetParent(parent, false);
  // Set after parenting, so the point is measured in the parent's space and follows the bone.
  t->SetLocalPosition(local);
  return t;
}

}  // namespace

// --- Weapon trail ---

void ModelData::OpenWeaponTrail() {
  auto obj = GetInstanceObj();
  if (!obj) {
    QLog::LogWarning("OpenWeaponTrail: Invalid InstanceObj, sceneKey = {0}", mSceneKey);
    return;
  }
  // A living trail is only activated again, so the two end points below are not added to the bone
  // a second time.
  if (host::Alive(mTrail)) {
    mTrail->Activate();
    return;
  }
  auto texture = SyncResLoader::LoadTexture(kTrailTexture);
  auto bone = GetBoneByName(kTrailBone);
  // Both are checked before anything is created, so a failed opening leaves no stray points or
  // component on the model, and a later call can try again.
  if (!texture || !bone) {
    QLog::LogWarning("OpenWeaponTrail failed, missing {0}, sceneKey = {1}",
                     texture ? "bone Bip_Prop1" : "texture textures/slash01.png", mSceneKey);
    return;
  }
  auto start = EmptyChild("startP", bone, host::Vector3(0, 0, 0));
  // The trail is drawn between the two points: one sits at the bone's origin, the other 1.2 units
  // along its local z axis.
  auto end = EmptyChild("endP", bone, host::Vector3(0, 0, 1.2f));
  mTrail = obj->AddComponent<host::WeaponTrail>();
  mTrail->SetStartPoint(start);
  mTrail->SetEndPoint(end);
  auto material = NewMaterial(kTrailShader);
  material->SetTexture(ShaderManager::MainTexId, texture);
  mTrail->SetMaterial(material);
  // Comes after the points and the material are set, so that initialization finds them in place.
  mTrail->Init();
  mTrail->Activate();
}

void ModelData::CloseWeaponTrail() {
  if (host::Alive(mTrail)) mTrail->Deactivate();
}

// --- Flash, blinks and fades ---

void ModelData::OpenFlashEffect(const host::Color& src, const host::Color& dst, float frequency) {
  if (!IsSkinRenderValid()) {
    QLog::LogWarning("Null object or no SkinMeshRender, not support FlashEffect!!!");
    return;
  }
  auto flash = GetEffectComponent(mFlashComponent, GetInstanceObj());
  // shared_from_this requires that a shared_ptr already owns the model, so the effects that use it
  // cannot be opened from a constructor. The arguments are set before enabling, so the component
  // starts with the new colours.
  flash->SetArg(shared_from_this(), src, dst, frequency);
  flash->SetEnable(true);
}

void ModelData::CloseFlashEffect() {
  if (host::Alive(mFlashComponent)) mFlashComponent->SetEnable(false);
}

void ModelData::SetBlinkEffect(float duration, float targetIntensity) {
  // The blinks need a single renderer rather than a skinned one, and without it they do nothing
  // and log nothing.
  if (!GetSingleRender()) return;
  auto blink = GetEffectComponent(mBlinkComponent, GetInstanceObj());
  blink->SetArg(shared_from_this(), duration, targetIntensity);
  blink->SetEnable(true);
}

void ModelData::SetBlinkEffectUseCustomFrame() {
  if (!GetSingleRender()) return;
  auto blink = GetEffectComponent(mBlinkComponentCustomFrame, GetInstanceObj());
  blink->SetArg(shared_from_this());
  blink->SetEnable(true);
}

void ModelData::SetBlinkEffectRimLight(float duration, float rimPower, const host::Color& src,
                                       const host::Color& dst) {
  if (!GetSingleRender()) return;
  auto blink = GetEffectComponent(mBlinkRimLightComponent, GetInstanceObj());
  blink->SetArg(shared_from_this(), duration, rimPower, src, dst);
  blink->SetEnable(true);
}

void ModelData::SetFadeOutEffect(float beginAlpha, float endAlpha, float duration,
                                 LuaFunction callback) {
  if (!IsSkinRenderValid()) {
    QLog::LogWarning("Null object or no SkinMeshRender, not support FadeOutEffect!!!");
    return;
  }
  // Starts empty and is not stored in a member, so this class has no call to close the fade, and
  // neither ForgetObjectComponents nor ClearEffectComponents touches it. The callback is moved
  // into the component, which takes over from here.
  std::shared_ptr<FadeOutObject> fade;
  GetEffectComponent(fade, GetInstanceObj())
      ->SetArg(shared_from_this(), beginAlpha, endAlpha, duration, std::move(callback));
}

void ModelData::SetWaveFadeEffect(float wavePower, float waveFrequency, float duration,
                                  LuaFunction callback) {
  if (!IsSkinRenderValid()) {
    QLog::LogWarning("Null object or no SkinMeshRender, not support WaveFadeEffect!!!");
    return;
  }
  // Held only for this call, as in SetFadeOutEffect.
  std::shared_ptr<WaveFadeObject> fade;
  GetEffectComponent(fade, GetInstanceObj())
      ->SetArg(shared_from_this(), wavePower, waveFrequency, duration, std::move(callback));
}

// --- Head light ---

void ModelData::OpenHeadLight(float size, float intensity, float farClip, int ignoreLayers,
                              const host::Color& color, float aspect, const host::Vector3& offset) {
  if (!IsInstanceObjValid()) {
    QLog::LogWarning("OpenHeadLight: Invalid InstanceObj, sceneKey = {0}", mSceneKey);
    return;
  }
  // Both kinds of light share mHeadLight, and each looks for its own renderer or projector on it.
  // If the switch changed while a light exists, the other branch would only reactivate the old
  // object and ignore the new settings. The flat light makes no use of farClip, ignoreLayers and
  // offset.
  if (CommonConst::Use2DHeadLight) {
    OpenHeadLight2D(size, intensity, color, aspect);
  } else {
    OpenHeadLight3D(size, intensity, farClip, ignoreLayers, color, aspect, offset);
  }
}

// The light shows at the model's position from its next SetPosition on.
void ModelData::OpenHeadLight2D(float size, float intensity, const host::Color& color,
                                float aspect) {
  // Reopening updates intensity and colour only; size and aspect count just when the object is
  // created.
  if (host::Alive(mHeadLight)) {
    mHeadLight->SetActive(true);
    auto renderer = mHeadLight->GetComponent<host::MeshRenderer>();
    if (auto material = renderer ? renderer->sharedMaterial() : nullptr)
      SetLightColour(*material, intensity, color);
    return;
  }
  mHeadLight = host::SceneObject::Create("HeadLight2D");
  // With size 4 and aspect 2, s is 1 and the scale becomes (1, 1, 0.5): aspect shortens the z side
  // only.
  const float s = 0.25f * size;
  mHeadLight->transform()->SetLocalScale(host::Vector3(s, s, s / aspect));
  auto material = NewMaterial(kHeadLight2DShader);
  material->SetTexture(ShaderManager::MainTexId, CommonProxy::LoadTextureFromBundle(kLightTexture));
  SetLightColour(*material, intensity, color);
  mHeadLight->AddComponent<host::MeshRenderer>()->SetSharedMaterial(material);
}

void ModelData::OpenHeadLight3D(float size, float intensity, float farClip, int ignoreLayers,
                                const host::Color& color, float aspect,
                                const host::Vector3& offset) {
  // An existing projector takes the new far plane, aspect, colour and offset, but keeps the size
  // and ignored layers it was created with. The offset is only stored here; this branch does not
  // move the light.
  if (host::Alive(mHeadLight)) {
    mHeadLight->SetActive(true);
    auto projector = mHeadLight->GetComponent<host::Projector>();
    if (projector && projector->material()) {
      projector->SetFarClipPlane(farClip);
      projector->SetAspectRatio(aspect);
      SetLightColour(*projector->material(), intensity, color);
      mHeadLightOffset = offset;
    }
    return;
  }
  mHeadLight = host::SceneObject::Create("HeadLight3D");
  auto projector = mHeadLight->AddComponent<host::Projector>();
  projector->SetNearClipPlane(0.1f);
  projector->SetFarClipPlane(farClip);
  // An orthographic projection keeps the spot the same size whatever the distance to the ground;
  // the size below sets its extent.
  projector->SetOrthographic(true);
  projector->SetOrthographicSize(size);
  projector->SetAspectRatio(aspect);
  projector->SetIgnoreLayers(ignoreLayers);
  auto material = NewMaterial(kHeadLight3DShader);
  material->SetTexture("_FalloffTex", ClampedBundleTexture(kFalloffTexture));
  material->SetTexture("_ShadowTex", ClampedBundleTexture(kLightTexture));
  SetLightColour(*material, intensity, color);
  projector->SetMaterial(material);
  mHeadLightOffset = offset;
  // Placed at once, unlike the flat light, so it does not wait for the next move of the model.
  mHeadLight->transform()->SetPosition(mPosition + offset);
  // Straight down.
  mHeadLight->transform()->SetEulerAngles(host::Vector3(90, 0, 0));
}

void ModelData::CloseHeadLight() {
  // The object is hidden, not destroyed, and OpenHeadLight shows it again.
  if (host::Alive(mHeadLight)) mHeadLight->SetActive(false);
}

// --- Circle shadow ---

ModelData::ObjectPtr ModelData::MakeCircleShadow() {
  const std::string& path = ObjectSpawn::CircleShadowResPath;
  TemplateFactoryManager* factories = TemplateFactoryManager::GetInstance();
  if (!factories) return nullptr;
  // The sources are tried in order: an instance from the pool, a new one from an existing factory,
  // and only then a load from the bundle that sets up the factory for later calls.
  if (auto pooled = factories->GetInstaceFromPool(path)) return pooled;
  if (auto produced = factories->ProduceFromFactory(path)) return produced;
  auto loaded = CommonProxy::LoadScenodeFromBundle(path);
  if (!host::Alive(loaded)) return nullptr;
  auto factory = factories->CreateTemplateFactory(path);
  // The factory gets a copy as its template, not the loaded asset itself.
  if (!factory || !factory->SetTemplateScenode(host::Object::Instantiate(loaded))) return nullptr;
  factory->AddRefCount(kCircleShadowFactoryUser);
  return factory->Produce();
}

bool ModelData::OpenCircleShadow(bool on) {
  if (mInstance->Empty()) return false;
  if (on) {
    // Covers both a shadow that was never made and one the engine has destroyed; a hidden one is
    // still alive and is just shown again.
    if (!host::Alive(mCircleShadowObject)) {
      mCircleShadowObject.reset();
      // Set before the load: a position set meanwhile places the shadow.
      mIsOpenCircleShadow = true;
      auto shadow = MakeCircleShadow();
      if (!host::Alive(shadow)) {
        QLog::LogWarning("OpenCircleShadow: no circle shadow object, sceneKey = {0}", mSceneKey);
        return false;
      }
      shadow->SetName("circleShadow_" + std::to_string(mSceneKey));
      // Hung under the common root rather than the model's object, so it does not inherit the
      // model's rotation and has to be positioned separately.
      ModelHierarchyManager::Instance().AddToInstanceRoot(shadow);
      mCircleShadowObject = shadow;
    } else {
      mCircleShadowObject->SetActive(true);
    }
    // Fetched on each opening because closing drops it, and needed before SetCircleShadowPosition
    // can place the shadow.
    mCircleShadowTransform = mCircleShadowObject->transform();
    mCircleShadowTransform->SetEulerAngles(host::Vector3(GetAdjustAngleFor2D(), 0, 0));
    SetCircleShadowPosition();
  } else if (mIsOpenCircleShadow && host::Alive(mCircleShadowObject)) {
    mCircleShadowObject->SetActive(false);
    mCircleShadowTransform.reset();
  }
  // Closing without a shadow still clears the flag and returns true.
  mIsOpenCircleShadow = on;
  return true;
}

// --- Afterimages ---

void ModelData::OpenMotionGhost(bool useSoulModel, const host::Color& color, float sampleTime,
                                float maxCount, float closeDelay) {
  auto obj = GetInstanceObj();
  if (!obj) {
    QLog::LogWarning("OpenMotionGhost: Invalid InstanceObj, sceneKey = {0}", mSceneKey);
    return;
  }
  auto ghost = GetEffectComponent(mGhostComponent, obj);
  // Reopening passes fresh arguments to the same component before Open.
  ghost->SetArg(shared_from_this(), useSoulModel, color, sampleTime, maxCount, closeDelay);
  ghost->Open();
}

void ModelData::CloseMotionGhost() {
  if (host::Alive(mGhostComponent)) mGhostComponent->Close();
}

void ModelData::OpenSkillGhost(float alpha, int maxCount, float lifeTime, float fadeOutTime,
                               float intervalTime, float intervalDistance) {
  auto obj = GetInstanceObj();
  if (!obj) return;
  auto ghost = GetEffectComponent(mSkillGhostComonent, obj);
  ghost->SetArg(shared_from_this(), alpha, maxCount, lifeTime, fadeOutTime, intervalTime,
                intervalDistance);
  ghost->Open();
}

// --- Outline ---

void ModelData::LazyAddHightLightComponent() {
  auto obj = GetInstanceObj();
  if (!obj) {
    QLog::LogWarning("LazyAddHightLightComponent: Invalid InstanceObj, sceneKey = {0}", mSceneKey);
    return;
  }
  // Adds at most one living highlighter; the constant, flashing and single outlines all work
  // through it.
  if (!host::Alive(mHighlightgo)) mHighlightgo = obj->AddComponent<host::Highlighter>();
}

void ModelData::ConstantHighLightOn(const host::Color& color) {
  // The "off" calls disable the component, so an existing one must be enabled again before it can
  // show anything.
  if (host::Alive(mHighlightgo)) {
    mHighlightgo->SetEnabled(true);
  } else {
    LazyAddHightLightComponent();
  }
  // Checked again because the lazy add leaves the pointer empty when the model has no object.
  if (host::Alive(mHighlightgo)) mHighlightgo->ConstantOn(color);
}

void ModelData::ConstantHighLightOff() {
  if (!host::Alive(mHighlightgo)) return;
  mHighlightgo->ConstantOff();
  // Disabling affects the shared component, so a flash started on it stops showing as well.
  mHighlightgo->SetEnabled(false);
}

void ModelData::FlashHighLightOn(const host::Color& color1, const host::Color& color2,
                                 float frequency) {
  if (host::Alive(mHighlightgo)) {
    mHighlightgo->SetEnabled(true);
  } else {
    LazyAddHightLightComponent();
  }
  if (host::Alive(mHighlightgo)) mHighlightgo->FlashingOn(color1, color2, frequency);
}

void ModelData::FlashHighLightOff() {
  if (!host::Alive(mHighlightgo)) return;
  mHighlightgo->FlashingOff();
  // Likewise hides a constant outline that is still set on the same component.
  mHighlightgo->SetEnabled(false);
}

// Never enables a component an earlier "off" disabled.
void ModelData::OnceHighLight(const host::Color& color) {
  LazyAddHightLightComponent();
  if (host::Alive(mHighlightgo)) mHighlightgo->On(color);
}

// --- Object change and reset ---

void ModelData::ForgetObjectComponents() {
  // Only lets go of the pointers and closes or destroys nothing, so any cleanup that needs them
  // must run first. The head light is left out because it does not belong to the model's object.
  mHighlightgo.reset();
  mTrail.reset();
  mFlashComponent.reset();
  mBlinkComponent.reset();
  mBlinkComponentCustomFrame.reset();
  mBlinkRimLightComponent.reset();
  mGhostComponent.reset();
  mSkillGhostComonent.reset();
}

void ModelData::ClearEffectComponents() {
  if (host::Alive(mHighlightgo)) {
    mHighlightgo->SetEnabled(false);
    mHighlightgo->Die();
  }
  // The temporary list holds its own references, and empty or dead entries are skipped. The circle
  // shadow is not in it.
  for (const std::shared_ptr<host::Object>& o :
       {std::shared_ptr<host::Object>(mTrail), std::shared_ptr<host::Object>(mHeadLight),
        std::shared_ptr<host::Object>(mFlashComponent)}) {
    if (host::Alive(o)) host::Object::Destroy(o);
  }
  // The blinks are told to clear themselves rather than being destroyed like the flash.
  if (host::Alive(mBlinkComponent)) mBlinkComponent->Clear();
  if (host::Alive(mBlinkComponentCustomFrame)) mBlinkComponentCustomFrame->Clear();
  if (host::Alive(mBlinkRimLightComponent)) mBlinkRimLightComponent->Clear();
  // Must come before ForgetObjectComponents, which empties both ghost pointers.
  DestroyGhostComponents();
  ForgetObjectComponents();
  // Reset separately, since ForgetObjectComponents keeps it; the next OpenHeadLight then builds a
  // new light.
  mHeadLight.reset();
  CloseGenGuSystem();
}

}  // namespace orv
