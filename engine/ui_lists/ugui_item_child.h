#pragma once
// One cell of a list row: its position in the row (from 1), its canvas group and a cache of the
// widgets of every node below it (inactive ones included) by node name and widget kind, also
// per parent name, so that Lua fetches them without searching the scene. Nodes of the same name
// share one record; for each kind the last component found wins. Main thread only.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui/component_type.h"
#include "engine/ui_lists/sv_item_nodes.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"
#include "host/ui/canvas_group.h"

namespace orv {

class UGUIItemChild : public host::Component {
 public:
  using NodeMap = std::unordered_map<std::string, SVItemNodes>;

  UGUIItemChild() = default;
  // A copy caches nothing: Init builds the copy's own cache.
  UGUIItemChild(const UGUIItemChild& other) : host::Component(other), index(other.index) {}

  // Takes or adds the canvas group, then rebuilds the node cache.
  void Init();
  void RefCache();
  static CanGetCompTypes GetCompType(const host::Component* comp);
  static CanGetCompTypes GetCompType(const std::shared_ptr<host::Component>& comp) {
    return GetCompType(comp.get());
  }
  SVItemNodesCompInfo FindNode(const std::string& name, CanGetCompTypes kind) const;
  SVItemNodesCompInfo FindNodeByParent(const std::shared_ptr<host::SceneObject>& parent,
                                       const std::string& name, CanGetCompTypes kind) const;
  void SetAlphaValue(float alpha);
  void RefreshNodes() {}
  std::shared_ptr<host::CanvasGroup> CanvasGroupScript() const { return m_CanvasGroup.lock(); }
  const NodeMap& Cache() const { return m_Cache; }

  // Whether the cell's listener has handlers of the kind.
  bool ClickHasEvent() const;
  bool DoubleClickHasEvent() const;
  bool OnPointerDownHasEvent() const;
  bool OnPointerUpHasEvent() const;

  int index = 0;

  void OnDestroy() override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<UGUIItemChild>(*this);
  }

 private:
  std::weak_ptr<host::CanvasGroup> m_CanvasGroup;
  std::vector<std::shared_ptr<host::Component>> local_comps;
  NodeMap m_Cache;
  std::unordered_map<std::string, NodeMap> m_ParentCache;
};

}  // namespace orv
