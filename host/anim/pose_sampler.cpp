/*
 * Blends weighted clips into one number per animated property and writes the results to transforms
 * and components. Curves are first bound to channels, ten for each bone followed by one for each
 * component value, and these channel numbers index all the working arrays. Applying a pose sums
 * each layer from the highest down, folds it into a running total and the weight left, and then
 * writes the channels touched. Pose and layer counters stamp the channels in use, so the arrays
 * need no clearing each frame. Binding has to be complete before summing starts, because a new
 * binding renumbers the channels.
 */
#include "host/anim/pose_sampler.h"

#include <algorithm>
#include <cmath>
#include <typeindex>

#include "host/scene/component.h"
#include "host/scene/component_registry.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

// The channel of a transform property within its bone's ten; -1 for a name that is none.
int TransformChannel(std::string_view p) {
  // The order is the channel layout: the code below relies on 0 to 2 being position, 3 to 6
  // rotation and 7 to 9 scale.
  static constexpr std::string_view kNames[] = {
      "m_LocalPosition.x", "m_LocalPosition.y", "m_LocalPosition.z", "m_LocalRotation.x",
      "m_LocalRotation.y", "m_LocalRotation.z", "m_LocalRotation.w", "m_LocalScale.x",
      "m_LocalScale.y",    "m_LocalScale.z"};
  for (int i = 0; i < 10; ++i)
    if (p == kNames[i]) return i;
  return -1;
}

// A binding names its target type either by a string or, when that is empty, by a C++ type; both
// forms have to be recognised.
bool IsTransformBinding(const AnimationCurveBinding& b) {
  return b.typeName.empty() ? b.type == std::type_index(typeid(Transform))
                            : b.typeName == "Transform";
}

}  // namespace

// The working arrays may keep their old size here, since the next BindingsOf call finds no clip
// and sizes them again.
void PoseSampler::Reset() {
  bones_.clear();
  values_.clear();
  clips_.clear();
}

// The result is a code: 0 or more is a finished bone channel, -1 is nothing bound, and -2 or less
// is a component value that BindingsOf still has to place.
int32_t PoseSampler::Resolve(Transform& root, const AnimationCurveBinding& b) {
  std::shared_ptr<Transform> target =
      b.path.empty() ? std::static_pointer_cast<Transform>(root.shared_from_this())
                     : root.Find(b.path);
  // The -1 is cached with the clip's bindings, so a target that appears later is picked up only
  // when the clips are bound again.
  if (!Alive(target)) return -1;
  if (IsTransformBinding(b)) {
    const int channel = TransformChannel(b.propertyName);
    if (channel < 0) return -1;
    // Looking for an existing entry first lets clips that move the same transform share its
    // channels, which is what makes them blend.
    size_t bone = 0;
    while (bone < bones_.size() && bones_[bone].transform != target) ++bone;
    if (bone == bones_.size()) bones_.push_back({target});
    // Channel 4 of bone 2 becomes 2 x 10 + 4 = 24.
    return static_cast<int32_t>(bone * kBoneChannels + channel);
  }
  auto object = target->gameObject();
  if (!object) return -1;
  std::shared_ptr<Component> component;
  // The first live component of the type is taken; further ones of the same type on the object are
  // not animated by this curve.
  for (const auto& c : object->components()) {
    if (c->destroyed()) continue;
    const Component& candidate = *c;
    const bool same = b.typeName.empty() ? std::type_index(typeid(candidate)) == b.type
                                         : ComponentRegistry::NameOf(candidate) == b.typeName;
    if (same) {
      component = c;
      break;
    }
  }
  if (!component) return -1;
  // Component and property together identify a value, so two clips driving the same one meet in a
  // single channel.
  size_t v = 0;
  while (v < values_.size() &&
         (values_[v].component != component || values_[v].property != b.propertyName))
    ++v;
  if (v == values_.size()) values_.push_back({component, b.propertyName});
  // Value channels come after every bone's; bones found later shift them, so values are
  // numbered apart and placed once the whole set is known (see BindingsOf).
  return -2 - static_cast<int32_t>(v);
}

// The returned reference points into the cached list and holds until the next rebinding, which
// refills that list.
const PoseSampler::ClipBindings& PoseSampler::BindingsOf(Transform& root,
                                                         const AnimationClip& clip) {
  for (const auto& c : clips_)
    if (c.clip == &clip && c.version == clip.curvesVersion()) return c;
  // A new clip or one whose curves changed: every clip is bound again, so that value channels
  // keep their place after the bones.
  std::vector<const AnimationClip*> known;
  // The clip asked for is left out here and added last, which drops its outdated entry and lets
  // the final line return the last element.
  for (const auto& c : clips_)
    if (c.clip != &clip) known.push_back(c.clip);
  known.push_back(&clip);
  bones_.clear();
  values_.clear();
  clips_.clear();
  for (const AnimationClip* k : known) {
    ClipBindings b;
    b.clip = k;
    b.version = k->curvesVersion();
    for (const auto& curve : k->curves()) b.channel.push_back(Resolve(root, curve));
    clips_.push_back(std::move(b));
  }
  const int32_t values_at = static_cast<int32_t>(bones_.size() * kBoneChannels);
  // With 3 bones the values start at 30, so code -4, which is value 2, becomes channel 32. A -1
  // stays as it is.
  for (auto& c : clips_)
    for (int32_t& ch : c.channel)
      if (ch <= -2) ch = values_at + (-2 - ch);
  const size_t channels = bones_.size() * kBoneChannels + values_.size();
  // Marks start at 0, a number the pose and layer counters skip, so each channel counts as
  // untouched after binding.
  layer_value_.assign(channels, 0);
  layer_weight_.assign(channels, 0);
  total_.assign(channels, 0);
  left_.assign(channels, 1);
  touched_at_.assign(channels, 0);
  layer_mark_.assign(channels, 0);
  return clips_.back();
}

// The shared pointers keep destroyed objects in memory, so their flag can still be read here.
bool PoseSampler::StillBound() const {
  for (const auto& b : bones_)
    if (b.transform->destroyed()) return false;
  for (const auto& v : values_)
    if (v.component->destroyed()) return false;
  return true;
}

void PoseSampler::Apply(Transform& root, const std::vector<Input>& inputs) {
  if (!StillBound()) Reset();
  // Highest layer first; equal layers in the order given.
  static std::vector<const Input*> order;
  order.clear();
  for (const auto& in : inputs)
    if (in.clip && in.weight > 0 && !in.clip->curves().empty()) order.push_back(&in);
  if (order.empty()) return;
  // The sort puts equal layers next to each other, which the summing loop needs to take a layer as
  // one run.
  std::stable_sort(order.begin(), order.end(),
                   [](const Input* a, const Input* b) { return a->layer > b->layer; });
  // Bind every clip first: a new binding renumbers the channels.
  for (const Input* in : order) BindingsOf(root, *in->clip);
  // When the counter wraps to 0 the old stamps are wiped, since stamps from earlier poses could
  // otherwise match a new number.
  if (++pose_ == 0) {
    std::fill(touched_at_.begin(), touched_at_.end(), 0);
    pose_ = 1;
  }
  touched_.clear();
  // The first quaternion met per bone, the reference of the others' sign.
  static std::vector<float> reference;
  static std::vector<uint32_t> reference_at;
  reference.resize(bones_.size() * 4);
  reference_at.resize(bones_.size(), 0);
  if (pose_ == 1) std::fill(reference_at.begin(), reference_at.end(), 0);
  static std::vector<float> rotation;  // per bone, the rotation of the input being summed
  static std::vector<int32_t> rotated;
  rotation.resize(bones_.size() * 4);

  size_t i = 0;
  // The inner loop moves the same index through all inputs of one layer, so each outer pass
  // handles exactly one layer.
  while (i < order.size()) {
    const int layer = order[i]->layer;
    if (++layer_pass_ == 0) {
      std::fill(layer_mark_.begin(), layer_mark_.end(), 0);
      layer_pass_ = 1;
    }
    in_layer_.clear();
    for (; i < order.size() && order[i]->layer == layer; ++i) {
      const Input& in = *order[i];
      const ClipBindings& bound = BindingsOf(root, *in.clip);
      const auto& curves = in.clip->curves();
      rotated.clear();
      for (size_t c = 0; c < curves.size(); ++c) {
        const int32_t ch = bound.channel[c];
        if (ch < 0) continue;
        const float v = curves[c].curve.Evaluate(in.time);
        // The first curve to reach a channel in this layer restarts its sums and lists it for
        // folding into the total.
        if (layer_mark_[ch] != layer_pass_) {
          layer_mark_[ch] = layer_pass_;
          layer_value_[ch] = 0;
          layer_weight_[ch] = 0;
          in_layer_.push_back(ch);
        }
        const int32_t bone_channels = static_cast<int32_t>(bones_.size()) * kBoneChannels;
        const int k = ch % kBoneChannels;
        if (ch < bone_channels && k >= 3 && k <= 6) {
          // Rotations wait until the input's whole quaternion is known.
          const int32_t bone = ch / kBoneChannels;
          // The first rotation curve of a bone within this input clears the slots that a previous
          // input used.
          if (std::find(rotated.begin(), rotated.end(), bone) == rotated.end()) {
            rotated.push_back(bone);
            std::fill_n(&rotation[static_cast<size_t>(bone) * 4], 4, 0.0f);
          }
          rotation[static_cast<size_t>(bone) * 4 + (k - 3)] = v;
          continue;
        }
        layer_value_[ch] += v * in.weight;
        layer_weight_[ch] += in.weight;
      }
      for (const int32_t bone : rotated) {
        float* q = &rotation[static_cast<size_t>(bone) * 4];
        float* ref = &reference[static_cast<size_t>(bone) * 4];
        if (reference_at[bone] != pose_) {
          reference_at[bone] = pose_;
          std::copy_n(q, 4, ref);
        }
        // A quaternion and its negative are the same rotation, so one that points away from the
        // reference is negated; otherwise equal weights of the two would cancel to zero.
        const float dot = q[0] * ref[0] + q[1] * ref[1] + q[2] * ref[2] + q[3] * ref[3];
        const float sign = dot < 0 ? -1.0f : 1.0f;
        for (int k = 0; k < 4; ++k) {
          const int32_t ch = bone * kBoneChannels + 3 + k;
          layer_value_[ch] += sign * q[k] * in.weight;
          layer_weight_[ch] += in.weight;
        }
      }
    }
    for (const int32_t ch : in_layer_) {
      // The highest layer that drives a channel starts it with an empty total and the full weight
      // left.
      if (touched_at_[ch] != pose_) {
        touched_at_[ch] = pose_;
        total_[ch] = 0;
        left_[ch] = 1;
        touched_.push_back(ch);
      }
      const float w = layer_weight_[ch];
      // Values 2 and 4, both at weight 1, sum to 6 with weight 2, so the scale 0.5 gives 3.
      // Weights that sum below 1 are not scaled up.
      const float scale = w > 1 ? 1.0f / w : 1.0f;
      total_[ch] += layer_value_[ch] * scale * left_[ch];
      // If a layer above left 0.75, a layer of weight 0.5 takes 0.375 and leaves 0.375. A layer of
      // full weight leaves nothing to those below.
      left_[ch] *= 1.0f - std::min(w, 1.0f);
    }
  }
  Write();
}

void PoseSampler::Write() {
  const int32_t bone_channels = static_cast<int32_t>(bones_.size()) * kBoneChannels;
  // Bones: per bone, which of its three parts changed.
  static std::vector<uint8_t> parts;
  parts.assign(bones_.size(), 0);
  for (const int32_t ch : touched_) {
    if (ch >= bone_channels) {
      const Value& v = values_[static_cast<size_t>(ch - bone_channels)];
      // A total of 3 with 0.25 left means 0.75 was given, so 4 is written. The test avoids
      // dividing by zero when the weight given is too small to show in a float.
      const float given = 1.0f - left_[ch];
      v.component->SetAnimatedFloat(v.property, given > 0 ? total_[ch] / given : total_[ch]);
      continue;
    }
    const int k = ch % kBoneChannels;
    // Bit 1 stands for position, 2 for rotation and 4 for scale, so a part that no clip drives is
    // never set on the transform.
    parts[static_cast<size_t>(ch / kBoneChannels)] |= k < 3 ? 1 : (k < 7 ? 2 : 4);
  }
  for (size_t b = 0; b < bones_.size(); ++b) {
    if (!parts[b]) continue;
    Transform& t = *bones_[b].transform;
    const size_t base = b * kBoneChannels;
    // A channel without a curve keeps its present value, so a clip may move x alone. Otherwise the
    // weight left goes to the present value: total 1.5, 0.25 left and a present 2 give 2.
    auto value = [&](size_t k, float current) {
      const size_t ch = base + k;
      if (touched_at_[ch] != pose_) return current;
      return total_[ch] + left_[ch] * current;
    };
    if (parts[b] & 1) {
      const Vector3& p = t.localPosition();
      t.SetLocalPosition(Vector3(value(0, p.x), value(1, p.y), value(2, p.z)));
    }
    if (parts[b] & 2) {
      const Quaternion& q = t.localRotation();
      const Quaternion blended(value(3, q.x), value(4, q.y), value(5, q.z), value(6, q.w));
      // A pose of no length (all weights cancelled) keeps the rotation.
      const float n = Quaternion::Dot(blended, blended);
      // The limit applies to the squared length, so it stands for a length of 0.000001.
      if (n > 1e-12f) t.SetLocalRotation(blended);
    }
    if (parts[b] & 4) {
      const Vector3& s = t.localScale();
      t.SetLocalScale(Vector3(value(7, s.x), value(8, s.y), value(9, s.z)));
    }
  }
}

}  // namespace orv::host
