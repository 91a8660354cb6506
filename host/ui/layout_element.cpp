#include "host/ui/layout_element.h"

#include "host/scene/scene_object.h"
#include "host/ui/layout_rebuilder.h"
#include "host/ui/rect_transform.h"

namespace orv::host {

std::vector<RequiredComponent> LayoutElement::RequiredComponents() const {
  return {Requires<RectTransform>()};
}

void LayoutElement::SetDirty() {
  if (auto rect = std::dynamic_pointer_cast<RectTransform>(transform()))
    LayoutRebuilder::MarkLayoutForRebuild(rect);
}

}  // namespace orv::host
