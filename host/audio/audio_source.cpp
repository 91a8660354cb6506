/*
 * Moves a play position along a clip on the host clock and journals the changes of play state.
 * Play, Pause, UnPause and Stop switch between three states, and a call that does not fit the
 * current state leaves no entry. Update advances only a playing source and ends it once the
 * position leaves the clip.
 */
#include "host/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "host/log/host_log.h"
#include "host/loop/time.h"
#include "host/scene/scene_object.h"

namespace orv::host {

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  if (clip == clip_) return;
  // Stops before the swap, so the Stop entry still names the old clip.
  if (state_ != State::Stopped) Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }
void AudioSource::SetPitch(float pitch) { pitch_ = std::clamp(pitch, -3.0f, 3.0f); }

void AudioSource::Journal(AudioEvent event) const {
  const SceneObject* owner = sceneObject();
  AudioJournal::Record({.event = event,
                        .source = owner ? owner->name() : std::string(),
                        .clip = clip_ ? clip_->name() : std::string(),
                        .volume = volume_,
                        .pitch = pitch_,
                        .loop = loop_});
}

void AudioSource::Play() {
  if (!clip_) {
    HostLog::LogWarning("AudioSource.Play: no clip on " + name());
    return;
  }
  state_ = State::Playing;
  time_ = 0;
  // shared_from_this needs the source to be owned by a shared_ptr already.
  AudioJournal::Track(std::static_pointer_cast<AudioSource>(shared_from_this()));
  Journal(AudioEvent::Play);
}

void AudioSource::Pause() {
  if (state_ != State::Playing) return;
  state_ = State::Paused;
  Journal(AudioEvent::Pause);
}

void AudioSource::UnPause() {
  if (state_ != State::Paused) return;
  state_ = State::Playing;
  Journal(AudioEvent::Resume);
}

void AudioSource::Stop() {
  if (state_ == State::Stopped) return;
  state_ = State::Stopped;
  time_ = 0;
  Journal(AudioEvent::Stop);
}

void AudioSource::Update() {
  if (state_ != State::Playing || !clip_) return;
  const float length = clip_->length();
  time_ += Time::deltaTime() * pitch_;
  if (loop_) {
    // With a 2 s clip, 2.1 wraps to 0.1; a zero length is left out because fmod by 0 gives NaN.
    if (length > 0) time_ = std::fmod(std::max(time_, 0.0f), length);
    return;
  }
  if (time_ >= length || time_ < 0) {
    state_ = State::Stopped;
    time_ = 0;
    Journal(AudioEvent::End);
  }
}

void AudioSource::OnDisable() { Stop(); }

std::shared_ptr<Component> AudioSource::Clone() const {
  auto copy = std::make_shared<AudioSource>(*this);
  // Resets the fields directly rather than through Stop, which would journal a stop that the copy
  // never made.
  copy->state_ = State::Stopped;
  copy->time_ = 0;
  return copy;
}

int64_t AudioSource::GetRuntimeMemorySize() const {
  return Object::GetRuntimeMemorySize() + static_cast<int64_t>(sizeof(AudioSource));
}

}  // namespace orv::host
