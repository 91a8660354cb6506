#pragma once
// The list engine's hook for animating cells as they first appear: while its state is on, each
// cell reported through ScrollCellCallback() goes to the Lua animation function. Layouts call
// the callback; Lua may replace it. One per list engine; main thread only.

#include <functional>
#include <memory>

#include "host/lua/ref.h"
#include "host/scene/scene_object.h"

namespace orv {

class ScrollAnimationControl {
 public:
  using CellCallback = std::function<void(const std::shared_ptr<host::SceneObject>&, int)>;

  ScrollAnimationControl();
  ScrollAnimationControl(const ScrollAnimationControl&) = delete;
  ScrollAnimationControl& operator=(const ScrollAnimationControl&) = delete;

  void SetConfigLuaFunction(const host::lua::FunctionRef& fn) { m_LuaAnimConfigLuaFunction = fn; }
  void SetScrollCellCallback(CellCallback cb) { m_ScrollCellCallback = std::move(cb); }
  const CellCallback& ScrollCellCallback() const { return m_ScrollCellCallback; }
  void SetAnimationState(bool on) { m_AnimationState = on; }
  bool AnimationState() const { return m_AnimationState; }
  void AnimationScrollCellCallback(const std::shared_ptr<host::SceneObject>& cell, int index);

 private:
  host::lua::FunctionRef m_LuaAnimConfigLuaFunction;
  bool m_AnimationState = false;
  CellCallback m_ScrollCellCallback;
};

}  // namespace orv
