// What the scripts see of scene input: the instance getters, the probes and switches, and the
// six Lua callbacks as fields the logic sets directly.
#include "engine/scene/drag_scale_translate_script.h"
#include "engine/scene/input_event_manager.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {

void BindInputEventManager(host::lua::Binder& b) {
  using M = InputEventManager;
  b.Class<M>("InputEventManager")
      .StaticProperty<&M::Instance>("Instance")
      .Static<&M::GetInstance>("GetInstance")
      .Method<&M::Init>("Init")
      .Property<&M::CurrentMousePos>("CurrentMousePos")
      .Property<&M::InputEventScenode>("InputEventScenode")
      .Method<&M::EnableUIEventChangeReset>("EnableUIEventChangeReset")
      .Method<&M::SetEnableEventPenetration>("SetEnableEventPenetration")
      .Method<&M::OpenCameraScaleEffect>("OpenCameraScaleEffect")
      .Method<&M::Destory>("Destory")
      .Method<&M::OnUpdate>("OnUpdate")
      .Method<&M::GetHitTerrianPos>("GetHitTerrianPos")
      .Method<&M::GetNearnestAvailablePos>("GetNearnestAvailablePos")
      .Method<&M::IsCanReach>("IsCanReach")
      .Property<&M::onClick>("onClick")
      .Property<&M::onPress>("onPress")
      .Property<&M::onRelease>("onRelease")
      .Property<&M::onDrag>("onDrag")
      .Property<&M::onDragStart>("onDragStart")
      .Property<&M::onDragEnd>("onDragEnd")
      .Property<&M::m_isCanReach>("m_isCanReach");
}

}  // namespace orv
