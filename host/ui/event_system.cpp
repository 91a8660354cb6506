/*
 * Keeps two process-wide lists of raw pointers, ray casters and event systems, which the
 * components join in OnEnable and leave in OnDisable. The last system in its list is the current
 * one, and only that one runs its input module at its update. A ray cast collects the hits of the
 * enabled casters into one list and sorts it with RaycastComparer. The default pointer input,
 * which holds no state of its own, is defined here as well.
 */
#include "host/ui/event_system.h"

#include <algorithm>

#include "host/input/input.h"
#include "host/input/input_injector.h"
#include "host/render/sorting_layer.h"
#include "host/scene/scene_object.h"
#include "host/ui/event_handlers.h"
#include "host/ui/pointer_input.h"
#include "host/ui/standalone_input_module.h"

namespace orv::host {

namespace {

std::vector<BaseRaycaster*>& Casters() {
  static std::vector<BaseRaycaster*> casters;
  return casters;
}

std::vector<EventSystem*>& Systems() {
  static std::vector<EventSystem*> systems;
  return systems;
}

// Reads the host's input state anew at each call. The mouse position loses its z, and scrolling is
// vertical only, from the wheel axis.
class StateInput : public IPointerInput {
 public:
  std::vector<Touch> touches() const override { return Input::touches(); }
  bool mousePresent() const override { return InputInjector::mousePresent(); }
  Vector2 mousePosition() const override {
    const Vector3 p = Input::mousePosition();
    return Vector2(p.x, p.y);
  }
  bool GetMouseButtonDown(int b) const override { return Input::GetMouseButtonDown(b); }
  bool GetMouseButtonUp(int b) const override { return Input::GetMouseButtonUp(b); }
  Vector2 mouseScrollDelta() const override {
    return Vector2(0, Input::GetAxis("Mouse ScrollWheel"));
  }
};

}  // namespace

std::shared_ptr<IPointerInput> IPointerInput::Default() {
  static auto input = std::make_shared<StateInput>();
  return input;
}

std::shared_ptr<SceneObject> BaseEventData::selectedObject() const {
  return event_system_ ? event_system_->currentSelectedGameObject() : nullptr;
}

Camera* PointerEventData::enterEventCamera() const {
  return pointerCurrentRaycast.module ? pointerCurrentRaycast.module->eventCamera() : nullptr;
}
Camera* PointerEventData::pressEventCamera() const {
  return pointerPressRaycast.module ? pointerPressRaycast.module->eventCamera() : nullptr;
}

void BaseRaycaster::OnEnable() {
  auto& c = Casters();
  // Keeps a repeated enable from listing the caster twice, which would double its hits.
  if (std::find(c.begin(), c.end(), this) == c.end()) c.push_back(this);
}
void BaseRaycaster::OnDisable() { std::erase(Casters(), this); }
const std::vector<BaseRaycaster*>& BaseRaycaster::active() { return Casters(); }

EventSystem* EventSystem::current() {
  auto& s = Systems();
  return s.empty() ? nullptr : s.back();
}

void EventSystem::OnEnable() {
  // Removing first moves a system that is already listed to the end. With A and then B enabled, B
  // is current; disabling B makes A current again.
  std::erase(Systems(), this);
  Systems().push_back(this);
}
void EventSystem::OnDisable() { std::erase(Systems(), this); }
bool EventSystem::ConflictsWith(const Component& existing) const {
  return IsKind<EventSystem>(existing);
}

void EventSystem::SetSelectedGameObject(const std::shared_ptr<SceneObject>& o,
                                        BaseEventData* data) {
  // While a change runs, a call from a select or deselect handler does nothing, so handlers cannot
  // nest changes.
  if (selecting_ || o == selected_) return;
  selecting_ = true;
  // The fallback data lives on the stack without a shared owner, so a handler must not keep its
  // address after the call.
  BaseEventData own(this);
  BaseEventData& d = data ? *data : own;
  // Runs before the assignment: a deselect handler still sees the old object as selected, a select
  // handler the new one.
  ExecuteEvents::Execute<IDeselectHandler>(selected_,
                                           [&](IDeselectHandler& h) { h.OnDeselect(d); });
  selected_ = o;
  ExecuteEvents::Execute<ISelectHandler>(selected_, [&](ISelectHandler& h) { h.OnSelect(d); });
  selecting_ = false;
}

// Layers compare by the value looked up from their id, not by the id. Each later key counts only
// when those before it are equal: order 5 with depth 1 comes before order 3 with depth 9. Last,
// the nearer hit wins.
bool EventSystem::RaycastComparer(const RaycastResult& a, const RaycastResult& b) {
  if (a.sortingLayer != b.sortingLayer)
    return SortingLayer::GetLayerValueFromID(a.sortingLayer) >
           SortingLayer::GetLayerValueFromID(b.sortingLayer);
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
  if (a.depth != b.depth) return a.depth > b.depth;
  return a.distance < b.distance;
}

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& out) const {
  out.clear();
  const auto casters = Casters();  // a caster may be disabled by a callback
  for (BaseRaycaster* c : casters)
    if (c->isActiveAndEnabled()) c->Raycast(data, out);
  // Stable, so hits equal in every key keep the order in which the casters reported them.
  std::stable_sort(out.begin(), out.end(), RaycastComparer);
}

void EventSystem::Update() {
  // With several systems enabled, this keeps the same input from being processed more than once a
  // frame.
  if (current() != this) return;
  if (auto module = GetComponent<StandaloneInputModule>(); module && module->isActiveAndEnabled())
    module->Process(*this);
}

}  // namespace orv::host
