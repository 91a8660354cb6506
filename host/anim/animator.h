#pragma once
// The state-machine animator: a playback speed and layers of named states with their lengths and
// clips, each layer at one current state and a normalised time within it, and at most one
// cross-fade towards a next state. Nothing transitions by itself: Play and CrossFade calls move
// the layers, and the host clock advances each layer's normalised time (and the next state's,
// during a cross-fade) by speed x the scaled frame time / the state's length, then poses the
// object: the current state's clip of every layer, at the normalised time x the clip's length
// (looping for a clip of wrap Loop or PingPong, else held at its end), through the same sampling
// as the clip animation (PoseSampler; layer 0 lowest, each at its layer weight). During a
// cross-fade the layer's weight is shared: the next state takes elapsed / fade time of it, the
// current state the rest; when the fade time is over the next state becomes the current one, at
// its own normalised time.
//
//   Play(hash, layer, t)   makes the state of that hash the current one of `layer` (-1: of
//                          every layer that has it; hash 0: the layer's default, first state)
//                          at normalised time t (-infinity: from the start unless it already is
//                          the current state), ending a cross-fade under way. An unknown state
//                          or layer is logged and changes nothing; the call is recorded either
//                          way.
//   CrossFadeInFixedTime(hash, seconds, layer, t)   fades from the current state to that state
//                          over `seconds`; the next state starts at normalised time t
//                          (-infinity: 0). A fade to the state already current (none under way)
//                          or already faded to, from the start, goes on unchanged; a fade asked
//                          for during another makes that fade's next state the current one (at
//                          its time) and fades from it; no fade time (0 or less) plays at once.
//   CrossFade(hash, d, layer, t)   the same with the fade time d x the current state's length.
//   GetCurrentAnimatorStateInfo(layer)   the current state's hash, length and normalised time;
//                          nothing without a controller (no layers), for a layer out of range
//                          or one without states. GetNextAnimatorStateInfo the same of the state
//                          faded to, nothing outside a fade; IsInTransition(layer) whether a
//                          fade is under way.
//
// Clip events: each step, the events a playing state's clip crosses (the current state's and,
// during a fade, the next state's; from the clip time before the step to the time after it, once
// per crossing, every cycle of a looping clip; an event at the start time fires in the first
// step after the state started) are sent as messages to the animator's object, in the order
// crossed, after the pose is written. A state starts when a layer begins at its default state,
// and on a Play or cross-fade that sets its time.
//
// Ownership: an object owns its components. Main thread only.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/anim/animation_clip.h"
#include "host/anim/pose_sampler.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"

namespace orv::host {

struct AnimatorState {
  std::string name;
  float length = 0;  // seconds
  std::shared_ptr<AnimationClip> motion;  // none: the state poses nothing
};

struct AnimatorLayer {
  std::vector<AnimatorState> states;  // the first is the default
  float weight = 1;
};

struct AnimatorStateInfo {
  int shortNameHash = 0;
  float length = 0;
  float normalizedTime = 0;
};

// One Play call as it was made.
struct AnimatorPlayCall {
  int stateNameHash = 0;
  int layer = -1;
  float normalizedTime = 0;
};

class Animator : public Component {
 public:
  static constexpr float kFromStart = -std::numeric_limits<float>::infinity();

  // A stable hash of a state name (0 is never a name's hash).
  static int StringToHash(std::string_view name);

  float speed() const { return speed_; }
  // Values that are not finite are refused (logged, kept).
  void SetSpeed(float speed);

  bool hasController() const { return !layers_.empty(); }
  int layerCount() const { return static_cast<int>(layers_.size()); }
  // Replaces the layers; each starts at its default state, normalised time 0.
  void SetLayers(std::vector<AnimatorLayer> layers);
  const std::vector<AnimatorLayer>& layers() const { return layers_; }

  void Play(int stateNameHash, int layer = -1, float normalizedTime = kFromStart);
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = kFromStart) {
    Play(StringToHash(stateName), layer, normalizedTime);
  }
  const std::vector<AnimatorPlayCall>& playCalls() const { return plays_; }

  void CrossFadeInFixedTime(int stateNameHash, float fadeSeconds, int layer = -1,
                            float normalizedTime = kFromStart);
  void CrossFadeInFixedTime(std::string_view stateName, float fadeSeconds, int layer = -1,
                            float normalizedTime = kFromStart) {
    CrossFadeInFixedTime(StringToHash(stateName), fadeSeconds, layer, normalizedTime);
  }
  void CrossFade(int stateNameHash, float normalizedFade, int layer = -1,
                 float normalizedTime = kFromStart);
  void CrossFade(std::string_view stateName, float normalizedFade, int layer = -1,
                 float normalizedTime = kFromStart) {
    CrossFade(StringToHash(stateName), normalizedFade, layer, normalizedTime);
  }

  std::optional<AnimatorStateInfo> GetCurrentAnimatorStateInfo(int layer) const;
  std::optional<AnimatorStateInfo> GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;

  // The host clock's step.
  void Update() override;

  // "OnDeserialize": {"speed": 1, "layers": [{"weight": 1, "states": [{"name": "idle",
  // "length": 1.5, "clip": "<clip asset>"}]}]}; states without a name, or with a length that is
  // negative or not finite, are left out; a state with a clip and no length takes the clip's.
  bool OnMessage(std::string_view method, const std::string& arg) override;
  bool ConflictsWith(const Component& existing) const override {
    return IsKind<Animator>(existing);
  }
  // The copy keeps speed and layers at their current states; its record of Play calls is empty
  // and it binds its clips' curves to its own objects.
  std::shared_ptr<Component> Clone() const override;

 private:
  struct LayerState {
    int current = 0;  // index into the layer's states
    float normalizedTime = 0;
    bool fresh = true;  // started since it last moved: an event at its start time fires
    int next = -1;      // the state faded to; -1: no fade
    float nextTime = 0;
    bool nextFresh = false;
    float fadeSeconds = 0;
    float fadeElapsed = 0;
  };
  int FindState(size_t layer, int hash) const;
  bool PlayOnLayer(size_t layer, int hash, float normalizedTime);
  // `fade` in seconds, or (normalisedFade) in lengths of the layer's current state.
  bool FadeOnLayer(size_t layer, int hash, float fade, bool normalizedFade, float normalizedTime);
  void CrossFadeOn(int hash, float fade, bool normalizedFade, int layer, float normalizedTime,
                   const char* what);
  // Advances one state by `dt`, collecting the events its clip crosses.
  void Advance(const AnimatorState& state, float dt, float* normalizedTime, bool* fresh);
  void Pose();

  float speed_ = 1;
  std::vector<AnimatorLayer> layers_;
  std::vector<LayerState> current_;  // one per layer
  std::vector<AnimatorPlayCall> plays_;
  std::vector<AnimationEvent> crossed_;  // by the step under way
  PoseSampler sampler_;
};

}  // namespace orv::host
