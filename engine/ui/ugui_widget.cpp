/*
 * Keeps a weak link to the object's canvas and turns depth changes into its sorting order. Reset
 * fills the link, and Awake calls it first because everything else, from the getters to SetDepth,
 * reaches the canvas through that link. m_Depth is a stored copy of the order, which GetRootDepth
 * falls back on when no canvas answers.
 */
#include "engine/ui/ugui_widget.h"
#include "host/scene/template_reader.h"

#include "engine/log/debugger.h"
#include "host/scene/scene_object.h"
#include "host/ui/canvas.h"
#include "host/ui/graphic_raycaster.h"

namespace orv {

std::vector<host::RequiredComponent> UGUIWidget::RequiredComponents() const {
  return {host::Requires<host::Canvas>(), host::Requires<host::GraphicRaycaster>()};
}

bool UGUIWidget::ConflictsWith(const Component& existing) const {
  return host::IsKind<UGUIWidget>(existing);
}

std::shared_ptr<host::Component> UGUIWidget::Clone() const {
  auto copy = std::make_shared<UGUIWidget>(*this);
  // The copied link would still point at the source's canvas, so a depth set on the clone would
  // move the original; Reset finds the clone's own.
  copy->canvas_.reset();
  return copy;
}

void UGUIWidget::Awake() {
  Reset();
  if (auto canvas = m_Canvas()) {
    canvas->SetOverrideSorting(true);
    canvas->SetSortingLayerName("UI");
    m_Depth = canvas->sortingOrder();
  }
}

void UGUIWidget::Reset() {
  auto go = sceneObject();
  auto canvas = go ? go->GetComponent<host::Canvas>() : nullptr;
  canvas_ = canvas;
  if (canvas) m_Depth = canvas->sortingOrder();
}

int UGUIWidget::GetDepth() const {
  auto canvas = m_Canvas();
  return host::Alive(canvas) ? canvas->sortingOrder() : 0;
}

int UGUIWidget::GetSortingLayerID() const {
  auto canvas = m_Canvas();
  return host::Alive(canvas) ? canvas->sortingLayerID() : 0;
}

std::shared_ptr<UGUIWidget> UGUIWidget::GetRootDepth(
    const std::shared_ptr<host::Transform>& startTrasn) {
  for (auto t = startTrasn; host::Alive(t); t = t->parent()) {
    auto go = t->gameObject();
    if (auto w = go ? go->GetComponent<UGUIWidget>() : nullptr) return w;
  }
  return nullptr;
}

int UGUIWidget::GetRootDepth() {
  auto t = transform();
  auto parent = t ? t->parent() : nullptr;
  // With a parent the search starts above this widget, so its own depth is passed over: a widget
  // at 20 under one at 5 answers 5.
  auto widget =
      parent ? GetRootDepth(parent) : std::static_pointer_cast<UGUIWidget>(shared_from_this());
  if (widget) {
    if (auto canvas = widget->m_Canvas(); host::Alive(canvas)) return canvas->sortingOrder();
  }
  return m_Depth;
}

void UGUIWidget::SetDepth(int depth) {
  // The action runs before this call returns and only after the range and canvas checks pass, so
  // it can use this and the canvas directly.
  SetDepth(depth, [this, depth] {
    m_Depth = depth;
    m_Canvas()->SetSortingOrder(m_Depth);
  });
}

void UGUIWidget::SetDepth(int depth, const std::function<void()>& action) {
  if (depth > mMaxUGUIDepth || depth < mMinUGUIDepth) {
    Debugger::LogWarning("depth set faild max {0}, min {1}, current {2}",
                         {mMaxUGUIDepth, mMinUGUIDepth, depth});
    return;
  }
  if (!host::Alive(m_Canvas())) {
    auto go = sceneObject();
    Debugger::LogError("Canvas is null!! {0}", {go ? go->name() : std::string()});
    return;
  }
  if (action) action();
}

void UGUIWidget::ReadTemplate(host::TemplateReader& data) {
  data.Read("mMaxUGUIDepth", mMaxUGUIDepth);
  data.Read("mMinUGUIDepth", mMinUGUIDepth);
  data.Read("m_Depth", m_Depth);
  data.Read("DyDepth", DyDepth);
}

}  // namespace orv
