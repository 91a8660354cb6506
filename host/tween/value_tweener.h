#pragma once
// Tweeners of one value read through a getter and written through a setter: integers, floats,
// text, 2-, 3- and 4-component vectors and colours. The start value is read from the getter when
// the tween first runs (after its delay) unless `SetFrom` gave it; `SetRelative` makes the end
// an offset from the start. Vectors can be limited to some axes (`SetAxis`, the axis flags) and
// colours to their alpha (`SetAlphaOnly`): the other components keep their start values.

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "host/tween/tween.h"
#include "host/tween/tween_values.h"

namespace orv::host::tween {

namespace value_ops {

inline float Mix(float s, float c, float f) { return s + c * f; }
inline int Mix(int s, int c, float f) {
  return static_cast<int>(std::lround(static_cast<double>(s) + static_cast<double>(c) * f));
}
template <typename V>
V Mix(const V& s, const V& c, float f) {
  return s + c * f;
}

// Text: the end text's first characters replace the start text's, character by character
// (UTF-8 code points), in proportion to the eased fraction.
std::string MixText(const std::string& from, const std::string& to, float f);

inline float Snap(float v) { return std::round(v); }
inline int Snap(int v) { return v; }
inline Vector2 Snap(Vector2 v) { return {std::round(v.x), std::round(v.y)}; }
inline Vector3 Snap(Vector3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }
inline Vector4 Snap(Vector4 v) {
  return {std::round(v.x), std::round(v.y), std::round(v.z), std::round(v.w)};
}
inline Color Snap(Color v) { return v; }

template <typename V>
V Repeat(const V& change, int times) {
  return change * static_cast<float>(times);
}
inline int Repeat(int change, int times) { return change * times; }

// Components outside `axis` take the start's value.
inline Vector2 Constrain(Vector2 end, Vector2 start, int axis) {
  if (!(axis & kAxisX)) end.x = start.x;
  if (!(axis & kAxisY)) end.y = start.y;
  return end;
}
inline Vector3 Constrain(Vector3 end, Vector3 start, int axis) {
  if (!(axis & kAxisX)) end.x = start.x;
  if (!(axis & kAxisY)) end.y = start.y;
  if (!(axis & kAxisZ)) end.z = start.z;
  return end;
}
inline Vector4 Constrain(Vector4 end, Vector4 start, int axis) {
  if (!(axis & kAxisX)) end.x = start.x;
  if (!(axis & kAxisY)) end.y = start.y;
  if (!(axis & kAxisZ)) end.z = start.z;
  if (!(axis & kAxisW)) end.w = start.w;
  return end;
}

}  // namespace value_ops

template <typename T>
class ValueTweener final : public Tween {
 public:
  using Getter = std::function<T()>;
  using Setter = std::function<void(const T&)>;

  ValueTweener(Getter getter, Setter setter, T end, float duration)
      : Tween(duration), setter_(std::move(setter)), getter_(std::move(getter)), end_(end) {
    if constexpr (std::is_same_v<T, float>) MarkFloatValue();
  }

  ValueTweener& SetFrom(T from) {
    from_ = std::move(from);
    return *this;
  }
  ValueTweener& SetRelative(bool relative = true) {
    relative_ = relative;
    return *this;
  }
  ValueTweener& SetSnapping(bool snapping = true) {
    snapping_ = snapping;
    return *this;
  }
  // Vectors only: the axis flags that move (0 = all).
  ValueTweener& SetAxis(int axis) {
    axis_ = axis;
    return *this;
  }
  // Colours only: only the alpha moves.
  ValueTweener& SetAlphaOnly(bool alpha_only = true) {
    alpha_only_ = alpha_only;
    return *this;
  }
  // Changes the end value; a running tween re-reads its start from the getter.
  void ChangeEndValue(T end) {
    end_ = std::move(end);
    if (started_value_) Startup();
  }

  const T& StartValue() const { return start_; }
  const T& EndValue() const { return end_; }

 protected:
  bool Startup() override {
    if (!getter_ && !from_) return false;
    start_ = from_ ? *from_ : getter_();
    target_end_ = relative_ ? start_ + end_ : end_;
    if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> ||
                  std::is_same_v<T, Vector4>) {
      if (axis_ != 0) target_end_ = value_ops::Constrain(target_end_, start_, axis_);
    }
    if constexpr (std::is_same_v<T, Color>) {
      if (alpha_only_) target_end_ = Color{start_.r, start_.g, start_.b, target_end_.a};
    }
    if constexpr (!std::is_same_v<T, std::string>) change_ = target_end_ - start_;
    started_value_ = true;
    return true;
  }

  void ApplyAt(float position, int loop_index, bool) override {
    if (!setter_) return;
    const float f = EasedFraction(position);
    if constexpr (std::is_same_v<T, std::string>) {
      setter_(value_ops::MixText(start_, target_end_, f));
    } else {
      T base = start_;
      if (GetLoopType() == LoopType::Incremental && loop_index > 0) {
        base = base + value_ops::Repeat(change_, loop_index);
      }
      T v = value_ops::Mix(base, change_, f);
      if (snapping_) v = value_ops::Snap(v);
      setter_(v);
    }
  }

  void ReleaseResources() override {
    getter_ = nullptr;
    setter_ = nullptr;
  }

 private:
  friend class TweenManager;  // calls ApplyAt directly (the class is final) on the common frame

  // What an update reads comes first.
  Setter setter_;
  T start_{};
  T change_{};
  bool snapping_ = false;
  bool relative_ = false;
  T target_end_{};
  Getter getter_;
  T end_;
  std::optional<T> from_;
  bool alpha_only_ = false;
  bool started_value_ = false;
  int axis_ = 0;
};

using FloatTweener = ValueTweener<float>;
using IntTweener = ValueTweener<int>;
using TextTweener = ValueTweener<std::string>;
using Vector2Tweener = ValueTweener<Vector2>;
using Vector3Tweener = ValueTweener<Vector3>;
using Vector4Tweener = ValueTweener<Vector4>;
using ColorTweener = ValueTweener<Color>;

}  // namespace orv::host::tween
