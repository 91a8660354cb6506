#pragma once
// The stand-in of the platform's video player: it plays its clip as data on the host clock
// (Time::deltaTime() per frame), drawing nothing into its target texture. It plays while its time
// is below the clip's length, or for ever when looping (the time wraps). Every play, pause, stop
// and natural end goes into the VideoJournal with the player's object, the clip, the looping flag
// and the target texture's size at that moment.
//
// Play starts a stopped player from 0 and resumes a paused one; without a clip it does nothing.
//
// Ownership: an object owns its components; a player shares its clip and target. Main thread
// only.

#include <memory>
#include <string>
#include <vector>

#include "host/render/render_texture.h"
#include "host/scene/component.h"
#include "host/video/video_clip.h"

namespace orv::host {

class VideoPlayer;

enum class VideoEvent : int { Play, Pause, Stop, End };
const char* VideoEventName(VideoEvent event);

struct VideoJournalEntry {
  VideoEvent event = VideoEvent::Play;
  int frame = 0;
  float time = 0;      // Time::time() when it happened
  std::string player;  // the player's object name
  std::string clip;
  bool loop = false;
  bool targeted = false;  // a target texture was set
  int target_width = 0;
  int target_height = 0;
};

// Host::Reset empties it.
class VideoJournal {
 public:
  static const std::vector<VideoJournalEntry>& entries();
  static void Record(VideoJournalEntry entry);  // stamps frame and time
  // The live players that play now.
  static std::vector<std::shared_ptr<VideoPlayer>> NowPlaying();
  static void Track(const std::shared_ptr<VideoPlayer>& player);
  static void Reset();
};

class VideoPlayer : public Component {
 public:
  VideoPlayer() = default;

  const std::shared_ptr<VideoClip>& clip() const { return clip_; }
  // A new clip stops the player first.
  void SetClip(std::shared_ptr<VideoClip> clip);
  bool isLooping() const { return looping_; }
  void SetLooping(bool looping) { looping_ = looping; }
  const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> target) { target_ = std::move(target); }

  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  float time() const { return time_; }

  void Play();
  void Pause();
  void Stop();

  void Update() override;
  void OnDisable() override;
  std::shared_ptr<Component> Clone() const override;

 private:
  enum class State { Stopped, Playing, Paused };
  void Journal(VideoEvent event) const;

  std::shared_ptr<VideoClip> clip_;
  std::shared_ptr<RenderTexture> target_;
  bool looping_ = false;
  State state_ = State::Stopped;
  float time_ = 0;
};

}  // namespace orv::host
