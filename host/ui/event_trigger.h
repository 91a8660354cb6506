/*
 * Each handler override only names its kind and passes the data to Run, which looks that kind up
 * in a map and invokes the UIEvent stored there. On is what adds entries, so a kind nobody asked
 * for has none and its events end at the lookup. Pointer events are handed on as BaseEventData&,
 * so one callback type serves all kinds, and a callback that needs pointer fields has to cast back
 * down.
 */
#pragma once
// A component that hands every pointer and selection event it receives to the callbacks
// registered for that event kind (in the order added). The handlers are virtual so that
// subclasses can add their own step. Main thread only.

#include <map>
#include <memory>

#include "host/scene/component.h"
#include "host/ui/event_handlers.h"
#include "host/ui/ui_event.h"

namespace orv::host {

// The values are spelled out and skip 8 and 11, so they cannot serve as a dense array index or a
// range to loop over.
enum class EventTriggerType : int {
  PointerEnter = 0,
  PointerExit = 1,
  PointerDown = 2,
  PointerUp = 3,
  PointerClick = 4,
  Drag = 5,
  Drop = 6,
  Scroll = 7,
  Select = 9,
  Deselect = 10,
  InitializePotentialDrag = 12,
  BeginDrag = 13,
  EndDrag = 14,
};

class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public ISelectHandler,
                     public IDeselectHandler {
 public:
  using Callback = UIEvent<BaseEventData&>;
  // The callbacks of one kind (made on first use).
  Callback& On(EventTriggerType type) { return entries_[type]; }
  // Destroys the UIEvent objects themselves, so a reference kept from On dangles afterwards.
  void Clear() { entries_.clear(); }

  void OnPointerEnter(PointerEventData& d) override { Run(EventTriggerType::PointerEnter, d); }
  void OnPointerExit(PointerEventData& d) override { Run(EventTriggerType::PointerExit, d); }
  void OnPointerDown(PointerEventData& d) override { Run(EventTriggerType::PointerDown, d); }
  void OnPointerUp(PointerEventData& d) override { Run(EventTriggerType::PointerUp, d); }
  void OnPointerClick(PointerEventData& d) override { Run(EventTriggerType::PointerClick, d); }
  void OnInitializePotentialDrag(PointerEventData& d) override {
    Run(EventTriggerType::InitializePotentialDrag, d);
  }
  void OnBeginDrag(PointerEventData& d) override { Run(EventTriggerType::BeginDrag, d); }
  void OnDrag(PointerEventData& d) override { Run(EventTriggerType::Drag, d); }
  void OnEndDrag(PointerEventData& d) override { Run(EventTriggerType::EndDrag, d); }
  void OnDrop(PointerEventData& d) override { Run(EventTriggerType::Drop, d); }
  void OnScroll(PointerEventData& d) override { Run(EventTriggerType::Scroll, d); }
  void OnSelect(BaseEventData& d) override { Run(EventTriggerType::Select, d); }
  void OnDeselect(BaseEventData& d) override { Run(EventTriggerType::Deselect, d); }

  // Copy-constructs exactly an EventTrigger; a subclass must override this too, or its clone loses
  // the subclass part.
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<EventTrigger>(*this);
  }

 private:
  // Uses find rather than [], so dispatching an event never creates an empty entry.
  void Run(EventTriggerType type, BaseEventData& d) {
    auto it = entries_.find(type);
    if (it != entries_.end()) it->second.Invoke(d);
  }
  std::map<EventTriggerType, Callback> entries_;
};

}  // namespace orv::host
