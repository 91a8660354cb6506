// What the scripts see of the page view layout: its page operations.
#include "engine/ui_lists/ugui_scroll_page_view.h"
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "host/lua/binder.h"

namespace orv {
namespace {

using P = UGUIScrollPageView;

// Scripts hold the engine as a shared pointer while the layout takes a raw one; a null engine
// arrives as null and yields no item.
std::shared_ptr<UGUISVItemRoot> OnGetItemByIndex(P& p,
                                                 const std::shared_ptr<UGUIScrollViewFunction>& e,
                                                 int index) {
  return p.OnGetItemByIndex(e.get(), index);
}
// An empty table clears the dots. Click handlers are not attached here but by the next
// OperaterInfo, which binds whatever dots are stored then.
void SetDots(P& p, const host::lua::TableRef& dots) {
  p.SetDots(dots.ArrayObjects<host::SceneObject>());
}

}  // namespace

// SetDots and OnGetItemByIndex are bound through the adapters above.
void BindUGUIScrollPageView(host::lua::Binder& b) {
  b.Class<P>("UGUIScrollPageView")
      .Base<UGUIScrollViewBase>()
      .Method<&P::CutPage>("CutPage")
      .Method<&P::SetPage>("SetPage")
      .Method<&P::GetLastSnapTargetItemIndex>("GetLastSnapTargetItemIndex")
      .Method<&P::checkGenerateNew>("checkGenerateNew")
      .Method<&SetDots>("SetDots")
      .Method<&P::OnDotClicked>("OnDotClicked")
      .Method<&OnGetItemByIndex>("OnGetItemByIndex");
}

}  // namespace orv
