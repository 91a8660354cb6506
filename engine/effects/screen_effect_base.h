#pragma once
// ScreenEffectBase: hands the main camera's frame moments to Lua. Create puts the component on the
// main camera's object with a Lua table and hooks; each frame, each late frame, and before and
// after the camera renders it calls the matching hook with the table (only the hooks that are
// set). It also keeps one process-wide quad object "ScreenEffectMesh" on the "UI" layer that
// covers the camera's view at distance 1, shown while a component is enabled. Nothing in the
// engine layer calls Create; it is not bound.
//
// Ownership: the component holds its table and hooks until it is destroyed. Main thread only.
#include <memory>

#include "host/lua/ref.h"
#include "host/render/camera.h"
#include "host/render/mesh.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"

namespace orv {

class ScreenEffectBase : public host::Component {
 public:
  using Fn = host::lua::FunctionRef;

  host::lua::TableRef table;
  Fn onPreRender, onEnable, onDisable, onDestroy, onRenderImage, onPostRender, onUpdate,
      onLateUpdate;

  static inline std::shared_ptr<host::MeshRenderer> render;
  static inline std::shared_ptr<host::Mesh> mesh;
  static inline std::shared_ptr<host::SceneObject> meshObj;

  // None without a main camera. Otherwise the component (added when missing) with the table and
  // the hooks, enabled, its quad rebuilt from the camera's corners and shown, onEnable called.
  static std::shared_ptr<ScreenEffectBase> Create(host::lua::TableRef table, Fn onPreRender,
                                                  Fn onEnable, Fn onDisable, Fn onDestroy,
                                                  Fn onPostRender, Fn onUpdate, Fn onLateUpdate);

  void Update() override;
  void LateUpdate() override;
  void OnPreRender() override;
  void OnPostRender() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  static void BuildQuad(const host::Camera& camera);
  void CallHook(const Fn& hook) const;
};

}  // namespace orv
