#pragma once
// A component that forwards what the engine tells its scene object to Lua: first frame, every
// frame, destruction, trigger contacts and becoming visible or invisible. Lua registers functions
// per event; the component owns every reference registered through it and releases them when its
// object is destroyed (after the destroy callbacks ran). Main thread only.
//
// The host raises OnTriggerEnter/Stay/Exit after each physics step, from the overlaps of trigger
// colliders, and OnBecameVisible/OnBecameInvisible in each frame's render step, when the object's
// renderer comes into the view of a camera or leaves the view of every camera.

#include <functional>
#include <memory>
#include <vector>

#include "host/lua/stack.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"

namespace orv {

class MoteHelper : public host::Component {
 public:
  using Callback = std::function<void()>;
  using ObjectCallback = std::function<void(const std::shared_ptr<host::SceneObject>&)>;

  // The frame-rate smoothing level (0 best .. 2 lowest tier); 0 until smoothing is installed.
  static inline std::function<int()> SmoothLevel;

  void RigisterStartCall(const host::lua::FunctionRef& f);
  void RigisterUpdateCall(const host::lua::FunctionRef& f);
  void RigisterOnDestroy(const host::lua::FunctionRef& f);
  void RigisterTriggerEnter(const host::lua::FunctionRef& f);
  void RigisterTriggerStay(const host::lua::FunctionRef& f);
  void RigisterTriggerExit(const host::lua::FunctionRef& f);
  void RigisterBecameVisibleCall(const host::lua::FunctionRef& f);
  void RigisterBecameInVisibleCall(const host::lua::FunctionRef& f);

  // Engine-side visibility handlers (the scene-effect loader sets them).
  ObjectCallback OnBecameVisibleDelete;
  ObjectCallback OnBecameInvisibleDelete;

  void Start() override { Run(start_chain_); }
  void Update() override { Run(update_chain_); }
  void OnDestroy() override;
  void OnTriggerEnter(const std::shared_ptr<host::SceneObject>& other) override {
    Run(enter_chain_, other);
  }
  void OnTriggerStay(const std::shared_ptr<host::SceneObject>& other) override {
    Run(stay_chain_, other);
  }
  void OnTriggerExit(const std::shared_ptr<host::SceneObject>& other) override {
    Run(exit_chain_, other);
  }
  void OnBecameVisible() override;
  void OnBecameInvisible() override;

  bool IsVisible = false;
  const std::vector<host::lua::FunctionRef>& luaCallBackList() const { return lua_callbacks_; }

 private:
  static void Run(const std::vector<Callback>& chain);
  static void Run(const std::vector<ObjectCallback>& chain,
                  const std::shared_ptr<host::SceneObject>& other);
  void Add(std::vector<Callback>& chain, const host::lua::FunctionRef& f);
  void Add(std::vector<ObjectCallback>& chain, const host::lua::FunctionRef& f);
  std::shared_ptr<host::SceneObject> Self() const { return gameObject(); }

  std::vector<Callback> visible_chain_, invisible_chain_, update_chain_, start_chain_,
      destroy_chain_;
  std::vector<ObjectCallback> enter_chain_, stay_chain_, exit_chain_;
  std::vector<host::lua::FunctionRef> lua_callbacks_;
};

}  // namespace orv
