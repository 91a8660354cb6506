#pragma once
// The cell scroller's easing functions, chosen by the selector the scripts pass: 0 linear; 1 to
// 10 the ease-in curves of back, bounce, circular, cubic, elastic, exponential, quadratic,
// quartic, quintic and sine; 11 to 20 the ease-out curves and 21 to 30 the ease-in-out curves, in
// the same order. The curves are the tweening library's. A function is a plain pointer, so
// choosing and keeping one allocates nothing. Any thread.

namespace orv {

// Maps progress 0..1 to eased progress.
using EasingFunction = float (*)(float);

namespace ScrollerEasing {

inline constexpr int kLinear = 0;
inline constexpr int kOutCubic = 14;
inline constexpr int kInOutCubic = 24;
inline constexpr int kSelectorCount = 31;

// The function of the selector; a selector outside 0..30 is linear.
EasingFunction Get(int selector);

}  // namespace ScrollerEasing
}  // namespace orv
