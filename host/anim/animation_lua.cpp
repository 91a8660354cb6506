// What the scripts see of the clip animation: the component's playing calls and the culling-type
// and wrap-mode enumerations.
#include "host/anim/animation.h"
#include "host/lua/binder.h"
#include "host/lua/host_bindings.h"

namespace orv::host {
namespace {

// These wrappers each give one plain signature with the component first, so that the binder can
// take their addresses as template arguments.
bool Play(Animation& a, const std::string& name) { return a.Play(name); }
bool CrossFade(Animation& a, const std::string& name, float fade) {
  return a.CrossFade(name, fade);
}
void Stop(Animation& a) { a.Stop(); }
bool IsPlayingClip(Animation& a, const std::string& name) { return a.IsPlaying(name); }

}  // namespace

void BindAnimation(lua::Binder& b) {
  // The method IsPlaying asks about one named clip, while the property isPlaying takes no name and
  // has no setter here.
  b.Class<Animation>("Animation")
      .Base<Component>()
      .Method<&Play>("Play")
      .Method<&CrossFade>("CrossFade")
      .Method<&Stop>("Stop")
      .Method<&IsPlayingClip>("IsPlaying")
      .Method<&Animation::GetClipCount>("GetClipCount")
      .Property<&Animation::isPlaying>("isPlaying")
      .Property<&Animation::cullingType, &Animation::SetCullingType>("cullingType");
  b.Enum("AnimationCullingType", {{"AlwaysAnimate", 0},
                                  {"BasedOnRenderers", 1},
                                  {"BasedOnClipBounds", 2},
                                  {"BasedOnUserBounds", 3}});
  // The numbers are written out by hand, so a change to the C++ enumerations must be repeated
  // here. They are not consecutive: 3 names no wrap mode.
  b.Enum("WrapMode",
         {{"Default", 0}, {"Once", 1}, {"Loop", 2}, {"PingPong", 4}, {"ClampForever", 8}});
}

}  // namespace orv::host
