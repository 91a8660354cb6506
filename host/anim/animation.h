#pragma once
// The clip animation component and its per-clip states: the states' times, weights and layers
// decide a pose, written into the transforms and components the clips' curves are bound to.
//
//   AddClip(clip, name)  a state for the clip under that name (a name added again is replaced)
//   Play(name, mode)     enables that state at weight 1 and disables (and rewinds) the others of
//                        its layer (StopSameLayer, the default) or of every layer (StopAll); the
//                        state keeps its time, so callers set time or normalizedTime first
//   CrossFade(name, t)   enables that state and moves the weight of every enabled state of its
//                        layer (of all with StopAll) linearly to 1 (that state) or 0 (the
//                        others) over t seconds; a state that reaches 0 is disabled and rewound
//   PlayQueued(name)     CompleteOthers: plays the state from its start once no state of its
//                        layer plays any more (checked after each step); PlayNow: at once.
//                        CrossFadeQueued the same with a cross-fade. The named state itself plays
//                        (it is not copied), so a clip queued after itself restarts.
//   Stop() / Stop(name)  disables and rewinds
//   isPlaying            some state is enabled
//   Sample()             poses the object at the enabled states' times and weights now, and
//                        records the clip, pose position (0-1 within the clip, wrap applied)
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
// sent as a message to the components of the animated object, once every state has advanced. An
// event at time 0 fires in the first step after the state started. After advancing, every
// component with an enabled state of a clip with curves writes its pose (PoseSampler: layers
// from the highest down, weights blended within a layer), each state at its pose time (wrap
// applied; the end of the clip, at its weight, on the step that stops it), before the events are
// sent.
//
// The default clip (`clip`) plays from its start each time the component becomes enabled on an
// active object while playAutomatically is set (the default), and on Play().
//
// Ownership: the component owns its states; states share their clips. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/anim/animation_clip.h"
#include "host/anim/pose_sampler.h"
#include "host/scene/component.h"

namespace orv::host {

enum class PlayMode : int { StopSameLayer = 0, StopAll = 4 };
enum class QueueMode : int { CompleteOthers = 0, PlayNow = 2 };

enum class AnimationCullingType : int {
  AlwaysAnimate = 0,
  BasedOnRenderers = 1,
  BasedOnClipBounds = 2,
  BasedOnUserBounds = 3,
};

class Animation;

namespace internal {

// The part of a state the frame step reads and writes on every frame, kept with every other
// state's in one flat array so that the step runs through contiguous memory; the rest (what a
// fade or an event needs) sits in a parallel array.
struct ClipStateCore {
  const AnimationClip* clip = nullptr;  // kept alive by the state's handle
  float time = 0;
  float speed = 1;
  WrapMode wrap = WrapMode::Default;
  bool enabled = false;
  bool live = false;   // the owner is enabled on an active object
  bool fresh = false;  // enabled since the last step: an event at the start time fires
  bool fading = false;
};

struct ClipStateCold {
  Animation* owner = nullptr;  // the component whose object receives the events
  float weight = 0;
  float fade_target = 0;
  float fade_left = 0;  // seconds
  int layer = 0;
  bool ending = false;  // stopped by its end in this step: it still poses at end_time
  float end_time = 0;
};

}  // namespace internal

// One clip of a component and its playing state. A handle: the values live in the step's flat
// array, in a slot the state owns for its lifetime.
class AnimationState {
 public:
  AnimationState(std::shared_ptr<AnimationClip> clip, std::string name);
  // A copy takes a slot of its own with the same values, owned by no component yet.
  AnimationState(const AnimationState& other);
  AnimationState& operator=(const AnimationState&) = delete;
  ~AnimationState();

  const std::shared_ptr<AnimationClip>& clip() const { return clip_; }
  const std::string& name() const { return name_; }
  float length() const { return clip_ ? clip_->length() : 0.0f; }
  float speed() const { return core().speed; }
  void SetSpeed(float s) { core().speed = s; }
  WrapMode wrapMode() const { return core().wrap; }
  void SetWrapMode(WrapMode w) { core().wrap = w; }
  float time() const { return core().time; }
  void SetTime(float t) { core().time = t; }
  // time / length (0 for a clip of no length).
  float normalizedTime() const;
  void SetNormalizedTime(float n) { core().time = n * length(); }
  float weight() const { return cold().weight; }
  void SetWeight(float w) { cold().weight = w; }
  bool enabled() const { return core().enabled; }
  void SetEnabled(bool e);
  // Higher layers override lower ones in the pose.
  int layer() const { return cold().layer; }
  void SetLayer(int layer) { cold().layer = layer; }

 private:
  friend class Animation;
  internal::ClipStateCore& core() const;
  internal::ClipStateCold& cold() const;
  // Where the pose is within the clip, 0-1, with the wrap mode applied.
  float PosePosition() const;
  std::shared_ptr<AnimationClip> clip_;
  std::string name_;
  uint32_t slot_;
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
  Animation& operator=(const Animation&) = delete;
  ~Animation() override;

  // Null clips and empty names are refused with an error.
  void AddClip(std::shared_ptr<AnimationClip> clip, const std::string& name);
  int GetClipCount() const { return static_cast<int>(states_.size()); }
  std::shared_ptr<AnimationClip> GetClip(std::string_view name) const;
  // The state of that name; null when none.
  std::shared_ptr<AnimationState> state(std::string_view name) const;
  const std::vector<std::shared_ptr<AnimationState>>& states() const { return states_; }

  // The default clip; its state is made (under the clip's name at that moment) when it first
  // plays unless a state already holds it.
  const std::shared_ptr<AnimationClip>& clip() const { return clip_; }
  void SetClip(std::shared_ptr<AnimationClip> clip) { clip_ = std::move(clip); }
  bool playAutomatically() const { return play_automatically_; }
  void SetPlayAutomatically(bool on) { play_automatically_ = on; }

  // Plays the default clip from its start; false without one.
  bool Play();
  // False when there is no such state.
  bool Play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
  bool CrossFade(std::string_view name, float fade_length = 0.3f,
                 PlayMode mode = PlayMode::StopSameLayer);
  // False when there is no such state.
  bool PlayQueued(std::string_view name, QueueMode queue = QueueMode::CompleteOthers,
                  PlayMode mode = PlayMode::StopSameLayer);
  bool CrossFadeQueued(std::string_view name, float fade_length = 0.3f,
                       QueueMode queue = QueueMode::CompleteOthers,
                       PlayMode mode = PlayMode::StopSameLayer);
  void Stop();
  void Stop(std::string_view name);
  bool isPlaying() const;
  bool IsPlaying(std::string_view name) const;

  // The component's wrap mode; setting it sets every state's wrap mode too.
  WrapMode wrapMode() const { return wrap_; }
  void SetWrapMode(WrapMode w);

  AnimationCullingType cullingType() const { return culling_; }
  void SetCullingType(AnimationCullingType c) { culling_ = c; }

  void Sample();
  const std::vector<AnimationSample>& lastSample() const { return last_sample_; }
  // Forgets the cached curve bindings: call after the hierarchy below the object changed.
  void RebindCurves() { sampler_.Reset(); }

  // Advances every enabled state of every live component by speed x dt, then sends the events
  // crossed, in the order crossed. The frame loop calls it with the scaled frame time.
  static void StepAll(float dt);

  // "OnDeserialize": {"clips": ["<clip asset>", ...], "clip": "<clip asset>",
  // "playAutomatically": true, "cullingType": 0}; each clip is added under its own name, "clip"
  // is the default clip.
  bool OnMessage(std::string_view method, const std::string& arg) override;
  bool ConflictsWith(const Component& existing) const override;
  std::shared_ptr<Component> Clone() const override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct AnimationStepAccess;
  struct Queued {
    std::string name;
    QueueMode queue;
    PlayMode mode;
    float fade;  // 0: play
  };
  void SetLive(bool live);
  bool Enqueue(Queued q);
  // Starts the queued states whose layer has gone quiet.
  void RunQueue();
  // Writes the pose of the enabled (and just ended) states.
  void Pose();
  std::vector<std::shared_ptr<AnimationState>> states_;
  PoseSampler sampler_;
  std::vector<Queued> queue_;
  bool pose_pending_ = false;
  std::shared_ptr<AnimationClip> clip_;
  bool play_automatically_ = true;
  AnimationCullingType culling_ = AnimationCullingType::AlwaysAnimate;
  WrapMode wrap_ = WrapMode::Default;
  std::vector<AnimationSample> last_sample_;
  bool live_ = false;
};

}  // namespace orv::host
