#pragma once
// One pointer handler of a UGUIEventListener: the event it belongs to, its engine-side callbacks
// and the flags that say in which form the Lua function stored under its id is called. Plain
// data owned by its listener. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "host/math/vector3.h"
#include "host/scene/scene_object.h"
#include "host/ui/event_data.h"

namespace orv {

class UGUIEventListener;

enum class EventHandleType : int {
  Drag = 0,
  BeginDrag = 1,
  EndDrag = 2,
  Click = 3,
  DoubleClick = 4,
  PointerDown = 5,
  PointerUp = 6,
  Press = 7,
  Exit = 8,
};

class EventHandle {
 public:
  using EventData = std::shared_ptr<host::PointerEventData>;
  using GoPtr = std::shared_ptr<host::SceneObject>;
  using EventHandleDelegateVoid = std::function<void(const EventData&)>;
  using EventHandleDelegateVoidP1 = std::function<void(const EventData&, const GoPtr&)>;
  using EventHandleDelegateVoidP2 =
      std::function<void(const EventData&, const GoPtr&, const host::Vector3&)>;
  using EventHandleDelegateVoidP2Bool = std::function<void(const EventData&, const GoPtr&, bool)>;
  // The three values are the object, the vector and the flag of the event.
  using EventHandleDelegateVoidP3 =
      std::function<void(const EventData&, const GoPtr&, const host::Vector3&, bool)>;

  bool _DefaultVoidMethod = false;
  bool _OneParamVoidMethod = false;
  bool _TwoParamVoidMethod = false;
  bool _TwoParamBoolVoidMethod = false;
  bool _ThreeParamVoidMethod = false;
  EventHandleDelegateVoid eventHandleDelegateVoid;
  EventHandleDelegateVoidP1 eventHandleDelegateVoidP1;
  EventHandleDelegateVoidP2 eventHandleDelegateVoidP2;
  EventHandleDelegateVoidP2Bool eventHandleDelegateVoidP2Bool;
  EventHandleDelegateVoidP3 eventHandleDelegateVoidP3;
  EventHandleType eventType = EventHandleType::Click;
  uint8_t eventHandleID = 0;

  // Each form runs its engine-side callback when set; otherwise, with its flag, the listener's
  // Lua function stored under eventHandleID with the same arguments; otherwise nothing.
  void Execute(UGUIEventListener& listener, const EventData& data) const;
  void Execute(UGUIEventListener& listener, const EventData& data, const GoPtr& object) const;
  void Execute(UGUIEventListener& listener, const EventData& data, const GoPtr& object,
               const host::Vector3& vector) const;
  void Execute(UGUIEventListener& listener, const EventData& data, const GoPtr& object,
               bool flag) const;
  void Execute(UGUIEventListener& listener, const EventData& data, const GoPtr& object,
               const host::Vector3& vector, bool flag) const;

  bool HasDefaultForm() const { return _DefaultVoidMethod || eventHandleDelegateVoid; }
  bool HasOneParamForm() const { return _OneParamVoidMethod || eventHandleDelegateVoidP1; }
  bool HasTwoParamForm() const { return _TwoParamVoidMethod || eventHandleDelegateVoidP2; }
  bool HasTwoParamBoolForm() const {
    return _TwoParamBoolVoidMethod || eventHandleDelegateVoidP2Bool;
  }
  bool HasThreeParamForm() const { return _ThreeParamVoidMethod || eventHandleDelegateVoidP3; }
};

}  // namespace orv
