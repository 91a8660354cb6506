#pragma once
// The clip animation component and its per-clip states. Data only: no pose is computed; Sample
// records what a pose would be made of.
//
//   AddClip(clip, name)  a state for the clip under that name (a name added again is replaced)
//   Play(name)           enables that state at weight 1 and disables (and rewinds) the others;
//                        the state keeps its time, so callers set time or normalizedTime first
//   CrossFade(name, t)   enables that state and moves every enabled state's weight linearly to
//                        1 (that state) or 0 (the others) over t seconds; a state that reaches 0
//                        is disabled and rewound
//   Stop() / Stop(name)  disables and rewinds
//   isPlaying            some state is enabled
//   Sample()             records the clip, pose position (0-1 within the clip, wrap applied)
//                        and weight of every enabled state
// The frame loop advances every enabled state of every live component by speed x the scaled
// frame time, after the per-frame callbacks, routines and fixed steps and before the late
// callbacks (Host::Frame). At the end of its clip a state with wrap Default (0) or Once (1) is
// disabled and its time goes back to 0; Loop (2) and PingPong (4) keep playing (time keeps
// growing, normalizedTime passes 1); ClampForever (8) holds the last frame and keeps playing, as
// the platform does: such a state never stops by itself and its time stays past 0, so whoever
// plays wrap 0 as clamp forever and waits for the clip to stop (or its time to return to 0)
// waits for ever. Each time a playing state's time crosses an event of its
// clip (in either direction, once per crossing, every cycle of a looping state), the event is
// sent as a message to the components of the animated object, after the component's states have
// advanced. An event at time 0 fires in the first step after the state started.
//
// Ownership: the component owns its states; states share their clips. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/anim/animation_clip.h"
#include "host/scene/component.h"

namespace orv::host {

enum class AnimationCullingType : int {
  AlwaysAnimate = 0,
  BasedOnRenderers = 1,
  BasedOnClipBounds = 2,
  BasedOnUserBounds = 3,
};

class AnimationState {
 public:
  AnimationState(std::shared_ptr<AnimationClip> clip, std::string name);

  const std::shared_ptr<AnimationClip>& clip() const { return clip_; }
  const std::string& name() const { return name_; }
  float length() const { return clip_ ? clip_->length() : 0.0f; }
  float speed() const { return speed_; }
  void SetSpeed(float s) { speed_ = s; }
  WrapMode wrapMode() const { return wrap_; }
  void SetWrapMode(WrapMode w) { wrap_ = w; }
  float time() const { return time_; }
  void SetTime(float t) { time_ = t; }
  // time / length (0 for a clip of no length).
  float normalizedTime() const;
  void SetNormalizedTime(float n) { time_ = n * length(); }
  float weight() const { return weight_; }
  void SetWeight(float w) { weight_ = w; }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);

 private:
  friend class Animation;
  // Where the pose is within the clip, 0-1, with the wrap mode applied.
  float PosePosition() const;
  std::shared_ptr<AnimationClip> clip_;
  std::string name_;
  float speed_ = 1;
  WrapMode wrap_;
  float time_ = 0;
  float weight_ = 0;
  bool enabled_ = false;
  bool fresh_ = false;  // enabled since the last step: an event at the start time fires
  bool fading_ = false;
  float fade_target_ = 0;
  float fade_left_ = 0;  // seconds
};

struct AnimationSample {
  std::shared_ptr<AnimationClip> clip;
  std::string state;
  float normalizedTime = 0;  // the pose position within the clip, 0-1
  float weight = 0;
};

class Animation : public Component {
 public:
  Animation() = default;
  Animation(const Animation& other);
  ~Animation() override;

  // Null clips and empty names are refused with an error.
  void AddClip(std::shared_ptr<AnimationClip> clip, const std::string& name);
  int GetClipCount() const { return static_cast<int>(states_.size()); }
  std::shared_ptr<AnimationClip> GetClip(std::string_view name) const;
  // The state of that name; null when none.
  std::shared_ptr<AnimationState> state(std::string_view name) const;
  const std::vector<std::shared_ptr<AnimationState>>& states() const { return states_; }

  // False when there is no such state.
  bool Play(std::string_view name);
  bool CrossFade(std::string_view name, float fade_length = 0.3f);
  void Stop();
  void Stop(std::string_view name);
  bool isPlaying() const;
  bool IsPlaying(std::string_view name) const;

  AnimationCullingType cullingType() const { return culling_; }
  void SetCullingType(AnimationCullingType c) { culling_ = c; }

  void Sample();
  const std::vector<AnimationSample>& lastSample() const { return last_sample_; }

  // Advances this component's enabled states by dt seconds of clip time (before speed) and
  // sends the events crossed. The frame loop calls StepAll with the scaled frame time.
  void Step(float dt);
  static void StepAll(float dt);

  // "OnDeserialize": {"clips": ["<clip asset>", ...], "cullingType": 0}; each clip is added
  // under its own name.
  bool OnMessage(std::string_view method, const std::string& arg) override;
  bool ConflictsWith(const Component& existing) const override;
  std::shared_ptr<Component> Clone() const override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Unlist();
  std::vector<std::shared_ptr<AnimationState>> states_;
  AnimationCullingType culling_ = AnimationCullingType::AlwaysAnimate;
  std::vector<AnimationSample> last_sample_;
  std::vector<AnimationEvent> crossed_;    // scratch of Step
  size_t slot_ = static_cast<size_t>(-1);  // in the list of live components
};

}  // namespace orv::host
