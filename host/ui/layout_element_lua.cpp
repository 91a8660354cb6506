// What the scripts see of layout elements and the layout pass.
#include <memory>

#include "host/lua/binder.h"
#include "host/ui/layout_element.h"
#include "host/ui/layout_rebuilder.h"
#include "host/ui/layout_utility.h"
#include "host/ui/rect_transform.h"

namespace orv::host {
namespace {

// Gives scripts one free function per size kind: axis 0 reads the width, any other value the
// height.
float MinSize(const RectTransform& r, int axis) { return LayoutUtility::GetMinSize(r, axis); }
float PreferredSize(const RectTransform& r, int axis) {
  return LayoutUtility::GetPreferredSize(r, axis);
}
float FlexibleSize(const RectTransform& r, int axis) {
  return LayoutUtility::GetFlexibleSize(r, axis);
}

}  // namespace

// Registers the three script classes. Each property setter goes through LayoutElement::Set, so a
// script's write marks the rect only when the value differs: writing 50 to a minWidth that is
// already 50 queues nothing.
void BindLayoutElement(lua::Binder& b) {
  b.Class<LayoutElement>("LayoutElement")
      .Base<Component>()
      .Property<&LayoutElement::ignoreLayout, &LayoutElement::SetIgnoreLayout>("ignoreLayout")
      .Property<&LayoutElement::minWidth, &LayoutElement::SetMinWidth>("minWidth")
      .Property<&LayoutElement::minHeight, &LayoutElement::SetMinHeight>("minHeight")
      .Property<&LayoutElement::preferredWidth, &LayoutElement::SetPreferredWidth>("preferredWidth")
      .Property<&LayoutElement::preferredHeight, &LayoutElement::SetPreferredHeight>(
          "preferredHeight")
      .Property<&LayoutElement::flexibleWidth, &LayoutElement::SetFlexibleWidth>("flexibleWidth")
      .Property<&LayoutElement::flexibleHeight, &LayoutElement::SetFlexibleHeight>("flexibleHeight")
      .Property<&LayoutElement::layoutPriority, &LayoutElement::SetLayoutPriority>(
          "layoutPriority");
  // Scripts reach sizes by axis only; the separate width and height getters and GetLayoutProperty
  // are not bound.
  b.Class<LayoutUtility>("LayoutUtility")
      .Static<&MinSize>("GetMinSize")
      .Static<&PreferredSize>("GetPreferredSize")
      .Static<&FlexibleSize>("GetFlexibleSize");
  // The first call queues work for the next canvas update, the second finishes before it returns.
  // Rebuild is not bound, as its caller has to supply a Pass.
  b.Class<LayoutRebuilder>("LayoutRebuilder")
      .Static<&LayoutRebuilder::MarkLayoutForRebuild>("MarkLayoutForRebuild")
      .Static<&LayoutRebuilder::ForceRebuildLayoutImmediate>("ForceRebuildLayoutImmediate");
}

}  // namespace orv::host
