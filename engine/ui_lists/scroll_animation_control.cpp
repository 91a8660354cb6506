#include "engine/ui_lists/scroll_animation_control.h"

#include "host/lua/stack.h"

namespace orv {

// The callback refers to the control itself; the control is never copied or moved.
ScrollAnimationControl::ScrollAnimationControl()
    : m_ScrollCellCallback([this](const std::shared_ptr<host::SceneObject>& cell, int index) {
        AnimationScrollCellCallback(cell, index);
      }) {}

void ScrollAnimationControl::AnimationScrollCellCallback(
    const std::shared_ptr<host::SceneObject>& cell, int index) {
  if (!m_AnimationState || !m_LuaAnimConfigLuaFunction) return;
  m_LuaAnimConfigLuaFunction.Call(cell, index);
}

}  // namespace orv
