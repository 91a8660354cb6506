// What the scripts see of the sound manager: its getter, the music, interface and object sound
// operations, the sound types, and the monitor class that Stop takes.
#include "engine/platform/sound_manager.h"
#include "host/lua/binder.h"
#include "host/scene/scene_object.h"

namespace orv {
namespace {

// The overload Lua calls as Stop(monitor).
void StopMonitor(SoundManager& manager, const std::shared_ptr<SoundResMonitor>& monitor) {
  if (monitor) manager.Stop(*monitor);
}

}  // namespace

void BindSoundManager(host::lua::Binder& b) {
  using S = SoundManager;
  b.Enum("SoundType", {{"SOUND_DEFAULT", 0}, {"SOUND_BG", 1}, {"SOUND_OBJECT", 2}});
  b.Class<SoundResMonitor>("SoundResMonitor").Base<host::Component>();
  b.Class<S>("SoundManager")
      .Base<host::Component>()
      .Static<&S::GetInstance>("GetInstance")
      .Method<&S::PlayBGMusic>("PlayBGMusic")
      .Method<&S::PauseBGMusic>("PauseBGMusic")
      .Method<&S::StopBGMusic>("StopBGMusic")
      .Method<&S::ResumeBGMusic>("ResumeBGMusic")
      .Method<&S::SwitchMusic>("SwitchMusic")
      .Method<&S::SetBGMusicVolume>("SetBGMusicVolume")
      .Method<&S::SetSoundVolume>("SetSoundVolume")
      .Method<&S::PlayUISound>("PlayUISound")
      .Method<&S::PauseUISound>("PauseUISound")
      .Method<&S::StopUISound>("StopUISound")
      .Method<&S::StopBgSound>("StopBgSound")
      .Method<&S::StopAllSound>("StopAllSound")
      .Method<&S::PauseAllSound>("PauseAllSound")
      .Method<&S::ResumeAllSound>("ResumeAllSound")
      .Method<&S::PauseSound>("PauseSound")
      .Method<&S::ResumeSound>("ResumeSound")
      .Method<&S::SwitchSound>("SwitchSound")
      .Method<&S::PlayObjectSound>("PlayObjectSound")
      .Method<&S::StopObjectSound>("StopObjectSound")
      .Method<&S::PauseObjectSound>("PauseObjectSound")
      .Method<&S::ResumeObjectSound>("ResumeObjectSound")
      .Method<&StopMonitor>("Stop");
}

}  // namespace orv
