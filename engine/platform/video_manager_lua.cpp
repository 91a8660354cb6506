// What the scripts see of the video manager: every operation and the field videoname.
#include "engine/platform/video_manager.h"
#include "host/lua/binder.h"
#include "host/scene/scene_object.h"

namespace orv {

void BindVideoManager(host::lua::Binder& b) {
  using V = VideoManager;
  b.Class<V>("VideoManager")
      .Base<host::Component>()
      .Static<&V::GetInstance>("GetInstance")
      .Method<&V::InitVideo>("InitVideo")
      .Method<&V::CreateVideoPlayer>("CreateVideoPlayer")
      .Method<&V::ChangeVideo>("ChangeVideo")
      .Method<&V::LoadVideo>("LoadVideo")
      .Method<&V::LoadAfterLoadComplete>("LoadAfterLoadComplete")
      .Method<&V::PlayVideo>("PlayVideo")
      .Method<&V::PauseVideo>("PauseVideo")
      .Method<&V::Stop>("Stop")
      .Method<&V::UnLoadVideo>("UnLoadVideo")
      .Property<&V::videoname>("videoname");
}

}  // namespace orv
