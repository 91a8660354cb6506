/*
 * Builds a full-screen object whose listener turns pointer events into calls to the installed Lua
 * functions, and casts rays from the main camera to find terrain points. Instance creates the
 * manager and then the dispatcher, and Init attaches handlers that reach back through a weak
 * pointer. Drag events also set isStart on the camera control, which is how that component learns
 * that a drag has begun or ended. Presses arrive from the listener but releases are detected in
 * OnUpdate, so OnUpdate must run every frame. After Destory the instance remains without a
 * dispatcher, and the operations that need one do nothing or return null.
 */
#include "engine/scene/input_event_manager.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/instance_registry.h"
#include "engine/log/q_log.h"
#include "engine/platform/performance_module.h"
#include "engine/scene/drag_scale_translate_script.h"
#include "engine/scene/map_instance.h"
#include "engine/ui/game_ui_manager.h"
#include "engine/ui/plugin_static_function.h"
#include "engine/ui/ugui_event_listener.h"
#include "host/input/input.h"
#include "host/lua/object.h"
#include "host/math/math_lua.h"
#include "host/physics/physics.h"
#include "host/render/camera.h"
#include "host/screen/screen.h"
#include "host/ui/rect_transform.h"

namespace orv {
namespace {

// Events without data report the zero point.
host::Vector3 ScreenPos(const UGUIEventListener::EventData& data) {
  return data ? host::Vector3(data->position.x, data->position.y, 0) : host::Vector3::zero();
}

// The terrain layer alone; nothing when the layer is not defined.
int TerrainMask() { return CommonConst::LayerMask(CommonConst::TerrainLayer); }

// Writes point only on a hit, so callers must test the result before reading it.
bool ProbeTerrain(const host::Camera& camera, const host::Vector3& screen, host::Vector3* point) {
  host::RaycastHit hit;
  if (!host::Physics::Raycast(camera.ScreenPointToRay(screen), &hit,
                              InputEventManager::kProbeDistance, TerrainMask()))
    return false;
  *point = hit.point;
  return true;
}

}  // namespace

// ---- Creation ----------------------------------------------------------------------------------

std::shared_ptr<InputEventManager> InputEventManager::Instance() {
  if (!instance_) {
    instance_ = std::make_shared<InputEventManager>();
    GameUIManager::onTearDown = &InputEventManager::TearDown;
    InstanceRegistry::Register(&Reset);
    // Must follow the assignment of instance_, because Init takes its weak pointer from there;
    // before it, the handlers would hold nothing and ignore every event.
    instance_->CreateDispatcher();
  }
  return instance_;
}

void InputEventManager::TearDown() {
  // An instance is made even when none exists, so that a later Instance call finds it and does not
  // build a dispatcher after teardown.
  if (!instance_) {
    instance_ = std::make_shared<InputEventManager>();
    InstanceRegistry::Register(&Reset);
  }
  instance_->Destory();
}

void InputEventManager::Reset() {
  if (instance_) instance_->Destory();
  // Dropping the instance is what lets the next Instance call build a new dispatcher; Destory
  // alone does not.
  instance_.reset();
}

void InputEventManager::CreateDispatcher() {
  auto go = host::SceneObject::Create(kDispatcherName);
  auto rect = go->AddComponent<host::RectTransform>();
  // Kept while it is a root; under the UI root it then lives as long as the root does.
  host::Object::DontDestroyOnLoad(go);
  std::shared_ptr<host::Transform> root;
  if (auto ui = GameUIManager::Instance()) root = ui->UGUIRootTransform();
  PluginStaticFunction::SetParent(go, root, false, true);
  if (rect) {
    // Anchors at opposite corners with no size difference make the rectangle fill its parent, so
    // under a 1920 by 1080 root it is also 1920 by 1080.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetSizeDelta({0, 0});
    rect->SetAnchoredPosition({0, 0});
  }
  sceneEvenetDispatcherObj = go;
  // Init checks the dispatcher field, so the assignment above has to come first.
  Init();
}

bool InputEventManager::DispatcherAlive() const { return host::Alive(sceneEvenetDispatcherObj); }

void InputEventManager::Init() {
  if (!DispatcherAlive()) return;
  eventListener = UGUIEventListener::Get(sceneEvenetDispatcherObj);
  if (!eventListener) return;
  eventListener->EnableEventPenetration = true;
  // The manager owns the listener and the listener keeps these handlers, so a strong pointer here
  // would form a cycle and neither would be freed.
  std::weak_ptr<InputEventManager> weak = instance_;
  eventListener->SetClickEventHandler(
      [weak](const UGUIEventListener::EventData& data, const UGUIEventListener::GoPtr&) {
        auto self = weak.lock();
        if (self && self->onClick) self->onClick.Call(ScreenPos(data));
      },
      0);
  eventListener->SetPressedHandler(
      [weak](const UGUIEventListener::EventData& data, const UGUIEventListener::GoPtr&,
             bool pressed) {
        if (auto self = weak.lock()) self->PressChanged(pressed, ScreenPos(data));
      },
      0, true);
  eventListener->SetBeginDragHandler(
      [weak](const UGUIEventListener::EventData&, const UGUIEventListener::GoPtr&) {
        auto self = weak.lock();
        if (!self) return;
        // The camera control is updated before Lua is called, so a script that reads isStart in
        // onDragStart already sees the drag as started.
        self->SetDragStart(true);
        if (self->onDragStart) self->onDragStart.Call();
      },
      0);
  eventListener->SetEndDragsHandler(
      [weak](const UGUIEventListener::EventData&, const UGUIEventListener::GoPtr&) {
        auto self = weak.lock();
        if (!self) return;
        self->SetDragStart(false);
        if (self->onDragEnd) self->onDragEnd.Call();
      },
      0);
  eventListener->SetDragHandler(
      [weak](const UGUIEventListener::EventData& data, const UGUIEventListener::GoPtr& object,
             const host::Vector3& delta) {
        auto self = weak.lock();
        if (self && self->onDrag) self->onDrag.Call(object, delta, ScreenPos(data));
      },
      0);
}

void InputEventManager::PressChanged(bool pressed, const host::Vector3& position) {
  if (pressed == pressed_) return;
  // The state is stored before the call, so a repeat of the same state arriving from inside the
  // Lua function is dropped. Three pressed events in a row give one onPress.
  pressed_ = pressed;
  const host::lua::FunctionRef& fn = pressed ? onPress : onRelease;
  if (fn) fn.Call(position);
}

void InputEventManager::SetDragStart(bool on) {
  if (host::Alive(cameraDragScale)) cameraDragScale->isStart = on;
}

// ---- Lua-facing operations ---------------------------------------------------------------------

host::Vector3 InputEventManager::CurrentMousePos() const {
  // Uses the static function, so it works before the camera control is opened.
  return DragScaleTranslateScript::PointerPosition();
}

std::shared_ptr<host::SceneObject> InputEventManager::InputEventScenode() const {
  return DispatcherAlive() ? sceneEvenetDispatcherObj : nullptr;
}

void InputEventManager::EnableUIEventChangeReset(bool on) {
  if (host::Alive(eventListener)) eventListener->SetChangeObjectResetState(on);
}

void InputEventManager::SetEnableEventPenetration(bool on) {
  if (host::Alive(eventListener)) eventListener->EnableEventPenetration = on;
}

std::shared_ptr<DragScaleTranslateScript> InputEventManager::OpenCameraScaleEffect() {
  if (!DispatcherAlive()) return nullptr;
  // An existing control is returned with its settings intact; a new one with default settings is
  // added only when the old one is gone.
  if (!host::Alive(cameraDragScale))
    cameraDragScale = sceneEvenetDispatcherObj->AddComponent<DragScaleTranslateScript>();
  return cameraDragScale;
}

// The Lua functions stay installed. A second call finds no dispatcher and only clears pointers
// that are already empty.
void InputEventManager::Destory() {
  if (DispatcherAlive()) host::Object::DestroyImmediate(sceneEvenetDispatcherObj);
  sceneEvenetDispatcherObj.reset();
  eventListener.reset();
  cameraDragScale.reset();
}

// ---- Debug keys --------------------------------------------------------------------------------

void InputEventManager::OnUpdate(float) {
  using host::Input;
  using host::KeyCode;
  // A listener that is gone counts as released, so Lua is not left with a press that never ends.
  // The position then comes from the pointer instead of the last press event.
  if (pressed_ && !(host::Alive(eventListener) && eventListener->IsPressd()))
    PressChanged(false, host::Alive(eventListener) ? ScreenPos(eventListener->PressdEventData)
                                                   : CurrentMousePos());
  if (Input::GetKeyDown(KeyCode::F11)) {
    // A script error is logged here, so a failed reload does not stop the rest of the frame's
    // work.
    try {
      LuaScriptMgr::Instance().ReloadFile("reload");
    } catch (const std::exception& e) {
      QLog::LogError("InputEventManager reload failed: {0}", e.what());
    }
  }
  if (Input::GetKeyDown(KeyCode::F12)) PerformanceModule::Instance().PrintLog(true);
  if (Input::GetKeyDown(KeyCode::F9)) host::Screen::SetFullScreen(!host::Screen::fullScreen());
  if (Input::GetKeyUp(KeyCode::F7)) {
    QLog::LogWarning("======================== Manual GC ========================");
    CommonProxy::SetAssetsUnLoading(false);
    CommonProxy::DoUnloadUnusedAssets(false);
  }
  if (Input::GetKeyUp(KeyCode::F8)) {
    LuaScriptMgr* mgr = LuaScriptMgr::GetInstance(0);
    // This leaves the whole function, which skips nothing because F8 is the last key. A key check
    // added below it would be skipped too.
    if (mgr == nullptr) return;
    const auto counts = host::lua::CountHeldObjects(mgr->L());
    QLog::Log("Lua object table: {0} classes", static_cast<int>(counts.size()));
    for (const auto& [cls, n] : counts) QLog::Log("  {0} {1}", cls, n);
  }
}

// ---- Terrain probes ----------------------------------------------------------------------------

host::Vector3 InputEventManager::GetHitTerrianPos(const host::Vector3& screen) {
  auto camera = host::Camera::main();
  if (!camera) return host::Vector3::zero();
  host::Vector3 point;
  // A hit at the world origin also returns zero, so the flag records whether the ray hit.
  m_isCanReach = ProbeTerrain(*camera, screen, &point);
  return m_isCanReach ? point : host::Vector3::zero();
}

host::Vector3 InputEventManager::GetNearnestAvailablePos(const host::Vector3& source,
                                                         const host::Vector3& target) {
  m_isCanReach = false;
  try {
    auto camera = host::Camera::main();
    if (!camera) throw std::runtime_error("no main camera");
    const host::Vector3 s = camera->WorldToScreenPoint(source);
    // The source is a world point and the target a screen point, so the source is projected first.
    // The step is a twentieth of the way between them. With the source at x 100 and the target at
    // 500 it is 20: the probes run 480, 460 and so on, reach 100 on the twentieth, and end at
    // -3520 on the 201st.
    const host::Vector3 step((target.x - s.x) * 0.05f, (target.y - s.y) * 0.05f, 0);
    host::Vector3 probe = target;
    const MapInstance& map = MapInstance::Instance();
    for (int i = 0; i < kProbeCount; ++i) {
      // Stepping comes before probing, so the target point itself is not tested.
      probe = probe - step;
      host::Vector3 h;
      // A miss does not end the search; points farther along the line may still lie over terrain.
      if (!ProbeTerrain(*camera, probe, &h)) continue;
      // World to logic plane: cell (z * 2, x * 2).
      if (!map.IsBlock(host::Vector2(h.z * 2, h.x * 2), false)) return h;
    }
  } catch (const std::exception& e) {
    QLog::LogError("GetHitTerrianPos outside error : {0}", e.what());
  }
  // Reached when every probe missed or was blocked, and also after a caught error, so the caller
  // cannot tell these apart by the result.
  return host::Vector3::zero();
}

}  // namespace orv
