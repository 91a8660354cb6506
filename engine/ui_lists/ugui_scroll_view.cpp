#include "engine/ui_lists/ugui_scroll_view.h"

#include "engine/ui/plugin_static_function.h"
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "host/ui/image.h"
#include "host/ui/mask.h"

namespace orv {

std::shared_ptr<UGUIScrollViewFunction> UGUIScrollView::ScrollViewFunction() const {
  auto f = m_scrollViewFunction.lock();
  return host::Alive(f) ? f : nullptr;
}

void UGUIScrollView::Awake() {
  if (!m_isFirstInit) FristInit();
  if (!ScrollViewFunction()) {
    auto f = GetComponent<UGUIScrollViewFunction>();
    if (!f && sceneObject()) f = gameObject()->AddComponent<UGUIScrollViewFunction>();
    m_scrollViewFunction = f;
  }
}

void UGUIScrollView::FristInit() {
  auto go = gameObject();
  if (!go || m_isFirstInit) return;
  auto viewport = PluginStaticFunction::AddChild(go, "viewport");
  viewport->gameObject()->AddComponent<host::Image>();
  auto content = PluginStaticFunction::AddChild(viewport->gameObject(), "Content");
  auto eff = PluginStaticFunction::AddChild(content->gameObject(), "eff_node");
  SetViewport(viewport);
  SetContent(content);
  eff_node_ = eff;
  auto mask = viewport->gameObject()->AddComponent<host::Mask>();
  if (mask) mask->SetShowMaskGraphic(false);
  viewport->SetAnchors({0, 0}, {1, 1});
  viewport->SetPivot({0, 1});
  viewport->SetAnchoredPosition3D({0, 0, 0});
  viewport->SetSizeDelta({0, 0});
  for (auto* r : {content.get(), eff.get()}) {
    r->SetAnchors({0, 1}, {0, 1});
    r->SetPivot({0, 1});
  }
  m_isFirstInit = true;
}

void UGUIScrollView::OnBeginDrag(host::PointerEventData& data) {
  if (auto f = ScrollViewFunction()) f->OnBeginDrag(data);
  if (notlogoutEvent) host::ScrollRect::OnBeginDrag(data);
}

void UGUIScrollView::OnDrag(host::PointerEventData& data) {
  if (auto f = ScrollViewFunction()) f->OnDrag(data);
  if (notlogoutEvent) host::ScrollRect::OnDrag(data);
}

void UGUIScrollView::OnEndDrag(host::PointerEventData& data) {
  if (auto f = ScrollViewFunction()) f->OnEndDrag(data);
  if (notlogoutEvent) host::ScrollRect::OnEndDrag(data);
}

void UGUIScrollView::OnDestroy() {
  if (m_info) m_info->Clear();
  m_info.reset();
  m_scrollViewFunction.reset();
  eff_node_.reset();
}

}  // namespace orv
