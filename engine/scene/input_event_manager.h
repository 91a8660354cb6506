#pragma once
// Scene input: pointer input on the game world becomes Lua calls. Whatever the interface's widgets
// do not take reaches the full-screen dispatcher "SceneEvenetDispatcher" under the UI root, whose
// listener (with event penetration) hands taps, presses, releases and drags to the Lua functions
// the game installs. The manager also answers which terrain point lies under a screen point and
// which walkable point is nearest along the line towards it, owns the touch camera control once
// Lua opens it, and reads the desktop debug keys each frame.
//
// One instance for the process, made on first use; its first creation makes the dispatcher,
// which is kept across scene changes until Destory (after that there is never a dispatcher
// again), and hands TearDown to the window manager's teardown (GameUIManager::onTearDown). The
// listener's handlers hold the manager weakly. Main thread only.

#include <memory>

#include "host/lua/ref.h"
#include "host/math/vector3.h"
#include "host/scene/scene_object.h"

namespace orv {

class DragScaleTranslateScript;
class UGUIEventListener;

class InputEventManager {
 public:
  static constexpr const char* kDispatcherName = "SceneEvenetDispatcher";
  // The reach of a terrain probe, in world units.
  static constexpr float kProbeDistance = 500;
  static constexpr int kProbeCount = 201;

  static std::shared_ptr<InputEventManager> Instance();
  static std::shared_ptr<InputEventManager> GetInstance() { return Instance(); }
  // Destory on the instance, made without a dispatcher when there was none (the teardowns of
  // the window manager and the quit sequence).
  static void TearDown();
  // A fresh engine: forgets the instance (its dispatcher is destroyed). Listed in the
  // InstanceRegistry when the instance is made.
  static void Reset();

  // The listener on the dispatcher with penetration and the five handlers under id 0.
  void Init();
  host::Vector3 CurrentMousePos() const;
  std::shared_ptr<host::SceneObject> InputEventScenode() const;
  void EnableUIEventChangeReset(bool on);
  void SetEnableEventPenetration(bool on);
  // The camera control on the dispatcher, made once; null without a dispatcher.
  std::shared_ptr<DragScaleTranslateScript> OpenCameraScaleEffect();
  void Destory();
  // The debug keys; also tells Lua of a release once the listener no longer holds a press.
  void OnUpdate(float deltaTime);
  // The terrain point under the screen point; zero on a miss or without a main camera.
  host::Vector3 GetHitTerrianPos(const host::Vector3& screen);
  // The first walkable terrain point probing from the target towards the source (and past it);
  // zero when none is found.
  host::Vector3 GetNearnestAvailablePos(const host::Vector3& source, const host::Vector3& target);
  bool IsCanReach() const { return m_isCanReach; }

  std::shared_ptr<host::SceneObject> sceneEvenetDispatcherObj;
  std::shared_ptr<DragScaleTranslateScript> cameraDragScale;
  std::shared_ptr<UGUIEventListener> eventListener;
  host::lua::FunctionRef onClick;
  host::lua::FunctionRef onPress;
  host::lua::FunctionRef onRelease;
  host::lua::FunctionRef onDrag;
  host::lua::FunctionRef onDragStart;
  host::lua::FunctionRef onDragEnd;
  bool m_isCanReach = false;

 private:
  static inline std::shared_ptr<InputEventManager> instance_;

  void CreateDispatcher();
  bool DispatcherAlive() const;
  void SetDragStart(bool on);
  // Lua hears the pressed state's changes: the listener repeats the press every frame while the
  // pointer is held and says nothing on release, so the end is seen by OnUpdate.
  void PressChanged(bool pressed, const host::Vector3& position);

  bool pressed_ = false;
};

}  // namespace orv
