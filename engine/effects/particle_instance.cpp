/*
 * Runs one rented effect from cast to return. Cast takes an object, switches its detail parts and
 * copies its component lists from a per-object cache; playing, hiding, speed and sorting then work
 * on those lists instead of walking the tree again. While a placeholder is held, Play and the
 * chain and distortion calls do nothing, until LoadResourceComplete swaps in the real object and
 * clears the flag. Reset hands the object back before wiping the fields, so the next renter starts
 * from defaults. Load keys, hash codes, material sort orders and the parts cache are shared by all
 * instances without locks.
 */
#include "engine/effects/particle_instance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "engine/effects/chain_lighting_fx.h"
#include "engine/effects/fx_manager.h"
#include "engine/effects/image_effect_manager.h"
#include "engine/effects/mask_screen_distortion_effect.h"
#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/string_util.h"
#include "engine/log/q_log.h"
#include "engine/ui/plugin_static_function.h"
#include "engine/ui/ugui_root.h"
#include "host/lua/stack.h"
#include "host/render/particle_system_renderer.h"
#include "host/screen/screen.h"

namespace orv {
namespace {

using ObjectPtr = Instance::ObjectPtr;

// Every T on the object and on the descendants switched on relative to it (see the header).
template <typename T>
void CollectActive(const host::SceneObject& obj, std::vector<std::shared_ptr<T>>& out) {
  for (auto& c : obj.GetComponents<T>()) out.push_back(std::move(c));
  for (const auto& child : obj.transform()->children()) {
    // An inactive child cuts off its whole subtree, even descendants that are themselves switched
    // on. The root's own flag is not tested. Results are appended, parents before children.
    if (child->activeSelf()) CollectActive(*child, out);
  }
}

// Same walk as CollectActive, but depth first and ending at the first hit: the object's own
// component wins over any child's, and an earlier child's subtree over a later sibling.
template <typename T>
std::shared_ptr<T> FirstActive(const host::SceneObject& obj) {
  if (auto c = obj.GetComponent<T>()) return c;
  for (const auto& child : obj.transform()->children()) {
    if (!child->activeSelf()) continue;
    if (auto c = FirstActive<T>(*child)) return c;
  }
  return nullptr;
}

// What Cast collects from a pooled object, kept from one rental to the next. It stays valid while
// the object's shape is the same: the same objects in the same places, each switched on or off
// as before, carrying the same components (none destroyed since). The shape is a pre-order walk:
// each object's address (low bit: active), its components' addresses (low bit: destroyed), its
// children, then a 0. The cached components are held, so their addresses are not reused while
// the shape refers to them.
struct CollectedParts {
  // Weak, so the cache does not keep a discarded effect object alive; the sweep in PartsOf relies
  // on this to find dead entries.
  std::weak_ptr<host::SceneObject> root;
  std::vector<uintptr_t> shape;
  std::vector<std::shared_ptr<host::ParticleSystem>> particles;
  std::vector<std::shared_ptr<host::LineRenderer>> lines;
  std::vector<std::shared_ptr<host::TrailRenderer>> trails;
  std::vector<std::shared_ptr<host::Animator>> animators;
  std::vector<std::shared_ptr<host::Animation>> animations;
  std::vector<std::shared_ptr<host::Renderer>> renders;  // only with animators
  std::shared_ptr<host::Camera> camera;
  std::shared_ptr<ChainLightingFx> chain;
};

// The closing 0 records where a subtree ends. Ignoring components, A with children B and C gives A
// B 0 C 0 0, while A holding B holding C gives A B C 0 0 0, so a re-parented object changes the
// shape. The low bit is free for a flag because these objects are aligned to more than one byte.
void ShapeOf(const host::SceneObject& obj, std::vector<uintptr_t>& out) {
  out.push_back(reinterpret_cast<uintptr_t>(&obj) | (obj.activeSelf() ? 1u : 0u));
  for (const auto& c : obj.components())
    out.push_back(reinterpret_cast<uintptr_t>(c.get()) | (c->destroyed() ? 1u : 0u));
  for (const auto& child : obj.transform()->children()) ShapeOf(*child, out);
  out.push_back(0);
}

// The parts of `obj` by its instance id (main thread only). Entries of destroyed objects are
// swept out as the table grows.
CollectedParts& PartsOf(const ObjectPtr& obj) {
  // Allocated once and never freed, so the cached component pointers are not released by static
  // destructors at process exit.
  static auto* table = new std::unordered_map<int, CollectedParts>();
  static size_t sweep_at = 64;
  // Scratch buffer that keeps its capacity between calls, so an unchanged object normally costs a
  // walk and a comparison but no allocation. Being static, it also ties this function to one
  // thread.
  static std::vector<uintptr_t> shape;
  shape.clear();
  ShapeOf(*obj, shape);
  auto [it, added] = table->try_emplace(obj->GetInstanceID());
  CollectedParts& parts = it->second;
  // The expired root is tested as well as the shape: a new object could sit at the same addresses
  // as a dead one and would otherwise inherit its parts.
  if (added || parts.shape != shape || parts.root.expired()) {
    // Start from an empty entry, because CollectActive appends and old parts would stay in the
    // lists.
    parts = CollectedParts();
    parts.root = obj;
    parts.shape = shape;
    CollectActive(*obj, parts.particles);
    CollectActive(*obj, parts.lines);
    CollectActive(*obj, parts.trails);
    parts.animators = obj->GetComponentsInChildren<host::Animator>(true);
    parts.animations = obj->GetComponentsInChildren<host::Animation>(true);
    parts.camera = FirstActive<host::Camera>(*obj);
    parts.chain = FirstActive<ChainLightingFx>(*obj);
    // Only effects with animators are hidden renderer by renderer; the others switch the whole
    // object, so the list would go unused.
    if (!parts.animators.empty())
      parts.renders = obj->GetComponentsInChildren<host::Renderer>(true);
  }
  // Only an insertion can trigger the sweep, so a cache hit never pays for it.
  if (added && table->size() >= sweep_at) {
    const int keep = it->first;
    std::erase_if(*table, [keep](const auto& entry) {
      // The entry just filled must survive, since `parts` refers to it and is returned below.
      // Erasing other entries of an unordered_map leaves that reference valid.
      if (entry.first == keep) return false;
      auto root = entry.second.root.lock();
      return !root || root->destroyed();
    });
    // The next sweep waits until the table has doubled: 50 survivors give a limit of 100, while 20
    // survivors give 64, the minimum. This spreads the cost of sweeping over many insertions.
    sweep_at = std::max<size_t>(64, table->size() * 2);
  }
  return parts;
}

// Every object of the hierarchy, inactive ones included, in hierarchy order.
template <typename Fn>
void ForHierarchy(const ObjectPtr& obj, Fn&& fn) {
  // The callback runs before the children are visited and activity is not tested, so a callback
  // may switch parts on or off without changing which parts are reached.
  fn(obj);
  for (const auto& child : obj->transform()->children()) ForHierarchy(child, fn);
}

// Null when the system has no object or its object carries no particle renderer; callers must
// check.
std::shared_ptr<host::ParticleSystemRenderer> RendererOf(const host::ParticleSystem& ps) {
  return ps.sceneObject() ? ps.sceneObject()->GetComponent<host::ParticleSystemRenderer>()
                          : nullptr;
}

// The state of the animation's default clip, which is not always its first state; none without
// a default clip or while no state holds it yet (it gets one when it first plays).
std::shared_ptr<host::AnimationState> ClipState(const std::shared_ptr<host::Animation>& anim) {
  if (!anim || !anim->clip()) return nullptr;
  for (const auto& state : anim->states())
    if (state && state->clip() == anim->clip()) return state;
  return nullptr;
}

// An exact, case-sensitive comparison, not a prefix or pattern match.
bool NamedLike(const host::Component& c, const std::string& name) {
  return c.sceneObject() && c.sceneObject()->name() == name;
}

}  // namespace

// Instances are numbered from 1. The hash code is not among the reset fields, so it identifies the
// pooled wrapper across rentals, unlike the load key.
ParticleInstance::ParticleInstance()
    : mLayer(CommonConst::EffectLayer), mHashCode(++instanceCounter) {}

// The key is made on first request, starting at 1, with -1 meaning none. ResetFields puts back -1,
// so a later rental gets a fresh key and cannot be mistaken for an earlier load.
int ParticleInstance::PSKey() {
  if (mPsKey == -1) mPsKey = ++hashIndex;
  return mPsKey;
}

// Both must be cleared together: restarting only the counter would give new materials numbers that
// remembered materials already hold.
void ParticleInstance::ResetSortOrders() {
  orderLayer = 0;
  layerPool.clear();
}

// ---- Cast -------------------------------------------------------------------------------------

void ParticleInstance::ApplyHideStrategy() {
  const FxManager& manager = FxManager::Instance();
  const std::string& high = manager.HighLevelEffectPostFixName;
  const std::string& mid = manager.MidLevelEffectPostFixName;
  const FxHideStrategy strategy = mHideEffectStrategy;
  // Parts are switched on as well as off, because a pooled object may still carry the state left
  // by an earlier rental with another strategy. Parts with neither postfix are left alone.
  ForHierarchy(mObject, [&](const ObjectPtr& part) {
    const bool isHigh = StringUtil::CustomEndsWith(part->name(), high);
    const bool isMid = StringUtil::CustomEndsWith(part->name(), mid);
    if (!isHigh && !isMid) return;
    switch (strategy) {
      case FxHideStrategy::HideHighLevel:
        if (isHigh && part->activeSelf()) part->SetActive(false);
        if (isMid && !part->activeSelf()) part->SetActive(true);
        break;
      case FxHideStrategy::HideMiddleLevel:
        // Reached for both postfixes, so hiding the middle level hides the high level too.
        if (part->activeSelf()) part->SetActive(false);
        break;
      default:
        if (!part->activeSelf()) part->SetActive(true);
        break;
    }
  });
}

void ParticleInstance::Cast(const ObjectPtr& obj, bool destroyOldObject) {
  // The base cast comes first because everything below reads the object it stores.
  Instance::Cast(obj, destroyOldObject);
  mParticleSystem.clear();
  mLineRender.clear();
  mTrailRender.clear();
  if (host::Alive(mObject)) {
    // Must precede PartsOf: the strategy changes which parts are active, and only active particle
    // systems, lines and trails are collected.
    if (!mIsUIEffect) ApplyHideStrategy();
    mOriginAngle = mObject->transform()->localEulerAngles();
    // The lists are copied out because the reference is only good until a later PartsOf call
    // rebuilds or sweeps the entry.
    const CollectedParts& parts = PartsOf(mObject);
    mParticleSystem = parts.particles;
    mLineRender = parts.lines;
    mTrailRender = parts.trails;
    mAnimator = parts.animators;
    mAnimations = parts.animations;
    mCamera = parts.camera;
    mChainLightingFx = parts.chain;
    if (HasAnimators()) mRenders = parts.renders;
  } else {
    mChainLightingFx.reset();
    mAnimator.clear();
    mAnimations.clear();
    mRenders.clear();
  }
  for (const auto& trail : mTrailRender) {
    // A reused trail may still hold points from its last use, which would draw a streak to the new
    // place.
    trail->Clear();
    PluginStaticFunction::SetLocalPosition(trail, host::Vector3(0, 0, 1));
    // Removal has to wait for the longest trail to fade. A preset delay of 0.5 with trails of 0.3
    // and 1.2 becomes 1.2; a larger preset is kept.
    mDelayRemoveTime = std::max(mDelayRemoveTime, trail->time());
  }
}

// The object passes to the caller, and the placeholder flag goes with it, since it describes the
// object and not the wrapper.
ObjectPtr ParticleInstance::UnCast() {
  ObjectPtr old = Instance::UnCast();
  mChainLightingFx.reset();
  mParticleSystem.clear();
  mLineRender.clear();
  mTrailRender.clear();
  mIsUsingFakeObject = false;
  return old;
}

void ParticleInstance::SetLayer(int layer) {
  // Stored even without an object, because LoadResourceComplete later applies it to the real one.
  mLayer = layer;
  if (host::Alive(mObject) && mObject->layer() != layer)
    CommonProxy::SetObjectAndChildrenLayer(mObject, layer);
}

// ---- Pool life --------------------------------------------------------------------------------

void ParticleInstance::Reset() {
  // The object goes back itself: queuing a timed removal of this instance could later take back
  // the effect it is rented for next.
  if (mObject) {
    // Has to run before the resets, while the instance still holds the object and the name, flags
    // and key that describe it. Without a manager this step is skipped and the resets still run.
    if (auto* manager = FxManager::GetInstance()) manager->ReturnInstanceObject(*this);
  }
  Instance::Reset();
  ResetFields();
}

// Gives the object back like Reset, but leaves this class's fields as they are.
void ParticleInstance::Dispose() {
  if (mObject) {
    if (auto* manager = FxManager::GetInstance()) manager->ReturnInstanceObject(*this);
  }
}

// Restores the per-rental state to the defaults declared in the class. A new field that describes
// one rental needs a line here, or its value leaks into the next effect.
void ParticleInstance::ResetFields() {
  // A negative value makes LifeTime compute again for the next effect.
  mMaxLifeTime = -1;
  mObjectCanCache = true;
  mIsUsingFakeObject = false;
  mPlaying = false;
  mRenders.clear();
  mParticleSystem.clear();
  mLineRender.clear();
  mTrailRender.clear();
  mCamera.reset();
  mChainLightingFx.reset();
  mPSName.clear();
  mAnimator.clear();
  mAnimations.clear();
  mIsHide = false;
  mCreateComplete = false;
  // A callback still waiting is dropped without being called.
  mSucCallBack.Release();
  mPsKey = -1;
  mFroceLoop = false;
  mDelayRemoveTime = 0;
  mIsUIEffect = false;
  mIsUIEffectFitScale = false;
  mOriginAngle = host::Vector3::zero();
  mPlaySpeed = 1;
  mHideEffectStrategy = FxHideStrategy::NotHide;
}

// ---- Playing ----------------------------------------------------------------------------------

void ParticleInstance::Play(float /*startTime*/, bool restart) {
  if (!host::Alive(mObject) || mIsUsingFakeObject) return;
  // Parts must be enabled before they are played, as an earlier Stop may have disabled animators,
  // renderers and emission one by one.
  MyFxSetActive(true, true);
  if (!mObject->activeSelf()) mObject->SetActive(true);
  for (const auto& animator : mAnimator) {
    if (!animator) continue;
    animator->SetSpeed(mPlaySpeed);
    animator->Play(0, -1, 0);
  }
  for (const auto& anim : mAnimations) {
    if (!anim || !anim->clip()) continue;
    // The default clip's state may be made by the play itself; no time passes before the speed.
    anim->Play();
    if (auto state = ClipState(anim)) state->SetSpeed(mPlaySpeed);
  }
  for (size_t i = mParticleSystem.size(); i-- > 0;) {
    const auto& ps = mParticleSystem[i];
    // Holding the pointer does not prove the component still exists in the scene, so liveness is
    // checked on each use.
    if (!host::Alive(ps)) continue;
    // Without restart, particles already on screen stay and the system simply plays on.
    if (restart) ps->Clear(false);
    ps->SetSimulationSpeed(mPlaySpeed);
    ps->Play(false);
    if (mIsUIEffect) {
      if (auto r = RendererOf(*ps)) r->SetSortingLayerName("UI");
    }
    // The flag only turns looping on; when it is off, each system keeps its own setting.
    if (mFroceLoop) ps->SetLoop(true);
  }
  mPlaying = true;
}

// The whole effect is shown again, but animators and animations are not rewound, and the effect
// counts as playing even if no system has that name.
void ParticleInstance::RestartChild(const std::string& childName, float /*startTime*/) {
  if (!host::Alive(mObject) || mIsUsingFakeObject) return;
  MyFxSetActive(true, true);
  if (!mObject->activeSelf()) mObject->SetActive(true);
  for (size_t i = mParticleSystem.size(); i-- > 0;) {
    const auto& ps = mParticleSystem[i];
    if (!host::Alive(ps) || !NamedLike(*ps, childName)) continue;
    // The false arguments limit the clear and the play to this one system, so child systems with
    // other names are not restarted.
    ps->Clear(false);
    ps->SetSimulationSpeed(mPlaySpeed);
    ps->Play(false);
    if (mFroceLoop) ps->SetLoop(true);
  }
  mPlaying = true;
}

// Clearing the playing flag means later speed changes are only stored until the next Play.
void ParticleInstance::Stop() {
  MyFxSetActive(false, true);
  mPlaying = false;
}

// Showing only enables the parts and does not start the particle systems; Play does that. The
// hidden flag is recorded for both ways of hiding, but nothing changes without a live object.
void ParticleInstance::MyFxSetActive(bool active, bool resetPos) {
  if (!host::Alive(mObject)) return;
  mIsHide = !active;
  if (!HasAnimators()) {
    mObject->SetActive(active);
    return;
  }
  // Needed even when hiding: the object may have been switched off as a whole, and this path hides
  // through its parts.
  if (!mObject->activeSelf()) mObject->SetActive(true);
  if (mCamera) mCamera->SetEnabled(active);
  for (size_t i = mParticleSystem.size(); i-- > 0;) {
    const auto& ps = mParticleSystem[i];
    if (!host::Alive(ps)) continue;
    if (!active) {
      // Stopping alone could leave existing particles alive, so they are cleared too.
      ps->Stop(true);
      ps->Clear(true);
    }
    ps->SetEmissionEnabled(active);
  }
  if (mChainLightingFx) mChainLightingFx->SetEnabled(active);
  for (const auto& line : mLineRender)
    if (line) line->SetEnabled(active);
  for (size_t i = mTrailRender.size(); i-- > 0;)
    if (mTrailRender[i]) mTrailRender[i]->SetEnabled(active);
  for (const auto& animator : mAnimator)
    if (animator) animator->SetEnabled(active);
  for (const auto& anim : mAnimations) {
    if (!anim) continue;
    if (!active) anim->Stop();
    anim->SetEnabled(active);
  }
  for (const auto& r : mRenders)
    if (r) r->SetEnabled(active);
  if (!active && resetPos) mObject->transform()->SetPosition(host::Vector3::zero());
}

// Leaves the hidden and playing flags alone. For effects with animators, the next MyFxSetActive
// overwrites this setting.
void ParticleInstance::EnableEmission(bool enable) {
  for (size_t i = mParticleSystem.size(); i-- > 0;)
    if (host::Alive(mParticleSystem[i])) mParticleSystem[i]->SetEmissionEnabled(enable);
}

// Animators and animations keep running, and the playing flag stays set, so SetPlaySpeed still
// takes effect while paused.
void ParticleInstance::Pause(const std::string& childName) {
  for (size_t i = mParticleSystem.size(); i-- > 0;) {
    const auto& ps = mParticleSystem[i];
    if (!host::Alive(ps)) continue;
    if (childName.empty() || NamedLike(*ps, childName)) ps->Pause(false);
  }
}

// Unlike Pause, an empty name is not a wildcard here: it matches only objects whose name is empty.
void ParticleInstance::PauseChild(const std::string& childName) {
  for (size_t i = mParticleSystem.size(); i-- > 0;) {
    const auto& ps = mParticleSystem[i];
    if (host::Alive(ps) && NamedLike(*ps, childName)) ps->Pause(false);
  }
}

// Nothing records which systems were paused, so every live one is told to play, without clearing
// its particles.
void ParticleInstance::Resume() {
  for (size_t i = mParticleSystem.size(); i-- > 0;)
    if (host::Alive(mParticleSystem[i])) mParticleSystem[i]->Play(true);
}

void ParticleInstance::SetScale(float scale) {
  if (scale >= 0.9999f && scale <= 1.00001f) return;
  for (const auto& ps : mParticleSystem)
    if (host::Alive(ps)) PluginStaticFunction::SetLocalScale(ps, scale, scale, scale);
  // The scale is written into the object itself, so a cached copy would show up resized in its
  // next use.
  mObjectCanCache = false;
}

void ParticleInstance::SetPlaySpeed(float speed) {
  // The tolerance is the smallest positive float, so in practice only an equal speed is skipped.
  if (std::fabs(speed - mPlaySpeed) <= std::numeric_limits<float>::denorm_min()) return;
  // Stored before the guard so that a speed set while waiting or stopped is picked up by the next
  // Play.
  mPlaySpeed = speed;
  if (!mPlaying || !host::Alive(mObject) || mIsUsingFakeObject) return;
  for (const auto& animator : mAnimator)
    if (animator) animator->SetSpeed(speed);
  for (const auto& anim : mAnimations)
    if (auto state = ClipState(anim)) state->SetSpeed(speed);
  for (const auto& ps : mParticleSystem)
    if (host::Alive(ps)) ps->SetSimulationSpeed(speed);
}

// Particle systems are measured together with animation clips; clips alone count next, and an
// animator is asked only when there are neither. The play speed at the first call is fixed into
// the kept result.
float ParticleInstance::LifeTime() {
  if (mMaxLifeTime >= 0) return mMaxLifeTime;
  float life = 0;
  auto longestClip = [this](float from) {
    for (const auto& anim : mAnimations)
      if (anim && anim->clip()) from = std::max(from, anim->clip()->length());
    return from;
  };
  if (!mParticleSystem.empty()) {
    for (size_t i = mParticleSystem.size(); i-- > 0;) {
      const auto& ps = mParticleSystem[i];
      if (!ps) continue;
      const float lifetime = ps->startLifetimeMultiplier();
      float a = ps->startDelayMultiplier() + lifetime;
      if (ps->burstCount() > 0) {
        // Each burst adds its time plus one lifetime, and one lifetime is taken off since `a`
        // already holds it. Delay 0.5, lifetime 2 and bursts at 0 and 1 give 2.5 + 2 + 3 - 2 =
        // 5.5.
        for (const auto& burst : ps->bursts()) a += burst.time + lifetime;
        a -= lifetime;
      }
      // A one-shot system that emits over time can release its last particle at the end of its
      // duration, so that is added: 5.5 with a duration of 3 becomes 8.5. A looping system has no
      // such end.
      if (!ps->loop() && ps->rateOverTimeMultiplier() >= 0.01f) a += ps->duration();
      life = std::max(life, a);
    }
    life = longestClip(life);
  } else if (!mAnimations.empty()) {
    life = longestClip(0);
  } else if (HasAnimators()) {
    auto info =
        mAnimator.front() ? mAnimator.front()->GetCurrentAnimatorStateInfo(0) : std::nullopt;
    if (info) {
      life = info->length;
    } else {
      // The life stays 0 and is kept as a valid result, so later calls return 0 without warning
      // again.
      QLog::LogWarning("Get Animator length failed !!! fx = {0}", mPSName);
    }
  }
  // Six seconds at speed 2 last three. A speed of 0 would divide by zero, so the unscaled time is
  // used.
  if (mPlaySpeed != 0) life /= mPlaySpeed;
  mMaxLifeTime = life;
  return life;
}

// ---- Sorting and adaptation -------------------------------------------------------------------

void ParticleInstance::UpdateFiexdSortingOrder(int order, int layerId) {
  for (size_t i = mTrailRender.size(); i-- > 0;) {
    const auto& trail = mTrailRender[i];
    if (!trail) continue;
    trail->SetSortingLayerID(layerId);
    trail->SetSortingLayerName("UI");
    trail->SetSortingOrder(order);
  }
  // The renderer list is filled only for effects with animators, whose meshes need ordering as
  // well as their particles.
  if (!mRenders.empty()) {
    UpdateFiexdSortingOrderMesh(order, layerId);
    return;
  }
  for (size_t i = mParticleSystem.size(); i-- > 0;) {
    if (!mParticleSystem[i]) continue;
    if (auto r = RendererOf(*mParticleSystem[i])) {
      r->SetSortingLayerName("UI");
      r->SetSortingOrder(order);
    }
  }
}

void ParticleInstance::UpdateFiexdSortingOrderMesh(int order, int layerId) {
  for (const auto& r : mRenders) {
    if (!r) continue;
    if (std::dynamic_pointer_cast<host::ParticleSystemRenderer>(r)) {
      r->SetSortingLayerName("UI");
      r->SetSortingOrder(order);
    } else {
      r->SetSortingLayerID(layerId);
      // Raised before use, so each non-particle renderer gets its own order, while particles share
      // the current one. From 10, the sequence mesh, particles, mesh gets 11, 11, 12.
      r->SetSortingOrder(++order);
    }
  }
}

bool ParticleInstance::SortLayer() {
  if (!host::Alive(mObject)) return false;
  std::vector<std::shared_ptr<host::ParticleSystem>> systems;
  // Collected afresh, so parts switched since the cast are judged by their present state.
  CollectActive(*mObject, systems);
  for (const auto& ps : systems) {
    auto r = RendererOf(*ps);
    if (!r) continue;
    auto mat = r->sharedMaterial();
    if (!mat) {
      r->SetSortingOrder(0);
      continue;
    }
    // The counter moves only when the name is new. Materials A, B, A get 1, 2, 1, and a later
    // effect using B gets 2 again; equal orders keep systems of one material together. Systems
    // without a material take 0, below all of these.
    auto [it, added] = layerPool.try_emplace(mat->name(), orderLayer + 1);
    if (added) ++orderLayer;
    r->SetSortingOrder(it->second);
  }
  return true;
}

void ParticleInstance::AutoAdaptive() {
  if (!host::Alive(mObject)) return;
  const host::Vector2 design = UGUIRoot::ScreenHeightWidth();
  host::Vector2 screen(static_cast<float>(host::Screen::width()),
                       static_cast<float>(host::Screen::height()));
  if (auto root = UGUIRoot::Instance()) screen = root->ScreenResolutionWH();
  if (design.y <= 0 || screen.y <= 0) return;
  const float designRatio = design.x / design.y;
  const float screenRatio = screen.x / screen.y;
  if (designRatio <= screenRatio) return;
  // A 1600 by 900 design on a 1024 by 768 screen gives 1.333 / 1.778 = 0.75. Equal or wider
  // screens have already returned.
  const float factor = screenRatio / designRatio;
  std::vector<std::shared_ptr<host::ParticleSystem>> systems;
  CollectActive(*mObject, systems);
  for (const auto& ps : systems) {
    const auto& t = ps->sceneObject()->transform();
    // Multiplies the present scale, so repeated calls add up: two at 0.75 leave 0.5625.
    t->SetLocalScale(t->localScale() * factor);
  }
}

void ParticleInstance::LookAtTarget(const host::Vector3& target, bool onlyParent) {
  if (!mTransform) return;
  mTransform->LookAt(target);
  if (onlyParent) return;
  // The systems are aimed after the parent because its turn moves and rotates them; in the other
  // order their aim would be lost.
  for (const auto& ps : mParticleSystem)
    if (host::Alive(ps)) ps->sceneObject()->transform()->LookAt(target);
}

// ---- The real object and the callback ---------------------------------------------------------

void ParticleInstance::LoadResourceComplete(ParticleInstance& self) {
  // A late callback is ignored if the instance no longer holds a live placeholder, for example
  // after it was returned or already swapped.
  if (!mIsUsingFakeObject || !host::Alive(mObject)) return;
  FxManager& manager = FxManager::Instance();
  ObjectPtr obj = manager.GetScenodeFromPool(mPSName, 0);
  if (!obj) {
    bool preparing = false;
    obj = manager.CloneFromTemplate(mPSName, preparing);
  }
  if (!obj) {
    QLog::LogError("Error:Load effect failed! name: {0}", mPSName);
    // The placeholder and its flag remain, so Play stays without effect and the instance can still
    // be returned normally.
    return;
  }
  // The new object has not seen SetLayer calls made during the wait, so the stored layer is
  // applied before it goes in.
  CommonProxy::SetObjectAndChildrenLayer(obj, mLayer);
  ObjectPtr placeholder = ReplaceInstanceObject(obj);
  manager.AddFakeScenodeToPool(placeholder);
  // From here Play and the other guarded calls act on the object. Nothing is started here; that is
  // left to the caller.
  mIsUsingFakeObject = false;
  manager.AddActiveParticleCount(mPSName, &self);
  mCreateComplete = true;
}

void ParticleInstance::RegisterLuaSucCB(host::lua::FunctionRef fn) {
  mSucCallBack.Release();
  mSucCallBack = std::move(fn);
}

void ParticleInstance::CallLuaSucCallBack() {
  if (mIsUIEffect) mIsHide = false;
  if (!mSucCallBack.IsSet()) return;
  // Moved out before the call, so the script may register another callback or cause a reset while
  // running: the release below touches only the local reference, and the new callback survives.
  host::lua::FunctionRef fn = std::move(mSucCallBack);
  mSucCallBack = {};
  fn.Call();
  fn.Release();
}

void ParticleInstance::SetLightningEffect(const host::Vector3& dstPos,
                                          const std::shared_ptr<host::Transform>& target,
                                          const host::Vector3& offset, const host::Color& color,
                                          float startWidth, float endWidth, int segmentFac,
                                          float noiseFac) {
  // A placeholder goes back to the shared placeholder pool: a chain put on it would follow the
  // next effects that borrow it.
  if (!mCreateComplete || mIsUsingFakeObject || !host::Alive(mObject)) return;
  if (mLineRender.empty()) {
    // Components added here stay on the object and change its shape, so PartsOf collects them anew
    // at the next cast.
    auto line = mObject->AddComponent<host::LineRenderer>();
    if (!line) return;
    mLineRender.push_back(std::move(line));
  }
  if (!mChainLightingFx) mChainLightingFx = mObject->AddComponent<ChainLightingFx>();
  if (!mChainLightingFx) return;
  mChainLightingFx->SetChainTarget(dstPos, target, offset);
  if (segmentFac > 0)
    mChainLightingFx->SetChainArg(color, startWidth, endWidth, segmentFac, noiseFac);
}

void ParticleInstance::SetMaskDistortionEffect(const std::string& nodeName, float timeFactor,
                                               float strength, float delayTime, float duration,
                                               bool useAlphaMask, const std::string& noiseTexture,
                                               float maskDownSample, float mainDownSample) {
  if (!mCreateComplete || mIsUsingFakeObject || !host::Alive(mObject)) return;
  bool moved = false;
  for (const auto& child : mObject->transform()->children()) {
    if (!host::Alive(child) || child->name() != nodeName) continue;
    child->SetLayer(MaskScreenDistortionEffect::SPECIALlAYER());
    moved = true;
  }
  // With no matching child there is nothing to mask, so the screen effect is not opened.
  if (!moved) return;
  ImageEffectManager::MaskScreenDistortionEffect(true, timeFactor, strength, delayTime, duration,
                                                 useAlphaMask, noiseTexture, maskDownSample,
                                                 mainDownSample);
}

}  // namespace orv
