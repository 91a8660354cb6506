// What the scripts see of the character shadow: the one shadow's creation, its switch, target
// and arguments, the two fields Lua keeps there, and the layer masks of its camera and projector.
#include "engine/models/character_shadow.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {

void BindCharacterShadow(host::lua::Binder& b) {
  using S = CharacterShadow;
  b.Class<S>("CharacterShadow")
      .Base<host::Component>()
      .Static<&S::CreateProjectShadow>("CreateProjectShadow")
      .Method<&S::SetActive>("SetActive")
      .Method<&S::SetTarget>("SetTarget")
      .Method<&S::SetArg>("SetArg")
      .Property<&S::m_targetOffset>("m_targetOffset")
      .Property<&S::m_targetForward>("m_targetForward")
      .Property<&S::GetShadowCullingMask, &S::SetShadowCullingMask>("ShadowCullingMask")
      .Property<&S::GetProjectIgnoreLayer, &S::SetProjectIgnoreLayer>("ProjectIgnoreLayer");
}

}  // namespace orv
