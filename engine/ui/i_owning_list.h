#pragma once
// What a pointer listener asks of the list it sits in (its owning list): whether the list is being
// dragged, so that the listener drops clicks meanwhile, and the list's own drag entry points, to
// which the listener passes every drag on. The list views implement it; the interface framework
// knows no list class. Main thread only.

#include "host/ui/event_data.h"

namespace orv {

class IOwningList {
 public:
  virtual ~IOwningList() = default;
  // False once the list is destroyed: the listener then forwards nothing to it.
  virtual bool ListAlive() const = 0;
  virtual bool Draging() const = 0;
  virtual void OnBeginDrag(host::PointerEventData& data) = 0;
  virtual void OnDrag(host::PointerEventData& data) = 0;
  virtual void OnEndDrag(host::PointerEventData& data) = 0;
};

}  // namespace orv
