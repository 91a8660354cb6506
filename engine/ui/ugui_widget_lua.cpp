// What the scripts see of the widget depth components.
#include "engine/ui/ugui_widget.h"
#include "engine/ui/ui_depth.h"
#include "host/lua/binder.h"
#include "host/scene/transform.h"

namespace orv {

namespace {
// Wrappers with the widget as first parameter give each overload an address of its own, so the
// entries below need no casts. The SetDepth form that takes a C++ action is not registered.
void SetWidgetDepth(UGUIWidget& w, int depth) { w.SetDepth(depth); }
int RootDepth(UGUIWidget& w) { return w.GetRootDepth(); }
// The search starts at t and ignores the widget it is called on. It answers a widget, while the
// form without arguments answers a number.
std::shared_ptr<UGUIWidget> RootWidget(UGUIWidget&, const std::shared_ptr<host::Transform>& t) {
  return UGUIWidget::GetRootDepth(t);
}
}  // namespace

void BindUGUIWidget(host::lua::Binder& b) {
  using W = UGUIWidget;
  // Assigning m_Depth from a script changes only the stored number; SetDepth also moves the
  // canvas.
  b.Class<W>("UGUIWidget")
      .Base<host::Component>()
      .Property<&W::mMaxUGUIDepth>("mMaxUGUIDepth")
      .Property<&W::mMinUGUIDepth>("mMinUGUIDepth")
      .Property<&W::m_Depth>("m_Depth")
      .Property<&W::DyDepth>("DyDepth")
      .Method<&W::Reset>("Reset")
      .Method<&W::GetDepth>("GetDepth")
      .Method<&W::GetSortingLayerID>("GetSortingLayerID")
      .Method<&RootDepth>("GetRootDepth")
      .Method<&RootWidget>("GetRootDepth")
      .Method<&SetWidgetDepth>("SetDepth");
}

void BindUIDepth(host::lua::Binder& b) {
  b.Class<UIDepth>("UIDepth")
      .Base<host::Component>()
      .Property<&UIDepth::Depth>("Depth")
      .Property<&UIDepth::IsUI>("IsUI")
      .Method<&UIDepth::SetDepth>("SetDepth")
      .Method<&UIDepth::GeneralUpdateDepth>("GeneralUpdateDepth")
      .Method<&UIDepth::SetIsUI>("SetIsUI");
}

}  // namespace orv
