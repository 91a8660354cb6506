#pragma once
// The data the event system hands to pointer and selection handlers: the base data (the event
// system, a used flag, the selected object), the ray-cast result of one hit and the pointer data
// of one pointer (mouse -1, touches by finger id). Main thread only.

#include <memory>
#include <vector>

#include "host/math/vector2.h"
#include "host/math/vector3.h"

namespace orv::host {

class BaseRaycaster;
class Camera;
class EventSystem;
class SceneObject;

struct RaycastResult {
  std::shared_ptr<SceneObject> gameObject;
  BaseRaycaster* module = nullptr;
  float distance = 0;
  int index = 0;
  int depth = 0;
  int sortingLayer = 0;
  int sortingOrder = 0;
  Vector2 screenPosition;
  Vector3 worldPosition;
  bool isValid() const { return module != nullptr && gameObject != nullptr; }
  void Clear() { *this = RaycastResult(); }
};

// Shared so that scripts can hold the data handed to them.
class BaseEventData : public std::enable_shared_from_this<BaseEventData> {
 public:
  explicit BaseEventData(EventSystem* system) : event_system_(system) {}
  virtual ~BaseEventData() = default;
  EventSystem* eventSystem() const { return event_system_; }
  bool used() const { return used_; }
  void Use() { used_ = true; }
  void Reset() { used_ = false; }
  std::shared_ptr<SceneObject> selectedObject() const;

 private:
  EventSystem* event_system_;
  bool used_ = false;
};

enum class InputButton : int { Left = 0, Right = 1, Middle = 2 };

class PointerEventData : public BaseEventData {
 public:
  explicit PointerEventData(EventSystem* system) : BaseEventData(system) {}

  int pointerId = -1;
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  float clickTime = 0;
  int clickCount = 0;
  Vector2 scrollDelta;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  InputButton button = InputButton::Left;

  std::shared_ptr<SceneObject> pointerEnter;
  std::shared_ptr<SceneObject> pointerDrag;
  std::shared_ptr<SceneObject> rawPointerPress;
  std::shared_ptr<SceneObject> lastPress() const { return last_press_; }
  const std::shared_ptr<SceneObject>& pointerPress() const { return pointer_press_; }
  // A change remembers the previous press target as the last press.
  void SetPointerPress(std::shared_ptr<SceneObject> press) {
    if (press == pointer_press_) return;
    last_press_ = std::move(pointer_press_);
    pointer_press_ = std::move(press);
  }
  std::vector<std::shared_ptr<SceneObject>> hovered;

  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  // The cameras of the current and press hits (null for an overlay canvas or no hit).
  Camera* enterEventCamera() const;
  Camera* pressEventCamera() const;

  bool IsPointerMoving() const { return delta.sqrMagnitude() > 0; }

 private:
  std::shared_ptr<SceneObject> pointer_press_;
  std::shared_ptr<SceneObject> last_press_;
};

}  // namespace orv::host
