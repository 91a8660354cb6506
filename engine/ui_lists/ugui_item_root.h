#pragma once
// A list row: its cells (the direct children, each with a UGUIItemChild), its index and its
// canvas group. When the row is destroyed its cells go with it at once. Main thread only.

#include <memory>
#include <vector>

#include "engine/ui_lists/ugui_item_child.h"
#include "host/scene/component.h"
#include "host/ui/canvas_group.h"

namespace orv {

class UGUIItemRoot : public host::Component {
 public:
  UGUIItemRoot() = default;
  UGUIItemRoot(const UGUIItemRoot& other) = default;

  // Collects the cells in child order (index from 1), then the own object and canvas group.
  void Init();
  void SetItemData(int idx) { index = idx; }
  void SetItemData(int tree_index, bool expanded) {
    index = tree_index;
    mIsExpand = expanded;
  }
  void SetItemData(int tree_index, int child_index) {
    index = tree_index;
    childIndex = child_index;
  }
  void RefreshNodes() {}
  void SetAlphaValue(float alpha);
  std::shared_ptr<host::CanvasGroup> CanvasGroupScript() const { return m_CanvasGroup.lock(); }

  std::shared_ptr<host::SceneObject> ItemGo() const { return item_go_.lock(); }
  void SetItemGo(const std::shared_ptr<host::SceneObject>& go) { item_go_ = go; }
  void SetCanvasGroupScript(const std::shared_ptr<host::CanvasGroup>& g) { m_CanvasGroup = g; }
  std::vector<std::shared_ptr<UGUIItemChild>> itemList;
  int index = 0;
  int childIndex = 0;
  bool mIsExpand = false;

  void OnDestroy() override;
  std::shared_ptr<host::Component> Clone() const override;

 private:
  std::weak_ptr<host::CanvasGroup> m_CanvasGroup;
  std::weak_ptr<host::SceneObject> item_go_;
};

}  // namespace orv
