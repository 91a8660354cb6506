#pragma once
// The state-machine animator: a playback speed and layers of named states with their lengths and
// clips, each layer at one current state and a normalised time within it. Nothing transitions by
// itself: every Play call is recorded, and the host clock advances each layer's normalised time
// by speed x the scaled frame time / the state's length, then poses the object: the current
// state's clip of every layer, at the normalised time x the clip's length (looping for a clip of
// wrap Loop or PingPong, else held at its end), through the same sampling as the clip animation
// (PoseSampler; layer 0 lowest, each at its layer weight).
//
//   Play(hash, layer, t)   makes the state of that hash the current one of `layer` (-1: of
//                          every layer that has it; hash 0: the layer's default, first state)
//                          at normalised time t (-infinity: from the start unless it already is
//                          the current state). An unknown state or layer is logged and changes
//                          nothing; the call is recorded either way.
//   GetCurrentAnimatorStateInfo(layer)   the current state's hash, length and normalised time;
//                          nothing without a controller (no layers), for a layer out of range
//                          or one without states.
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

  std::optional<AnimatorStateInfo> GetCurrentAnimatorStateInfo(int layer) const;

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
  };
  bool PlayOnLayer(size_t layer, int hash, float normalizedTime);
  void Pose();

  float speed_ = 1;
  std::vector<AnimatorLayer> layers_;
  std::vector<LayerState> current_;  // one per layer
  std::vector<AnimatorPlayCall> plays_;
  PoseSampler sampler_;
};

}  // namespace orv::host
