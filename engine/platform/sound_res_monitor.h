#pragma once
// SoundResMonitor: the watcher the sound manager puts on a scene object that plays an object
// sound. It knows the object's audio source, the clip and whether it loops, and the clip names it
// holds a count on; when it is destroyed (with its object) it gives those counts back through
// the sound manager, when that still exists.
//
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "host/assets/asset_types.h"
#include "host/audio/audio_source.h"
#include "host/scene/component.h"

namespace orv {

// The clip names a source or a monitor holds a count on, each once.
class SoundClipRefs {
 public:
  // Pushes the name and answers true when it is not held yet; false otherwise.
  bool AddRef(const std::string& clip);
  // Takes every name off, most recent first.
  std::vector<std::string> PopAll();
  bool empty() const { return names_.empty(); }

 private:
  std::vector<std::string> names_;
};

class SoundResMonitor : public host::Component {
 public:
  SoundResMonitor() = default;

  bool isLoop = false;
  std::shared_ptr<host::AudioClip> clip;
  std::shared_ptr<host::AudioSource> source;
  SoundClipRefs RefClips;

  bool AddRef(const std::string& clipName) { return RefClips.AddRef(clipName); }

  void OnDestroy() override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<SoundResMonitor>();
  }
};

}  // namespace orv
