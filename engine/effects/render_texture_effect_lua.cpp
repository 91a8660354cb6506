// What the scripts see of the capture component: Create, AddImage, orthographicSize, grey and
// Center.
#include "engine/effects/render_texture_effect.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {

void BindRenderTextureEffect(host::lua::Binder& b) {
  using R = RenderTextureEffect;
  b.Class<R>("RenderTextureEffect")
      .Base<host::Component>()
      .Static<&R::Create>("Create")
      .Method<&R::AddImage>("AddImage")
      .Property<&R::orthographicSize, &R::SetOrthographicSize>("orthographicSize")
      .Property<&R::grey, &R::SetGrey>("grey")
      .Property<&R::Center>("Center");
}

}  // namespace orv
