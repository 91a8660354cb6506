#include "host/loop/host.h"
#include "host/lua/binder.h"

namespace orv::host {

// The host loop seen from Lua as the application: quit requests and the pause state.
void BindApplication(lua::Binder& b) {
  b.Class<Host>("Application")
      .Static<&Host::Quit>("Quit")
      .StaticProperty<&Host::quitRequested>("quitRequested")
      .StaticProperty<&Host::applicationPaused>("isPaused");
}

}  // namespace orv::host
