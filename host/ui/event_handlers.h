#pragma once
// The handler interfaces of the event system and the execution of one event on one object: every
// enabled component of the object that implements the handler gets it, in component order (no
// bubbling); the hierarchy form runs it on the first object from the given one up that has such a
// handler. Main thread only.

#include <memory>

#include "host/scene/scene_object.h"
#include "host/ui/event_data.h"

namespace orv::host {

class IEventSystemHandler {
 public:
  virtual ~IEventSystemHandler() = default;
};
class IPointerEnterHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerExit(PointerEventData& data) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnEndDrag(PointerEventData& data) = 0;
};
class IDropHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDrop(PointerEventData& data) = 0;
};
class IScrollHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnScroll(PointerEventData& data) = 0;
};
class ISelectHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnSelect(BaseEventData& data) = 0;
};
class IDeselectHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDeselect(BaseEventData& data) = 0;
};

namespace ExecuteEvents {

// Whether the object has an enabled component implementing H.
template <typename H>
bool CanHandle(const SceneObject* o) {
  if (!o || o->destroyed() || !o->activeInHierarchy()) return false;
  for (const auto& c : o->components())
    if (!c->destroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
  return false;
}

// Runs `fn` on every enabled H of the object; true when there was one.
template <typename H, typename F>
bool Execute(const std::shared_ptr<SceneObject>& o, F&& fn) {
  if (!CanHandle<H>(o.get())) return false;
  const auto components = o->components();  // a handler may add or remove components
  bool any = false;
  for (const auto& c : components) {
    if (c->destroyed() || !c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<H*>(c.get())) {
      fn(*h);
      any = true;
    }
  }
  return any;
}

// The first object from `o` up that handles H; null when none.
template <typename H>
std::shared_ptr<SceneObject> GetEventHandler(const std::shared_ptr<SceneObject>& o) {
  std::shared_ptr<SceneObject> cur = o;
  while (cur) {
    if (CanHandle<H>(cur.get())) return cur;
    auto parent = cur->transform()->parent();
    cur = parent ? parent->gameObject() : nullptr;
  }
  return nullptr;
}

// Runs the event on the first handler up the hierarchy; the object that got it, or null.
template <typename H, typename F>
std::shared_ptr<SceneObject> ExecuteHierarchy(const std::shared_ptr<SceneObject>& o, F&& fn) {
  auto target = GetEventHandler<H>(o);
  if (target) Execute<H>(target, fn);
  return target;
}

}  // namespace ExecuteEvents

}  // namespace orv::host
