/*
 * Moves a player between stopped, playing and paused on the frame clock and logs the changes in
 * one process-wide journal. Play, Pause, Stop and the natural end in Update set the state first
 * and then call Journal, which copies the names and sizes of that moment. Play also registers the
 * player by weak reference, which is how NowPlaying finds it. Calls that would change nothing
 * return early, so they add no entry.
 */
#include "host/video/video_player.h"

#include <algorithm>
#include <cmath>

#include "host/log/host_log.h"
#include "host/loop/time.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

struct JournalState {
  std::vector<VideoJournalEntry> entries;
  std::vector<std::weak_ptr<VideoPlayer>> players;
};

// Built on first use and never deleted, so it stays usable during static destruction at exit.
JournalState& State() {
  static auto* state = new JournalState();
  return *state;
}

}  // namespace

const char* VideoEventName(VideoEvent event) {
  switch (event) {
    case VideoEvent::Play:
      return "play";
    case VideoEvent::Pause:
      return "pause";
    case VideoEvent::Stop:
      return "stop";
    case VideoEvent::End:
      return "end";
  }
  return "?";
}

const std::vector<VideoJournalEntry>& VideoJournal::entries() { return State().entries; }

void VideoJournal::Record(VideoJournalEntry entry) {
  entry.frame = Time::frameCount();
  entry.time = Time::time();
  State().entries.push_back(std::move(entry));
}

std::vector<std::shared_ptr<VideoPlayer>> VideoJournal::NowPlaying() {
  std::vector<std::shared_ptr<VideoPlayer>> out;
  for (const auto& w : State().players)
    if (auto p = w.lock(); p && !p->destroyed() && p->isPlaying()) out.push_back(std::move(p));
  return out;
}

void VideoJournal::Track(const std::shared_ptr<VideoPlayer>& player) {
  auto& players = State().players;
  // Dropping dead players here keeps the list from growing; the search below keeps a resumed
  // player from being listed twice.
  std::erase_if(players, [](const std::weak_ptr<VideoPlayer>& w) { return w.expired(); });
  for (const auto& w : players)
    if (w.lock() == player) return;
  players.push_back(player);
}

void VideoJournal::Reset() {
  State().entries.clear();
  State().players.clear();
}

void VideoPlayer::SetClip(std::shared_ptr<VideoClip> clip) {
  if (clip == clip_) return;
  // Stopping before the swap makes the stop entry name the old clip.
  if (state_ != State::Stopped) Stop();
  clip_ = std::move(clip);
}

void VideoPlayer::Journal(VideoEvent event) const {
  const SceneObject* owner = sceneObject();
  VideoJournal::Record({.event = event,
                        .player = owner ? owner->name() : std::string(),
                        .clip = clip_ ? clip_->name() : std::string(),
                        .loop = looping_,
                        .targeted = target_ != nullptr,
                        .target_width = target_ ? target_->width() : 0,
                        .target_height = target_ ? target_->height() : 0});
}

void VideoPlayer::Play() {
  if (!clip_) {
    HostLog::LogWarning("VideoPlayer.Play: no clip on " + name());
    return;
  }
  if (state_ == State::Playing) return;
  if (state_ == State::Stopped) time_ = 0;
  state_ = State::Playing;
  // Needs a player owned by a shared_ptr.
  VideoJournal::Track(std::static_pointer_cast<VideoPlayer>(shared_from_this()));
  Journal(VideoEvent::Play);
}

void VideoPlayer::Pause() {
  if (state_ != State::Playing) return;
  state_ = State::Paused;
  Journal(VideoEvent::Pause);
}

void VideoPlayer::Stop() {
  if (state_ == State::Stopped) return;
  state_ = State::Stopped;
  time_ = 0;
  Journal(VideoEvent::Stop);
}

void VideoPlayer::Update() {
  if (state_ != State::Playing || !clip_) return;
  const float length = clip_->length();
  time_ += Time::deltaTime();
  if (looping_) {
    // The overshoot is kept: length 2.0 and time 2.25 give 0.25. A zero length is skipped because
    // fmod would return NaN.
    if (length > 0) time_ = std::fmod(time_, length);
    return;
  }
  if (time_ >= length) {
    // Set directly rather than through Stop, so a natural end logs only "end".
    state_ = State::Stopped;
    time_ = 0;
    Journal(VideoEvent::End);
  }
}

void VideoPlayer::OnDisable() { Stop(); }

std::shared_ptr<Component> VideoPlayer::Clone() const {
  auto copy = std::make_shared<VideoPlayer>(*this);
  // The copy keeps clip, target and looping but starts stopped, since it has not been through Play
  // and is not tracked.
  copy->state_ = State::Stopped;
  copy->time_ = 0;
  return copy;
}

}  // namespace orv::host
