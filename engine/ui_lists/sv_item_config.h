#pragma once
// One item template of a list with its geometry, created and filled by the Lua logic and listed
// in SVInfo. UGUIScrollView::Initlize replaces `template` by the row it builds from it. The
// template is held weakly: it lives in the window's hierarchy. Main thread only.

#include <memory>

#include "host/math/vector2.h"
#include "host/scene/scene_object.h"

namespace orv {

enum class SVInfoTemplateTyps : int {
  NomalTemplate = 0,
  TreeHeadTemplate = 1,
  TreeStickyHeadTemplate = 2
};

class SVItemConfig {
 public:
  std::shared_ptr<host::SceneObject> Template() const {
    auto t = template_.lock();
    return host::Alive(t) ? t : nullptr;
  }
  void SetTemplate(const std::shared_ptr<host::SceneObject>& t) { template_ = t; }

  SVInfoTemplateTyps typs = SVInfoTemplateTyps::NomalTemplate;
  float itemPandding = 0;
  float itemXPosOffset = 0;
  float itemYPosOffset = 0;
  host::Vector2 itemXYPandding;
  host::Vector2 childCellSize;
  host::Vector2 itemRootSize;

 private:
  std::weak_ptr<host::SceneObject> template_;
};

// The tree data source keeps one per tree child; it carries nothing.
class SVItemData {};

}  // namespace orv
