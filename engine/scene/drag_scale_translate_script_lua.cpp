// What the scripts see of the touch camera control: every setter and action, the fields the
// logic reads and writes directly, and `Target` / `SmoothTime`.
#include "engine/scene/drag_scale_translate_script.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {

// Each entry ties a Lua name to a member given as a template argument. Renaming a member therefore
// fails to compile here, while changing a string still compiles and breaks only the scripts that
// use the old name. Spellings such as SetDefaultFiledOfView and DragingPointerEventData are what
// scripts look up, so they must stay as they are.
void BindDragScaleTranslateScript(host::lua::Binder& b) {
  using D = DragScaleTranslateScript;
  // Properties bound to a field bypass the setters. Assigning m_Camera does not record the default
  // field of view as SetCamera does, and assigning m_SmoothMoveTargetPos skips the clamping done
  // in Move and Pan. Target has a getter only, so scripts change the target through
  // SetTargetTransform or m_Target. SmoothTime, SetSmoothTime and m_SmoothTime all reach the same
  // value. isStart is also written by the input manager around each drag, so a value set by a
  // script lasts only until the next drag event or until Compute ends the drag.
  b.Class<D>("DragScaleTranslateScript")
      .Base<host::Component>()
      .Method<&D::InitDefault>("InitDefault")
      .Method<&D::SetCamera>("SetCamera")
      .Method<&D::SetDefaultFiledOfView>("SetDefaultFiledOfView")
      .Method<&D::ResetDefault>("ResetDefault")
      .Method<&D::SetDistanceFieldOfView>("SetDistanceFieldOfView")
      .Method<&D::SetScaleFactor>("SetScaleFactor")
      .Method<&D::SetRotateFactor>("SetRotateFactor")
      .Method<&D::SetMaxAndMin>("SetMaxAndMin")
      .Method<&D::SetSmoothFactor>("SetSmoothFactor")
      .Method<&D::SetSmoothTime>("SetSmoothTime")
      .Method<&D::SetSmoothMaxDistance>("SetSmoothMaxDistance")
      .Method<&D::SetSmoothMinDistance>("SetSmoothMinDistance")
      .Method<&D::SetSmoothBackOffset>("SetSmoothBackOffset")
      .Method<&D::SetMinimumMoveThreshold>("SetMinimumMoveThreshold")
      .Method<&D::SetSmoothMinimumMoveOffset>("SetSmoothMinimumMoveOffset")
      .Method<&D::SetPosUpdateCallBack>("SetPosUpdateCallBack")
      .Method<&D::SetIsUI>("SetIsUI")
      .Method<&D::OnRestrictedArea>("OnRestrictedArea")
      .Method<&D::OnEnableScrollWheel>("OnEnableScrollWheel")
      .Method<&D::OnEnableRotate>("OnEnableRotate")
      .Method<&D::OnEnableScale>("OnEnableScale")
      .Method<&D::OnEnableSmoothTranslate>("OnEnableSmoothTranslate")
      .Method<&D::SetLockAxis>("SetLockAxis")
      .Method<&D::SetTargetTransform>("SetTargetTransform")
      .Method<&D::SetRotateTargetTransform>("SetRotateTargetTransform")
      .Method<&D::SetTargetOrigin>("SetTargetOrigin")
      .Method<&D::Move>("Move")
      .Method<&D::SmtMove>("SmtMove")
      .Method<&D::TestRotate>("TestRotate")
      .Property<&D::Target>("Target")
      .Property<&D::SmoothTime, &D::SetSmoothTime>("SmoothTime")
      .Property<&D::DragingPointerEventData>("DragingPointerEventData")
      .Property<&D::m_Camera>("m_Camera")
      .Property<&D::m_RotateTransform>("m_RotateTransform")
      .Property<&D::m_Target>("m_Target")
      .Property<&D::m_SmoothTime>("m_SmoothTime")
      .Property<&D::m_SmoothMoveOffset>("m_SmoothMoveOffset")
      .Property<&D::m_SmoothMinimumMoveOffset>("m_SmoothMinimumMoveOffset")
      .Property<&D::m_SmoothMoveTargetPos>("m_SmoothMoveTargetPos")
      .Property<&D::m_SmoothMoveMaxDistance>("m_SmoothMoveMaxDistance")
      .Property<&D::m_SmoothMoveMinDistance>("m_SmoothMoveMinDistance")
      .Property<&D::m_SmoothBackDistance>("m_SmoothBackDistance")
      .Property<&D::m_SpringBackOffset>("m_SpringBackOffset")
      .Property<&D::m_Velocity>("m_Velocity")
      .Property<&D::isStart>("isStart");
}

}  // namespace orv
