#pragma once
// A curve of keys, each a time, a value and the slopes arriving at it (inTangent) and leaving it
// (outTangent). Between two keys the value follows the cubic Hermite segment of their values and
// tangents (tangents in value per second); before the first key and after the last it holds the
// end key's value. A curve without keys answers 0. A tangent that is not finite makes its
// segment a step: the left key's value up to the right key.
//
// Plain value type. Any thread, no shared state.
#include <vector>

namespace orv::host {

struct Keyframe {
  Keyframe() = default;
  Keyframe(float t, float v, float in = 0, float out = 0)
      : time(t), value(v), inTangent(in), outTangent(out) {}
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys in any order; sorted by time (keys of equal time keep their order).
  explicit AnimationCurve(std::vector<Keyframe> keys);

  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  // Inserts the key in time order and answers its index; -1 (nothing added) when a key of that
  // time exists or the time is not finite.
  int AddKey(Keyframe key);
  int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }

  // Time of the first and last key; 0 without keys.
  float startTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
  float endTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

  float Evaluate(float time) const;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace orv::host
