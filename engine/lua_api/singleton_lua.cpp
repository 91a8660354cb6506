// The "Singleton_..." holders the Lua logic reaches, one registration each (listed in
// lua_bindings.cpp after the classes they hold).

#include "engine/foundation/singleton_lua.h"

#include "engine/core/cookie_manager.h"
#include "engine/effects/c_scene_fx_manager.h"
#include "engine/foundation/tween_supervise.h"
#include "engine/net/net_manager.h"
#include "engine/platform/sound_manager.h"
#include "engine/resources/shader_manager.h"
#include "engine/scene/smooth_module.h"
#include "engine/updater/level_pack_manager.h"
#include "host/scene/object.h"

namespace orv {

// The cookie manager keeps its one instance itself (sharedCookieManager), bound to the Lua state
// of its first use; the holder reaches that instance so that scripts never make a second manager
// over the same cookie files. It has no query that answers without creating, so GetInstance(0)
// answers the shared instance, made on first use.
template <>
struct SingletonAccess<CookieManager> {
  static std::shared_ptr<CookieManager> Get() {
    return CookieManager::sharedCookieManager()->shared_from_this();
  }
  static std::shared_ptr<CookieManager> Current() {
    CookieManager* current = CookieManager::currentCookieManager();
    return current ? current->shared_from_this() : nullptr;
  }
  static void Create() { CookieManager::sharedCookieManager(); }
  static void Destroy() { CookieManager::DestroySharedCookieManager(); }
};

// The sound manager is a component that keeps its one instance itself: made on first use with its
// scene object, gone when that object is destroyed.
template <>
struct SingletonAccess<SoundManager> {
  static std::shared_ptr<SoundManager> Get() { return SoundManager::GetInstance(); }
  static std::shared_ptr<SoundManager> Current() { return SoundManager::Existing(); }
  static void Create() { SoundManager::GetInstance(); }
  static void Destroy() {
    if (auto sound = SoundManager::Existing()) host::Object::Destroy(sound->gameObject());
  }
};

void BindSingletonLevelPackManager(host::lua::Binder& b) {
  BindSingleton<LevelPackManager>(b, "Singleton_LevelPackManager");
}
void BindSingletonTweenSupervise(host::lua::Binder& b) {
  BindSingleton<TweenSupervise>(b, "Singleton_TweenSupervise");
}
void BindSingletonCookieManager(host::lua::Binder& b) {
  BindSingleton<CookieManager>(b, "Singleton_CookieManagerSpace_CookieManager");
}
void BindSingletonShaderManager(host::lua::Binder& b) {
  BindSingleton<ShaderManager>(b, "Singleton_ShaderManager");
}

void BindSingletonNetManager(host::lua::Binder& b) {
  BindSingleton<NetManager>(b, "Singleton_NetManager");
}
void BindSingletonCSceneFxManager(host::lua::Binder& b) {
  BindSingleton<CSceneFxManager>(b, "Singleton_CSceneFxManager");
}
void BindSingletonSmoothModule(host::lua::Binder& b) {
  BindSingleton<SmoothModule>(b, "Singleton_SmoothModule");
}
void BindSingletonSoundManager(host::lua::Binder& b) {
  BindSingleton<SoundManager>(b, "Singleton_SoundManager");
}

}  // namespace orv
