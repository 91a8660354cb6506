#pragma once
// Writes the pose of a set of weighted clips at their times into the objects below a root: what
// the clip animation and the animator share.
//
// Each input is a clip, a time in seconds within it (wrap already applied), a weight and a layer.
// Per animated property (a bone's position x, a light's intensity): the layers are taken from
// the highest down; within a layer the values are summed by weight, the weights normalised when
// they sum past 1; a layer takes its summed weight (at most 1) of what the layers above left, and
// whatever weight is left at the end keeps the property's value as it stood (for transforms) or
// is spread over the weights given (for component values, which cannot be read back). A
// rotation is blended component by component, the sign of each quaternion turned to agree with
// the first one met, and normalised.
//
// Bindings are resolved once per clip and cached by the clip's curve version; a bound transform
// or component that is destroyed makes the sampler resolve again on its next pose. Reset
// forgets every binding (after the hierarchy below the root changed).
//
// Ownership: one sampler per animating component; it holds the bound transforms and components
// (they answer as destroyed when gone). Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/anim/animation_clip.h"

namespace orv::host {

class Component;
class Transform;

class PoseSampler {
 public:
  struct Input {
    const AnimationClip* clip = nullptr;
    float time = 0;
    float weight = 1;
    int layer = 0;
  };

  // Poses the properties the inputs' clips drive, below `root`. Inputs of weight 0 or less, or
  // without a clip, count for nothing.
  void Apply(Transform& root, const std::vector<Input>& inputs);
  void Reset();

  // How many transforms and component values are bound (tests, statistics).
  int boundTransformCount() const { return static_cast<int>(bones_.size()); }

 private:
  // A bound transform: its ten channels are position x, y, z, rotation x, y, z, w, scale x, y, z.
  struct Bone {
    std::shared_ptr<Transform> transform;
  };
  struct Value {
    std::shared_ptr<Component> component;
    std::string property;
  };
  struct ClipBindings {
    const AnimationClip* clip = nullptr;
    uint64_t version = 0;
    std::vector<int32_t> channel;  // per curve; -1: nothing bound
  };
  static constexpr int kBoneChannels = 10;

  const ClipBindings& BindingsOf(Transform& root, const AnimationClip& clip);
  int32_t Resolve(Transform& root, const AnimationCurveBinding& b);
  bool StillBound() const;
  void Write();

  std::vector<Bone> bones_;
  std::vector<Value> values_;
  std::vector<ClipBindings> clips_;
  // Per channel (bones first, then values): the layer being summed, the total so far, the weight
  // left, and the mark of the pose that touched it.
  std::vector<float> layer_value_, layer_weight_, total_, left_;
  std::vector<uint32_t> touched_at_;
  std::vector<int32_t> touched_;     // channels touched by this pose
  std::vector<int32_t> in_layer_;    // channels touched by the layer being summed
  std::vector<uint32_t> layer_mark_;
  uint32_t pose_ = 0;
  uint32_t layer_pass_ = 0;
};

}  // namespace orv::host
