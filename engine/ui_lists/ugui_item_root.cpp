/*
 * Makes the direct children of the row's object its cells and removes them together with the row.
 * Init can be repeated: it empties the list and collects afresh, reusing a UGUIItemChild that a
 * child already has.
 */
#include "engine/ui_lists/ugui_item_root.h"

#include "engine/ui/plugin_static_function.h"

namespace orv {

void UGUIItemRoot::Init() {
  itemList.clear();
  auto go = gameObject();
  if (!go) return;
  int position = 0;
  for (const auto& t : PluginStaticFunction::GetChilds(go->transform())) {
    auto child = PluginStaticFunction::GetOrAdd<UGUIItemChild>(t->gameObject());
    if (!child) continue;
    // Only children that yield a cell are counted, so itemList[0] has index 1 and no number is
    // left out.
    child->index = ++position;
    child->Init();
    itemList.push_back(child);
  }
  item_go_ = go;
  m_CanvasGroup = PluginStaticFunction::AddCanvasGroup(go);
}

void UGUIItemRoot::SetAlphaValue(float alpha) {
  if (auto g = m_CanvasGroup.lock()) g->SetAlpha(alpha);
}

void UGUIItemRoot::OnDestroy() {
  for (const auto& cell : itemList) {
    if (!host::Alive(cell)) continue;
    // Fetched first, because the cell component is destroyed before its object.
    auto go = cell->gameObject();
    host::Object::DestroyImmediate(cell);
    if (host::Alive(go)) host::Object::DestroyImmediate(go);
  }
  itemList.clear();
}

// A copy refers to no cells: they belong to the original row; Init collects the copy's own.
std::shared_ptr<host::Component> UGUIItemRoot::Clone() const {
  auto copy = std::make_shared<UGUIItemRoot>(*this);
  copy->itemList.clear();
  copy->item_go_.reset();
  copy->m_CanvasGroup.reset();
  return copy;
}

}  // namespace orv
