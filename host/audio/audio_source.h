#pragma once
// The stand-in of the platform's audio source and listener. Nothing is heard: a source plays its
// clip as data on the host clock. Its time advances each frame by Time::deltaTime() times the
// pitch; it plays while that time is below the clip's length, or for ever when it loops (the time
// then wraps). Every play, pause, resume, stop and natural end goes into the AudioJournal.
//
// Play restarts the clip from 0 (also while it plays); without a clip it does nothing. Pause acts
// on a playing source, UnPause on a paused one, Stop on either (time back to 0).
//
// Ownership: an object owns its components; a source shares its clip. Main thread only.

#include <memory>

#include "host/assets/asset_types.h"
#include "host/audio/audio_journal.h"
#include "host/scene/component.h"

namespace orv::host {

// The point of hearing of the scene (data only).
class AudioListener : public Component {
 public:
  AudioListener() = default;
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<AudioListener>(*this);
  }
  bool ConflictsWith(const Component& existing) const override {
    return dynamic_cast<const AudioListener*>(&existing) != nullptr;
  }
};

class AudioSource : public Component {
 public:
  AudioSource() = default;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  // A new clip stops the source first, as the platform does.
  void SetClip(std::shared_ptr<AudioClip> clip);
  float volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to 0..1
  float pitch() const { return pitch_; }
  void SetPitch(float pitch);  // clamped to -3..3
  bool loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }

  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  // Seconds into the clip.
  float time() const { return time_; }

  void Play();
  void Pause();
  void UnPause();
  void Stop();

  void Update() override;
  void OnDisable() override;
  std::shared_ptr<Component> Clone() const override;
  // The source's own state (its clip is counted by the clip).
  int64_t GetRuntimeMemorySize() const override;

 private:
  enum class State { Stopped, Playing, Paused };
  void Journal(AudioEvent event) const;

  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  State state_ = State::Stopped;
  float time_ = 0;
};

}  // namespace orv::host
