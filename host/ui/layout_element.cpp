/*
 * Queues a layout rebuild for the element's rect, and declares the rect transform that this needs.
 */
#include "host/ui/layout_element.h"

#include "host/scene/scene_object.h"
#include "host/ui/layout_rebuilder.h"
#include "host/ui/rect_transform.h"

namespace orv::host {

std::vector<RequiredComponent> LayoutElement::RequiredComponents() const {
  return {Requires<RectTransform>()};
}

void LayoutElement::SetDirty() {
  auto t = transform();
  // The new pointer shares ownership of the transform while pointing at its rect; without a rect
  // transform nothing is marked.
  if (RectTransform* rect = RectTransform::Of(t.get()))
    LayoutRebuilder::MarkLayoutForRebuild(std::shared_ptr<RectTransform>(std::move(t), rect));
}

}  // namespace orv::host
