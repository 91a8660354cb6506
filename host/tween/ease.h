#pragma once
// The easing curves of the tweening library. Codes cross the Lua boundary as numbers, so the
// enumerators' values are fixed: 0 unset, 1 linear, then in / out / in-out of each family, then
// the four flash curves. Evaluate maps a fraction of one loop (0..1) to the eased fraction.
//
// overshoot: the back curves' overshoot, the elastic curves' amplitude and the flash curves'
// number of flashes (rounded, at least 1). period: the elastic curves' period (0 picks 0.3, or
// 0.45 for in-out) and the flash curves' decay (-1..1: >0 each flash weaker, <0 each stronger).

namespace orv::host::tween {

enum class Ease : int {
  Unset = 0,
  Linear = 1,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
  Flash,
  InFlash,
  OutFlash,
  InOutFlash,
};

inline constexpr int kEaseCount = 36;
inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr float kDefaultOvershoot = 1.70158f;

// Codes outside 0..35 fall back to the default ease.
Ease EaseFromCode(int code);

float EaseEvaluate(Ease ease, float t, float overshoot = kDefaultOvershoot, float period = 0);

}  // namespace orv::host::tween
