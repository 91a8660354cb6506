#pragma once
// The component through which an interface object's pointer events (click, double click, down,
// up, exit, begin drag, drag, end drag and a repeated press while held) reach their handlers:
// engine-side callbacks or Lua functions, each registered under a byte id that is unique on the
// listener across all event kinds (0 asks for an automatic id; an engine callback takes
// precedence over a Lua function under the same id). It also gives press feedback by scaling its
// object, drops clicks that come too quickly, and can pass each event on to the object underneath
// (event penetration).
//
// Ownership: the listener holds its handlers and the Lua functions registered on it; it releases
// every Lua function when it is destroyed. Main thread only: the event system and the frame's
// update call it, and handlers run inside those calls.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/ui/event_handle.h"
#include "engine/ui/i_owning_list.h"
#include "host/lua/ref.h"
#include "host/lua/stack.h"
#include "host/math/math_lua.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"
#include "host/ui/event_data.h"
#include "host/ui/event_handlers.h"

namespace orv {

class UGUIEventListener : public host::Component,
                          public host::IPointerClickHandler,
                          public host::IPointerDownHandler,
                          public host::IPointerUpHandler,
                          public host::IDragHandler,
                          public host::IBeginDragHandler,
                          public host::IEndDragHandler,
                          public host::IPointerExitHandler {
 public:
  using EventData = EventHandle::EventData;
  using GoPtr = EventHandle::GoPtr;
  using LuaFunction = host::lua::FunctionRef;
  using P1 = EventHandle::EventHandleDelegateVoidP1;
  using P2 = EventHandle::EventHandleDelegateVoidP2;
  using P2Bool = EventHandle::EventHandleDelegateVoidP2Bool;

  // What one dispatch hands its handlers: the event data, the listener's object and, for drags
  // and presses, the vector or the flag.
  struct EventArgs {
    EventData data;
    GoPtr object;
    std::optional<host::Vector2> vector;
    bool flag = false;
  };

  // The object's listener, added when missing; an object without a graphic also gets an
  // invisible ray target (UIRayListen). The rest scale becomes the object's current scale.
  static std::shared_ptr<UGUIEventListener> Get(const GoPtr& obj) { return Get(obj, nullptr); }
  // The same; a list given becomes the owning list (null keeps the previous one): its clicks are
  // dropped while it drags, and drags go on to it.
  static std::shared_ptr<UGUIEventListener> Get(const GoPtr& obj,
                                                const std::shared_ptr<IOwningList>& scrollView);
  std::shared_ptr<IOwningList> ScrollView() const;

  // The ids registered for each event (null when none was ever registered for it).
  const std::vector<uint8_t>* ClickedHandler() const { return Ids(EventHandleType::Click); }
  const std::vector<uint8_t>* DoubleClickedHandler() const {
    return Ids(EventHandleType::DoubleClick);
  }
  const std::vector<uint8_t>* OnPointerDownHandler() const {
    return Ids(EventHandleType::PointerDown);
  }
  const std::vector<uint8_t>* OnPointerUpHandler() const { return Ids(EventHandleType::PointerUp); }
  const std::vector<uint8_t>* OnPointerExitHandler() const { return Ids(EventHandleType::Exit); }
  const std::vector<uint8_t>* OnDragHandler() const { return Ids(EventHandleType::Drag); }
  const std::vector<uint8_t>* OnBeginDragHandler() const { return Ids(EventHandleType::BeginDrag); }
  const std::vector<uint8_t>* OnEndDragHandler() const { return Ids(EventHandleType::EndDrag); }
  const std::vector<uint8_t>* OnPressedHandler() const { return Ids(EventHandleType::Press); }
  bool IsPressd() const { return mIsPressed; }

  // Stores a new handler under `id` (0: an automatic id, written back). False, with an error
  // logged, when an automatic id is asked for while every id is taken.
  bool Register(uint8_t& id, EventHandleType type, P1 p1, P2 p2, P2Bool p2_bool);
  bool Register(uint8_t& id, EventHandleType type, bool oneParam, bool twoParam, bool twoParamBool);

  // Lua registrations; each answers the id used, or -1 when refused. The flag selects the call
  // form (on: the event's form; off: the Lua function is stored but not called).
  int SetClickEventHandler(bool oneParam, uint8_t id, const LuaFunction& fn);
  int SetDoubleClickEventHandler(bool oneParam, uint8_t id, const LuaFunction& fn);
  int SetPointerDownHandler(bool oneParam, uint8_t id, const LuaFunction& fn);
  int SetPointerUpHandler(bool oneParam, uint8_t id, const LuaFunction& fn);
  int SetPointerExitHandler(bool oneParam, uint8_t id, const LuaFunction& fn);
  int SetBeginDragHandler(bool oneParam, uint8_t id, const LuaFunction& fn);
  int SetEndDragsHandler(bool oneParam, uint8_t id, const LuaFunction& fn);
  int SetDragHandler(bool twoParam, uint8_t id, const LuaFunction& fn);
  int SetPressedHandler(bool twoParamBool, uint8_t id, bool exit_reset_press,
                        const LuaFunction& fn);

  // Engine-side registrations. The click form stores the Lua function too, but the callback is
  // what runs. The drag callback gets the pointer's step as (x, y, 0).
  int SetClickEventHandler(P1 callback, uint8_t id, const LuaFunction& fn = {});
  int SetBeginDragHandler(P1 callback, uint8_t id);
  int SetEndDragsHandler(P1 callback, uint8_t id);
  int SetDragHandler(P2 callback, uint8_t id);
  int SetPressedHandler(P2Bool callback, uint8_t id, bool exit_reset_press);

  // The id stays in the lists and its Lua function stays stored; dispatch skips it.
  void RemoveEventListenerByID(uint8_t id);
  // Removes every handler and restarts the automatic ids; id lists and Lua functions stay.
  void ClearALLEventListener();

  void ChangeZoomRatio(float ratio) { m_ZoomRatio = ratio; }
  void SetChangeObjectResetState(bool on) { m_ChangeObjResetState = on; }
  void SetPressedInterval(float seconds) { PressdResponseInterval = seconds; }
  void SetClickInterval(float seconds) { ClickInterval = seconds; }
  void SetPlayDefaultState(bool on) { playDefalutAnim = on; }

  // Dispatch: runs the handlers of `ids` that belong to `type`, in list order.
  void ExecuteList(const std::vector<uint8_t>& ids, EventHandleType type, const EventArgs& args);
  // The Lua function stored under the id, called protected; an error is logged and dropped.
  template <typename... A>
  void CallLua(uint8_t id, A&&... args);
  bool CheckEventTables(EventHandleType type) const { return Ids(type) != nullptr; }
  // Passes the event to the object under the pointer below this one (see the source).
  void PassEvent(host::PointerEventData& data,
                 const std::function<void(const GoPtr& target, host::PointerEventData&)>& fn);
  void ChangeObjectResetState(const GoPtr& target, host::PointerEventData& data);

  void OnPointerClick(host::PointerEventData& data) override;
  void OnPointerDown(host::PointerEventData& data) override;
  void OnPointerUp(host::PointerEventData& data) override;
  void OnDrag(host::PointerEventData& data) override;
  void OnBeginDrag(host::PointerEventData& data) override;
  void OnEndDrag(host::PointerEventData& data) override;
  void OnPointerExit(host::PointerEventData& data) override;

  void Update() override;
  void OnDestroy() override;
  bool ConflictsWith(const Component& existing) const override {
    return host::IsKind<UGUIEventListener>(existing);
  }

  bool EnableEventPenetration = false;
  bool m_HasPassedEvent = false;
  std::map<uint8_t, std::shared_ptr<EventHandle>> eventTables;
  uint8_t LOCAL_COUNT = 0;
  std::vector<host::RaycastResult> m_RaycastResult;
  bool m_PressExitRState = true;
  bool m_ChangeObjResetState = false;
  float curClickTime = 0;
  float ClickInterval = 0;
  float pressdTime = 0;
  float PressdResponseInterval = 0;
  EventData PressdEventData;
  GoPtr m_LastEventObject;
  float m_ZoomRatio = 0.9f;
  host::Vector3 originlScale = host::Vector3::one();
  std::map<uint8_t, LuaFunction> m_LuaFuncMapByIDs;
  std::vector<uint8_t> m_RegisterIDs;
  std::map<EventHandleType, std::vector<uint8_t>> m_EventIDMap;
  bool mIsPressed = false;
  bool playDefalutAnim = false;

 private:
  const std::vector<uint8_t>* Ids(EventHandleType type) const;
  bool Store(uint8_t& id, std::shared_ptr<EventHandle> handle);
  // The Set... tail: the Lua function (when `fn` is given) and the event's id list.
  int Finish(bool stored, uint8_t id, EventHandleType type, const LuaFunction* fn);
  void Dispatch(EventHandleType type, const EventArgs& args);
  EventArgs Args(host::PointerEventData& data) const;
  void ScaleTo(const host::Vector3& scale);
  static EventData Share(host::PointerEventData& data);
  static void ReportLuaFailure(const char* what);

  // The owning list, held weakly: it usually owns this object.
  std::weak_ptr<IOwningList> scrollView;
  // A listener's first click is always accepted (the click clock starts with the first click).
  bool clicked_once_ = false;
};

template <typename... A>
void UGUIEventListener::CallLua(uint8_t id, A&&... args) {
  auto it = m_LuaFuncMapByIDs.find(id);
  if (it == m_LuaFuncMapByIDs.end() || !it->second) return;
  try {
    it->second.Call(std::forward<A>(args)...);
  } catch (const std::exception& e) {
    ReportLuaFailure(e.what());
  }
}

}  // namespace orv
