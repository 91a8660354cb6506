#pragma once
// The configuration record of one scroller view, filled by the Lua logic and handed to
// UGUITool.CreateScrollViewExtend: the axis, the cell spacing and interval, the counts, paddings,
// loop and snap settings, the viewport size, the parent and the cell template, and the Lua
// callbacks. GetNewScrollerInfo is one record shared by every caller, made on first use. The
// parent and the template are held weakly (the hierarchy owns them). Main thread only.

#include <memory>

#include "engine/ui_lists/scroller.h"
#include "host/lua/ref.h"
#include "host/math/vector2.h"
#include "host/scene/scene_object.h"

namespace orv {

class ScrollerInfo {
 public:
  orv::ScrollDirection MoveDirection = orv::ScrollDirection::Vertical;
  float Spacing = 0;
  float CellInterval = 0.2f;
  float ScrollerOffset = 0;
  int TotalMaxCount = 0;
  int ResueCellMarginCount = 0;
  int PaddingTop = 0;
  int PaddingBottom = 0;
  bool Loop = false;
  float SnapVelocityThreshold = 0.5f;
  float SnapDuration = 0.3f;
  int Easing = ScrollerEasing::kLinear;
  host::Vector2 ViewSize;
  host::lua::FunctionRef CellShowLuaFunction;
  host::lua::FunctionRef CellHideLuaFunction;
  host::lua::FunctionRef OnSelectionChanged;
  host::lua::FunctionRef CellStyleUpdateOverCallBack;
  host::lua::FunctionRef CellMoveBeforeCallBackLua;

  static const std::shared_ptr<ScrollerInfo>& GetNewScrollerInfo();

  std::shared_ptr<host::SceneObject> Parent() const { return Live(parent_); }
  void SetParent(const std::shared_ptr<host::SceneObject>& p) { parent_ = p; }
  std::shared_ptr<host::SceneObject> TemplateGo() const { return Live(template_); }
  void SetTemplateGo(const std::shared_ptr<host::SceneObject>& t) { template_ = t; }

 private:
  static std::shared_ptr<host::SceneObject> Live(const std::weak_ptr<host::SceneObject>& w) {
    auto p = w.lock();
    return host::Alive(p) ? p : nullptr;
  }

  std::weak_ptr<host::SceneObject> parent_;
  std::weak_ptr<host::SceneObject> template_;
};

}  // namespace orv
