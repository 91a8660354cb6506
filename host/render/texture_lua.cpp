// Lua view of the host's textures: size and format of the textures the loaders hand to scripts.

#include "host/lua/binder.h"
#include "host/render/texture.h"

namespace orv::host {

void BindTexture2D(lua::Binder& b) {
  b.Class<Texture2D>("Texture2D")
      .Base<Object>()
      .Property<&Texture2D::width>("width")
      .Property<&Texture2D::height>("height")
      .Property<&Texture2D::isReadable>("isReadable");
}

}  // namespace orv::host
