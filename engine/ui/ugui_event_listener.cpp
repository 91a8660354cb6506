/*
 * Turns the toolkit's pointer callbacks into calls of registered C++ and Lua handlers. The setters
 * go through Register, Store and Finish, which put a handler under a byte id in eventTables and
 * list that id under its event type in m_EventIDMap. A callback packs its data with Args, and
 * Dispatch and ExecuteList run the ids listed for the type. Press events come from Update while
 * mIsPressed is set. Drags also go to an attached scroll list, and with EnableEventPenetration the
 * pointer events are handed on to the object below.
 */
#include "engine/ui/ugui_event_listener.h"

#include <algorithm>

#include "engine/foundation/tween_supervise.h"
#include "engine/log/debugger.h"
#include "engine/log/q_log.h"
#include "engine/ui/ui_object_util.h"
#include "engine/ui/ui_ray_listen.h"
#include "host/ui/event_system.h"
#include "host/ui/graphic.h"

namespace orv {

namespace {

// Keeps the first place of an id, so registering it again neither moves it nor runs its handler
// twice.
void AddOnce(std::vector<uint8_t>& ids, uint8_t id) {
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

}  // namespace

std::shared_ptr<UGUIEventListener> UGUIEventListener::Get(
    const GoPtr& obj, const std::shared_ptr<IOwningList>& scroll_view) {
  if (!host::Alive(obj)) return nullptr;
  auto listener = obj->GetComponent<UGUIEventListener>();
  if (!listener) listener = obj->AddComponent<UGUIEventListener>();
  if (scroll_view) listener->scrollView = scroll_view;
  // The pointer can only hit an object that has a graphic to raycast, so one without gets a
  // UIRayListen.
  if (!obj->GetComponent<host::Graphic>()) obj->AddComponent<UIRayListen>();
  // This becomes the scale a release returns to, so call Get while the object is at rest; during
  // the press animation it would take the shrunk scale.
  listener->originlScale = obj->transform()->localScale();
  return listener;
}

const std::vector<uint8_t>* UGUIEventListener::Ids(EventHandleType type) const {
  auto it = m_EventIDMap.find(type);
  return it == m_EventIDMap.end() ? nullptr : &it->second;
}

// An id of 0 asks for an automatic one, written back through the reference; another id replaces
// the handler that holds it. In an empty table 0 itself is used, so with LOCAL_COUNT 0 three
// automatic registrations get 0, 1 and 2. Returns false only when no id from 1 to 255 is free.
bool UGUIEventListener::Store(uint8_t& id, std::shared_ptr<EventHandle> handle) {
  m_EventIDMap.try_emplace(handle->eventType);
  if (id == 0 && !eventTables.empty()) {
    // The next id after the last automatic one that no handler holds, wrapping past 255. An
    // automatic id never replaces a handler: taking LOCAL_COUNT + 1 even when a handler held it
    // would silently drop a handler the script registered under that id itself (or an earlier
    // automatic one after a wrap), and the script could not tell.
    int found = -1;
    for (int step = 1; step <= 255 && found < 0; ++step) {
      // Stays within 1 to 255: LOCAL_COUNT 254 gives 255 first, and 255 gives 1.
      const int candidate = (LOCAL_COUNT + step - 1) % 255 + 1;
      if (!eventTables.count(static_cast<uint8_t>(candidate))) found = candidate;
    }
    if (found < 0) {
      QLog::LogError("UGUIEventListener: every handler id of {0} is taken, registration refused",
                     name());
      return false;
    }
    id = static_cast<uint8_t>(found);
    LOCAL_COUNT = id;
  }
  handle->eventHandleID = id;
  eventTables[id] = std::move(handle);
  AddOnce(m_RegisterIDs, id);
  return true;
}

bool UGUIEventListener::Register(uint8_t& id, EventHandleType type, P1 p1, P2 p2, P2Bool p2_bool) {
  auto handle = std::make_shared<EventHandle>();
  handle->eventType = type;
  handle->eventHandleDelegateVoidP1 = std::move(p1);
  handle->eventHandleDelegateVoidP2 = std::move(p2);
  handle->eventHandleDelegateVoidP2Bool = std::move(p2_bool);
  return Store(id, std::move(handle));
}

// Marks which arguments the handler takes; Finish stores the Lua function itself under the id.
bool UGUIEventListener::Register(uint8_t& id, EventHandleType type, bool oneParam, bool twoParam,
                                 bool twoParamBool) {
  auto handle = std::make_shared<EventHandle>();
  handle->eventType = type;
  handle->_OneParamVoidMethod = oneParam;
  handle->_TwoParamVoidMethod = twoParam;
  handle->_TwoParamBoolVoidMethod = twoParamBool;
  return Store(id, std::move(handle));
}

// Returns the id, from 0 to 255, or -1 for a refused registration, which stores no Lua function
// and lists no id.
int UGUIEventListener::Finish(bool stored, uint8_t id, EventHandleType type,
                              const LuaFunction* fn) {
  if (!stored) return -1;
  if (fn) m_LuaFuncMapByIDs[id] = *fn;
  AddOnce(m_EventIDMap[type], id);
  return id;
}

int UGUIEventListener::SetClickEventHandler(bool oneParam, uint8_t id, const LuaFunction& fn) {
  // Register may change id, so it has to finish before id is passed on. Inside one argument list
  // the order would be unspecified and Finish could get the old id. The other setters keep the
  // same two steps.
  const bool stored = Register(id, EventHandleType::Click, oneParam, false, false);
  return Finish(stored, id, EventHandleType::Click, &fn);
}
int UGUIEventListener::SetDoubleClickEventHandler(bool oneParam, uint8_t id,
                                                  const LuaFunction& fn) {
  const bool stored = Register(id, EventHandleType::DoubleClick, oneParam, false, false);
  return Finish(stored, id, EventHandleType::DoubleClick, &fn);
}
int UGUIEventListener::SetPointerDownHandler(bool oneParam, uint8_t id, const LuaFunction& fn) {
  const bool stored = Register(id, EventHandleType::PointerDown, oneParam, false, false);
  return Finish(stored, id, EventHandleType::PointerDown, &fn);
}
int UGUIEventListener::SetPointerUpHandler(bool oneParam, uint8_t id, const LuaFunction& fn) {
  const bool stored = Register(id, EventHandleType::PointerUp, oneParam, false, false);
  return Finish(stored, id, EventHandleType::PointerUp, &fn);
}
int UGUIEventListener::SetPointerExitHandler(bool oneParam, uint8_t id, const LuaFunction& fn) {
  const bool stored = Register(id, EventHandleType::Exit, oneParam, false, false);
  return Finish(stored, id, EventHandleType::Exit, &fn);
}
int UGUIEventListener::SetBeginDragHandler(bool oneParam, uint8_t id, const LuaFunction& fn) {
  const bool stored = Register(id, EventHandleType::BeginDrag, oneParam, false, false);
  return Finish(stored, id, EventHandleType::BeginDrag, &fn);
}
int UGUIEventListener::SetEndDragsHandler(bool oneParam, uint8_t id, const LuaFunction& fn) {
  const bool stored = Register(id, EventHandleType::EndDrag, oneParam, false, false);
  return Finish(stored, id, EventHandleType::EndDrag, &fn);
}
int UGUIEventListener::SetDragHandler(bool twoParam, uint8_t id, const LuaFunction& fn) {
  const bool stored = Register(id, EventHandleType::Drag, false, twoParam, false);
  return Finish(stored, id, EventHandleType::Drag, &fn);
}
int UGUIEventListener::SetPressedHandler(bool twoParamBool, uint8_t id, bool exit_reset_press,
                                         const LuaFunction& fn) {
  const bool stored = Register(id, EventHandleType::Press, false, false, twoParamBool);
  // One flag for the whole listener: the last stored press handler decides what a pointer exit
  // does for the others as well.
  if (stored) m_PressExitRState = exit_reset_press;
  return Finish(stored, id, EventHandleType::Press, &fn);
}

// Takes a C++ callback and a Lua function together; the function is kept under the same id and
// released in OnDestroy.
int UGUIEventListener::SetClickEventHandler(P1 callback, uint8_t id, const LuaFunction& fn) {
  const bool stored = Register(id, EventHandleType::Click, std::move(callback), nullptr, nullptr);
  return Finish(stored, id, EventHandleType::Click, &fn);
}
int UGUIEventListener::SetBeginDragHandler(P1 callback, uint8_t id) {
  const bool stored =
      Register(id, EventHandleType::BeginDrag, std::move(callback), nullptr, nullptr);
  return Finish(stored, id, EventHandleType::BeginDrag, nullptr);
}
int UGUIEventListener::SetEndDragsHandler(P1 callback, uint8_t id) {
  const bool stored = Register(id, EventHandleType::EndDrag, std::move(callback), nullptr, nullptr);
  return Finish(stored, id, EventHandleType::EndDrag, nullptr);
}
int UGUIEventListener::SetDragHandler(P2 callback, uint8_t id) {
  const bool stored = Register(id, EventHandleType::Drag, nullptr, std::move(callback), nullptr);
  return Finish(stored, id, EventHandleType::Drag, nullptr);
}
int UGUIEventListener::SetPressedHandler(P2Bool callback, uint8_t id, bool exit_reset_press) {
  const bool stored = Register(id, EventHandleType::Press, nullptr, nullptr, std::move(callback));
  if (stored) m_PressExitRState = exit_reset_press;
  return Finish(stored, id, EventHandleType::Press, nullptr);
}

// Removes the handler alone. Its id stays in the type's list, where ExecuteList skips it, and its
// Lua function stays in the map until OnDestroy or until the id is registered with another.
void UGUIEventListener::RemoveEventListenerByID(uint8_t id) { eventTables.erase(id); }

void UGUIEventListener::ClearALLEventListener() {
  eventTables.clear();
  // The table is empty now, so the next automatic ids are 0 and then 1 again.
  LOCAL_COUNT = 0;
}

void UGUIEventListener::ExecuteList(const std::vector<uint8_t>& ids, EventHandleType type,
                                    const EventArgs& args) {
  if (ids.empty()) return;
  // A copy: a handler may register or remove handlers of this listener.
  const std::vector<uint8_t> order = ids;
  for (uint8_t id : order) {
    // Tested before each handler, since the one before may have destroyed this listener.
    if (destroyed()) return;
    auto it = eventTables.find(id);
    // A listed id may have lost its handler or got one for another event. An id registered for
    // Click and then for Drag stands in both lists, and the type test keeps the drag handler out
    // of clicks.
    if (it == eventTables.end() || !it->second || it->second->eventType != type) continue;
    std::shared_ptr<EventHandle> handle = it->second;  // kept while it runs
    handle->eventHandleID = id;
    if (handle->HasDefaultForm()) handle->Execute(*this, args.data);
    if (handle->HasOneParamForm()) handle->Execute(*this, args.data, args.object);
    // A drag delta of (3, -2) arrives as (3, -2, 0); events without a vector pass zero.
    const host::Vector3 vector =
        args.vector ? host::Vector3(args.vector->x, args.vector->y, 0) : host::Vector3::zero();
    if (handle->HasTwoParamForm()) handle->Execute(*this, args.data, args.object, vector);
    if (handle->HasTwoParamBoolForm()) handle->Execute(*this, args.data, args.object, args.flag);
    if (handle->HasThreeParamForm())
      handle->Execute(*this, args.data, args.object, vector, args.flag);
  }
}

void UGUIEventListener::Dispatch(EventHandleType type, const EventArgs& args) {
  if (const auto* ids = Ids(type)) ExecuteList(*ids, type, args);
}

// Null when no shared pointer owns the event data. Otherwise the result keeps the data alive after
// the callback, which Update needs when it passes PressdEventData to press handlers.
UGUIEventListener::EventData UGUIEventListener::Share(host::PointerEventData& data) {
  return std::static_pointer_cast<host::PointerEventData>(data.weak_from_this().lock());
}

UGUIEventListener::EventArgs UGUIEventListener::Args(host::PointerEventData& data) const {
  return {Share(data), gameObject(), std::nullopt, false};
}

void UGUIEventListener::ReportLuaFailure(const char* what) {
  QLog::LogError("UGUIEventListener: Lua handler call failed: {0}", what);
}

void UGUIEventListener::ScaleTo(const host::Vector3& scale) {
  TweenSupervise::Instance().DoScale(transform(), scale, 0.2f);
}

void UGUIEventListener::PassEvent(
    host::PointerEventData& data,
    const std::function<void(const GoPtr& target, host::PointerEventData&)>& fn) {
  // Stops the event from coming round again when the object it is passed to leads back to this
  // listener. The flag is set only after the event system is known, so the return below cannot
  // leave it on.
  if (m_HasPassedEvent) return;
  host::EventSystem* system = host::EventSystem::current();
  if (!system) return;
  m_HasPassedEvent = true;
  m_RaycastResult.clear();
  system->RaycastAll(data, m_RaycastResult);
  // Hits are ordered from the top, so the second is the object below the first. Nothing is passed
  // when the pointer is already reported on that object.
  if (m_RaycastResult.size() >= 2) {
    GoPtr second = m_RaycastResult[1].gameObject;
    if (data.pointerCurrentRaycast.gameObject != second) {
      ChangeObjectResetState(second, data);
      m_LastEventObject = second;
      fn(second, data);
    }
  }
  m_HasPassedEvent = false;
}

// With m_ChangeObjResetState, gives the previous target an exit, an up and an end of drag when the
// events move to another object, so that it does not stay pressed. PassEvent has to call it before
// overwriting m_LastEventObject.
void UGUIEventListener::ChangeObjectResetState(const GoPtr& target, host::PointerEventData& data) {
  if (!m_ChangeObjResetState || !host::Alive(m_LastEventObject) || m_LastEventObject == target)
    return;
  namespace ev = host::ExecuteEvents;
  ev::Execute<host::IPointerExitHandler>(
      m_LastEventObject, [&](host::IPointerExitHandler& h) { h.OnPointerExit(data); });
  ev::Execute<host::IPointerUpHandler>(m_LastEventObject,
                                       [&](host::IPointerUpHandler& h) { h.OnPointerUp(data); });
  ev::Execute<host::IEndDragHandler>(m_LastEventObject,
                                     [&](host::IEndDragHandler& h) { h.OnEndDrag(data); });
}

namespace {

// The toolkit's execution of one event kind on the pass target (its own components only).
template <typename H, void (H::*Fn)(host::PointerEventData&)>
void ExecuteOn(const std::shared_ptr<host::SceneObject>& target, host::PointerEventData& data) {
  host::ExecuteEvents::Execute<H>(target, [&](H& h) { (h.*Fn)(data); });
}

}  // namespace

void UGUIEventListener::OnPointerDown(host::PointerEventData& data) {
  QLog::Log("pressDown");
  PressdEventData = Share(data);
  mIsPressed = true;
  Dispatch(EventHandleType::PointerDown, Args(data));
  if (playDefalutAnim) ScaleTo(originlScale * m_ZoomRatio);
  if (EnableEventPenetration)
    PassEvent(data,
              &ExecuteOn<host::IPointerDownHandler, &host::IPointerDownHandler::OnPointerDown>);
}

void UGUIEventListener::OnPointerUp(host::PointerEventData& data) {
  PressdEventData = Share(data);
  mIsPressed = false;
  Dispatch(EventHandleType::PointerUp, Args(data));
  if (playDefalutAnim) ScaleTo(originlScale);
  if (EnableEventPenetration)
    PassEvent(data, &ExecuteOn<host::IPointerUpHandler, &host::IPointerUpHandler::OnPointerUp>);
}

void UGUIEventListener::OnPointerExit(host::PointerEventData& data) {
  PressdEventData = Share(data);
  // Without m_PressExitRState a press survives leaving the object: press events go on and the
  // shrunk scale stays until OnPointerUp.
  if (m_PressExitRState) mIsPressed = false;
  Dispatch(EventHandleType::Exit, Args(data));
  if (playDefalutAnim && !mIsPressed) ScaleTo(originlScale);
  if (EnableEventPenetration)
    PassEvent(data,
              &ExecuteOn<host::IPointerExitHandler, &host::IPointerExitHandler::OnPointerExit>);
}

std::shared_ptr<IOwningList> UGUIEventListener::ScrollView() const {
  auto list = scrollView.lock();
  // The list may be destroyed while something still holds its memory, so a successful lock alone
  // is not enough.
  return list && list->ListAlive() ? list : nullptr;
}

void UGUIEventListener::OnPointerClick(host::PointerEventData& data) {
  if (auto list = ScrollView(); list && list->Draging()) return;
  const float now = UIClockNow();
  // The first click is always accepted: curClickTime starts at 0, and measuring the first click
  // against it would drop every click of the first ClickInterval seconds after start-up, clicks
  // that no earlier click came close to.
  if (clicked_once_ && now - curClickTime < ClickInterval) {
    Debugger::Log("click  too quick");
    return;
  }
  // Exactly 2 goes out as DoubleClick instead of Click; a count of 3 is a Click again. With a
  // ClickInterval longer than the gap between the two clicks, the second is dropped above and no
  // DoubleClick is sent.
  Dispatch(data.clickCount == 2 ? EventHandleType::DoubleClick : EventHandleType::Click,
           Args(data));
  // Uses the time from before the handlers ran, and a dropped click does not move it. With
  // ClickInterval 1 and a click at 10, one at 10.5 is dropped and one at 11 accepted.
  curClickTime = now;
  clicked_once_ = true;
  if (EnableEventPenetration)
    PassEvent(data,
              &ExecuteOn<host::IPointerClickHandler, &host::IPointerClickHandler::OnPointerClick>);
}

void UGUIEventListener::OnDrag(host::PointerEventData& data) {
  EventArgs args = Args(data);
  args.vector = data.delta;
  Dispatch(EventHandleType::Drag, args);
  if (auto list = ScrollView()) list->OnDrag(data);
  if (EnableEventPenetration)
    PassEvent(data, &ExecuteOn<host::IDragHandler, &host::IDragHandler::OnDrag>);
}

void UGUIEventListener::OnBeginDrag(host::PointerEventData& data) {
  Dispatch(EventHandleType::BeginDrag, Args(data));
  if (auto list = ScrollView()) list->OnBeginDrag(data);
  if (EnableEventPenetration)
    PassEvent(data, &ExecuteOn<host::IBeginDragHandler, &host::IBeginDragHandler::OnBeginDrag>);
}

void UGUIEventListener::OnEndDrag(host::PointerEventData& data) {
  Dispatch(EventHandleType::EndDrag, Args(data));
  if (auto list = ScrollView()) list->OnEndDrag(data);
  if (EnableEventPenetration)
    PassEvent(data, &ExecuteOn<host::IEndDragHandler, &host::IEndDragHandler::OnEndDrag>);
}

void UGUIEventListener::Update() {
  if (!mIsPressed) return;
  const float now = UIClockNow();
  // A press does not reset pressdTime, so the first Press event can come in the first Update after
  // it; later ones keep at least the interval.
  if (now - pressdTime < PressdResponseInterval) return;
  EventArgs args{PressdEventData, gameObject(), std::nullopt, true};
  Dispatch(EventHandleType::Press, args);
  pressdTime = now;
}

void UGUIEventListener::OnDestroy() {
  // Each id is listed once, so each Lua function is released once, and this has to happen before
  // the map is cleared.
  for (uint8_t id : m_RegisterIDs) {
    auto it = m_LuaFuncMapByIDs.find(id);
    if (it != m_LuaFuncMapByIDs.end() && it->second) it->second.Release();
  }
  m_RegisterIDs.clear();
  m_LuaFuncMapByIDs.clear();
  eventTables.clear();
  m_RaycastResult.clear();
  PressdEventData.reset();
}

}  // namespace orv
