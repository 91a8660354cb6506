#pragma once
// The cell component of the scroller view: a rect cell over the view's items and context. The
// view's Lua callbacks receive it; it shows nothing itself. Main thread only.

#include <memory>

#include "engine/ui_lists/scroller_cell.h"

namespace orv {

class GalleryCell : public ScrollerRectCell<orv::Context> {
 public:
  using ScrollerRectCell<orv::Context>::UpdatePosition;
  void UpdateContent(const std::shared_ptr<ItemData>&) override {}
  void UpdatePosition(float normalizedPosition, float localPosition, int index) override {
    ScrollerRectCell<orv::Context>::UpdatePosition(normalizedPosition, localPosition, index);
  }
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<GalleryCell>(*this);
  }
};

}  // namespace orv
