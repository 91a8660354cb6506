#include "engine/platform/sound_res_monitor.h"

#include <algorithm>

#include "engine/platform/sound_manager.h"

namespace orv {

bool SoundClipRefs::AddRef(const std::string& clip) {
  if (std::find(names_.begin(), names_.end(), clip) != names_.end()) return false;
  names_.push_back(clip);
  return true;
}

std::vector<std::string> SoundClipRefs::PopAll() {
  std::vector<std::string> out(names_.rbegin(), names_.rend());
  names_.clear();
  return out;
}

// Without a sound manager there are no counts to give back.
void SoundResMonitor::OnDestroy() {
  if (auto manager = SoundManager::Existing()) manager->Stop(*this);
}

}  // namespace orv
