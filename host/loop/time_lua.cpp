/*
 * Binds the static accessors of Time as properties of a Lua class table, so scripts read
 * Time.deltaTime as a plain field; only fixedDeltaTime and timeScale also get a setter that takes
 * assignments.
 */
#include "host/loop/time.h"
#include "host/lua/binder.h"

namespace orv::host {

void BindTime(lua::Binder& b) {
  b.Class<Time>("Time")
      .StaticProperty<&Time::frameCount>("frameCount")
      .StaticProperty<&Time::time>("time")
      .StaticProperty<&Time::deltaTime>("deltaTime")
      .StaticProperty<&Time::unscaledTime>("unscaledTime")
      .StaticProperty<&Time::unscaledDeltaTime>("unscaledDeltaTime")
      .StaticProperty<&Time::fixedDeltaTime, &Time::SetFixedDeltaTime>("fixedDeltaTime")
      .StaticProperty<&Time::fixedTime>("fixedTime")
      .StaticProperty<&Time::timeScale, &Time::SetTimeScale>("timeScale")
      .StaticProperty<&Time::realtimeSinceStartup>("realtimeSinceStartup");
}

}  // namespace orv::host
