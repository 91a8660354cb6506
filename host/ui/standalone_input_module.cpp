/*
 * Turns touch or mouse samples into pointer events on scene objects. For each sample Prepare
 * refreshes the stored pointer data and its raycast, then ProcessPress, ProcessMove and
 * ProcessDrag send the events. The press step comes first because it picks the drag target that
 * the drag step uses. The pointers_ map carries press, hover and click state from one Process call
 * to the next, keyed by finger id, or -1 for the mouse.
 */
#include "host/ui/standalone_input_module.h"

#include <algorithm>

#include "host/loop/time.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"
#include "host/ui/event_handlers.h"
#include "host/ui/event_system.h"

namespace orv::host {

namespace {

using ObjectPtr = std::shared_ptr<SceneObject>;

ObjectPtr ParentOf(const ObjectPtr& o) {
  auto p = o ? o->transform()->parent() : nullptr;
  return p ? p->gameObject() : nullptr;
}

// Finds the nearest object that is, or is above, both a and b; this can be a or b itself. Null
// when either is null or they share no ancestor.
ObjectPtr CommonRoot(const ObjectPtr& a, const ObjectPtr& b) {
  for (ObjectPtr x = a; x; x = ParentOf(x))
    for (ObjectPtr y = b; y; y = ParentOf(y))
      if (x == y) return x;
  return nullptr;
}

// Compares squares to avoid a root: a move of (6, 8) with threshold 10 gives 100 >= 100 and
// passes. With use off, any distance passes.
bool PastThreshold(const Vector2& press, const Vector2& now, float threshold, bool use) {
  return !use || (press - now).sqrMagnitude() >= threshold * threshold;
}

}  // namespace

IPointerInput& StandaloneInputModule::input() {
  if (!input_) input_ = IPointerInput::Default();
  return *input_;
}

bool StandaloneInputModule::ConflictsWith(const Component& existing) const {
  return IsKind<StandaloneInputModule>(existing);
}

PointerEventData* StandaloneInputModule::GetPointerData(int pointer_id) {
  auto it = pointers_.find(pointer_id);
  return it == pointers_.end() ? nullptr : it->second.get();
}

void StandaloneInputModule::OnDisable() { ClearPointers(); }

void StandaloneInputModule::ClearPointers() {
  // Pending pointers leave what they entered and drop their press.
  for (auto& entry : pointers_) {
    auto& data = entry.second;  // a named reference: lambdas below capture it
    if (data->pointerPress())
      ExecuteEvents::Execute<IPointerUpHandler>(
          data->pointerPress(), [&](IPointerUpHandler& h) { h.OnPointerUp(*data); });
    if (data->pointerDrag && data->dragging)
      ExecuteEvents::Execute<IEndDragHandler>(data->pointerDrag,
                                              [&](IEndDragHandler& h) { h.OnEndDrag(*data); });
    // A null target sends the exit to everything still hovered. A pointer dropped this way gets no
    // click and no drop event.
    ExitAndEnter(*data, nullptr);
  }
  // Cleared last, since the handlers above receive the data the map owns.
  pointers_.clear();
}

PointerEventData& StandaloneInputModule::Prepare(EventSystem& system, const Sample& s,
                                                 bool* created) {
  // Indexing inserts an empty slot for an unknown id, so a null slot marks a pointer seen for the
  // first time.
  auto& slot = pointers_[s.id];
  *created = slot == nullptr;
  if (*created) {
    slot = std::make_shared<PointerEventData>(&system);
    slot->pointerId = s.id;
    slot->position = s.position;
  }
  PointerEventData& data = *slot;
  data.Reset();
  // Must run before the position is overwritten: from (100, 50) to (104, 53) gives (4, 3). A new
  // pointer or a press gets zero, so a finger landing far from its last lift does not count as a
  // move.
  data.delta = (*created || s.pressed) ? Vector2::zero() : s.position - data.position;
  data.position = s.position;
  data.button = InputButton::Left;
  system.RaycastAll(data, cache_);
  // Reset first so that a raycast without hits leaves no target from the previous call. The first
  // hit with an object wins.
  data.pointerCurrentRaycast = RaycastResult();
  for (const auto& h : cache_)
    if (h.gameObject) {
      data.pointerCurrentRaycast = h;
      break;
    }
  cache_.clear();
  return data;
}

void StandaloneInputModule::Process(EventSystem& system) {
  IPointerInput& in = input();
  const auto touches = in.touches();
  // While there are touches the mouse is not read at all.
  if (!touches.empty()) {
    for (const Touch& t : touches) {
      Sample s{t.fingerId, t.position, t.phase == TouchPhase::Began,
               t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled, false};
      bool created = false;
      PointerEventData& data = Prepare(system, s, &created);
      // A finger first seen after its Began phase still counts as a press, because its data was
      // just created.
      ProcessPress(data, s.pressed || created, s.released, false);
      // A lifted touch keeps its data: the next press of that finger counts its clicks.
      if (!s.released) {
        ProcessMove(data);
        ProcessDrag(data);
      }
    }
    return;
  }
  if (!in.mousePresent()) return;
  Sample s{-1, in.mousePosition(), in.GetMouseButtonDown(0), in.GetMouseButtonUp(0), true};
  bool created = false;
  PointerEventData& data = Prepare(system, s, &created);
  ProcessPress(data, s.pressed, s.released, true);
  ProcessMove(data);
  // After a release this does nothing, as ProcessPress has already cleared pointerDrag.
  ProcessDrag(data);
  const Vector2 scroll = in.mouseScrollDelta();
  if (scroll.sqrMagnitude() > 0) {
    data.scrollDelta = scroll;
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(data.pointerCurrentRaycast.gameObject,
                                                    [&](IScrollHandler& h) { h.OnScroll(data); });
  }
}

void StandaloneInputModule::ProcessPress(PointerEventData& data, bool pressed, bool released,
                                         bool hover) {
  const ObjectPtr current = data.pointerCurrentRaycast.gameObject;
  EventSystem* system = data.eventSystem();
  // Press and release are tested separately, so a tap that begins and ends within one sample still
  // gets its down, up and click.
  if (pressed) {
    data.eligibleForClick = true;
    data.delta = Vector2::zero();
    data.dragging = false;
    // Restored for each press before OnInitializePotentialDrag runs, where a handler such as
    // Slider's may turn it off.
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    // A press elsewhere than on the selection drops it.
    if (system && ExecuteEvents::GetEventHandler<ISelectHandler>(current) !=
                      system->currentSelectedGameObject())
      system->SetSelectedGameObject(nullptr, &data);
    // The enter is sent before the down, so a Selectable already knows the pointer is inside and
    // can show Pressed at once.
    if (data.pointerEnter != current) ExitAndEnter(data, current);

    ObjectPtr press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        current, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // An object that handles clicks but not presses still becomes the press target; otherwise the
    // release would find nothing to click.
    if (!press) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
    const float now = Time::unscaledTime();
    // Quick presses on one object count 1, 2, 3; another object or a pause of kClickInterval
    // restarts at 1. The old clickTime has to be read before it is replaced below.
    if (press && press == data.lastPress() && now - data.clickTime < kClickInterval)
      ++data.clickCount;
    else
      data.clickCount = 1;
    data.SetPointerPress(press);
    data.rawPointerPress = current;
    data.clickTime = now;
    data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(current);
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(
        data.pointerDrag,
        [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
  }
  if (released) {
    const ObjectPtr press = data.pointerPress();
    ExecuteEvents::Execute<IPointerUpHandler>(press,
                                              [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    const ObjectPtr click_target = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
    // A click needs the release over the object that took the press. If that object is also the
    // drag target it stays eligible, so a drag released over it ends in a click and not a drop.
    if (press && press == click_target && data.eligibleForClick) {
      ExecuteEvents::Execute<IPointerClickHandler>(
          press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    } else if (data.pointerDrag && data.dragging) {
      ExecuteEvents::ExecuteHierarchy<IDropHandler>(current,
                                                    [&](IDropHandler& h) { h.OnDrop(data); });
    }
    data.eligibleForClick = false;
    data.SetPointerPress(nullptr);
    data.rawPointerPress = nullptr;
    // Comes after the drop, so the drop handler runs while dragging is still true.
    if (data.pointerDrag && data.dragging)
      ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag,
                                              [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    data.dragging = false;
    data.pointerDrag = nullptr;
    if (hover) {
      if (data.pointerEnter != current) ExitAndEnter(data, current);
    } else {
      // A lifted finger hovers over nothing, whereas the mouse goes on hovering after its button
      // is up.
      ExitAndEnter(data, nullptr);
    }
  }
}

void StandaloneInputModule::ProcessMove(PointerEventData& data) {
  ExitAndEnter(data, data.pointerCurrentRaycast.gameObject);
}

void StandaloneInputModule::ProcessDrag(PointerEventData& data) {
  if (!data.IsPointerMoving() || !data.pointerDrag) return;
  EventSystem* system = data.eventSystem();
  const float threshold = system ? static_cast<float>(system->pixelDragThreshold()) : 0;
  if (!data.dragging &&
      PastThreshold(data.pressPosition, data.position, threshold, data.useDragThreshold)) {
    ExecuteEvents::Execute<IBeginDragHandler>(data.pointerDrag,
                                              [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
    // Set after OnBeginDrag, so that handler still reads dragging as false. The first OnDrag
    // follows in the same call.
    data.dragging = true;
  }
  if (!data.dragging) return;
  // A drag handled by another object takes over the press. A button inside a scroll area gets its
  // pointer up here, and no click on release.
  if (data.pointerPress() && data.pointerPress() != data.pointerDrag) {
    ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress(),
                                              [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    data.eligibleForClick = false;
    data.SetPointerPress(nullptr);
    data.rawPointerPress = nullptr;
  }
  ExecuteEvents::Execute<IDragHandler>(data.pointerDrag, [&](IDragHandler& h) { h.OnDrag(data); });
}

// Moves the hover to target and sends exits and enters only to the objects that differ. A null
// target leaves everything.
void StandaloneInputModule::ExitAndEnter(PointerEventData& data, const ObjectPtr& target) {
  if (!target || !data.pointerEnter) {
    // Iterates over a copy so that a handler that changes the hovered list cannot break the loop.
    const auto hovered = data.hovered;
    for (const auto& h : hovered)
      ExecuteEvents::Execute<IPointerExitHandler>(
          h, [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
    data.hovered.clear();
    if (!target) {
      data.pointerEnter = nullptr;
      return;
    }
  }
  if (data.pointerEnter == target) return;
  // Shared ancestors keep their hover: going from one label to another in the same panel exits the
  // first and enters the second, and the panel hears nothing. With no previous object the root is
  // null, so the enters run up to the top of the tree.
  const ObjectPtr root = CommonRoot(data.pointerEnter, target);
  for (ObjectPtr t = data.pointerEnter; t && t != root; t = ParentOf(t)) {
    ExecuteEvents::Execute<IPointerExitHandler>(
        t, [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
    std::erase(data.hovered, t);
  }
  data.pointerEnter = target;
  for (ObjectPtr t = target; t && t != root; t = ParentOf(t)) {
    ExecuteEvents::Execute<IPointerEnterHandler>(
        t, [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
    data.hovered.push_back(t);
  }
}

}  // namespace orv::host
