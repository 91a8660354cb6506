/*
 * Delivers one pointer event to its handler, preferring an engine-side std::function and turning
 * to the Lua function only without one. The Execute overloads differ in the values they carry
 * beside the event: none, an object, an object with a vector or a flag, or all three. The argument
 * types choose the overload, and each overload looks at its own callback and its own flag alone.
 */
#include "engine/ui/event_handle.h"

#include "engine/ui/ugui_event_listener.h"

namespace orv {

void EventHandle::Execute(UGUIEventListener& listener, const EventData& data) const {
  if (eventHandleDelegateVoid) {
    eventHandleDelegateVoid(data);
  } else if (_DefaultVoidMethod) {
    listener.CallLua(eventHandleID, data);
  }
}

void EventHandle::Execute(UGUIEventListener& listener, const EventData& data,
                          const GoPtr& object) const {
  if (eventHandleDelegateVoidP1) {
    eventHandleDelegateVoidP1(data, object);
  } else if (_OneParamVoidMethod) {
    listener.CallLua(eventHandleID, data, object);
  }
}

void EventHandle::Execute(UGUIEventListener& listener, const EventData& data, const GoPtr& object,
                          const host::Vector3& vector) const {
  if (eventHandleDelegateVoidP2) {
    eventHandleDelegateVoidP2(data, object, vector);
  } else if (_TwoParamVoidMethod) {
    listener.CallLua(eventHandleID, data, object, vector);
  }
}

// A handle set up only for another form does nothing here: no overload falls back to one with
// fewer or more values.
void EventHandle::Execute(UGUIEventListener& listener, const EventData& data, const GoPtr& object,
                          bool flag) const {
  if (eventHandleDelegateVoidP2Bool) {
    eventHandleDelegateVoidP2Bool(data, object, flag);
  } else if (_TwoParamBoolVoidMethod) {
    listener.CallLua(eventHandleID, data, object, flag);
  }
}

void EventHandle::Execute(UGUIEventListener& listener, const EventData& data, const GoPtr& object,
                          const host::Vector3& vector, bool flag) const {
  if (eventHandleDelegateVoidP3) {
    eventHandleDelegateVoidP3(data, object, vector, flag);
  } else if (_ThreeParamVoidMethod) {
    listener.CallLua(eventHandleID, data, object, vector, flag);
  }
}

}  // namespace orv
