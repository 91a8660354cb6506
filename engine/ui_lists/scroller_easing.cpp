/*
 * Maps an integer selector to an easing function through a constant table, so a lookup allocates
 * nothing. The selector is the table index, so moving an entry changes the curve for callers that
 * pass that number.
 */
#include "engine/ui_lists/scroller_easing.h"

#include <array>
#include <cstddef>

#include "host/tween/ease.h"

namespace orv::ScrollerEasing {
namespace {

using host::tween::Ease;

// The ease is a template argument, so each instance is a plain function with no state and its
// address can sit in a constexpr table.
template <Ease E>
float Eval(float t) {
  return host::tween::EaseEvaluate(E, t);
}

// In the selector's order: linear, then the in, out and in-out forms of each family.
constexpr std::array<EasingFunction, kSelectorCount> kFunctions = {
    &Eval<Ease::Linear>,

    &Eval<Ease::InBack>,     &Eval<Ease::InBounce>,     &Eval<Ease::InCirc>,
    &Eval<Ease::InCubic>,    &Eval<Ease::InElastic>,    &Eval<Ease::InExpo>,
    &Eval<Ease::InQuad>,     &Eval<Ease::InQuart>,      &Eval<Ease::InQuint>,
    &Eval<Ease::InSine>,

    &Eval<Ease::OutBack>,    &Eval<Ease::OutBounce>,    &Eval<Ease::OutCirc>,
    &Eval<Ease::OutCubic>,   &Eval<Ease::OutElastic>,   &Eval<Ease::OutExpo>,
    &Eval<Ease::OutQuad>,    &Eval<Ease::OutQuart>,     &Eval<Ease::OutQuint>,
    &Eval<Ease::OutSine>,

    &Eval<Ease::InOutBack>,  &Eval<Ease::InOutBounce>,  &Eval<Ease::InOutCirc>,
    &Eval<Ease::InOutCubic>, &Eval<Ease::InOutElastic>, &Eval<Ease::InOutExpo>,
    &Eval<Ease::InOutQuad>,  &Eval<Ease::InOutQuart>,   &Eval<Ease::InOutQuint>,
    &Eval<Ease::InOutSine>,
};

}  // namespace

EasingFunction Get(int selector) {
  // Checked before the cast, which would turn a negative selector into a huge index.
  if (selector < 0 || selector >= kSelectorCount) return kFunctions[kLinear];
  return kFunctions[static_cast<std::size_t>(selector)];
}

}  // namespace orv::ScrollerEasing
