/*
 * Compares the easing curves with a table of known values, one row for each code from 0 to 35,
 * then checks the parameters that bend the back, elastic and flash curves and the fallback for
 * unknown codes. A number goes through EaseFromCode to an Ease, and EaseEvaluate turns that and a
 * time from 0 to 1 into the eased value, with optional overshoot and period.
 */
#include "host/tween/ease.h"

#include <array>

#include <gtest/gtest.h>

namespace orv::host::tween {
namespace {

// One row: the code to convert, a label that only shows up in failure messages, and the curve's
// values.
struct EaseCase {
  int code;
  const char* name;
  std::array<float, 5> expected;  // at 0, 0.25, 0.5, 0.75, 1
};

// Expected values come from the textbook closed forms, evaluated in double precision, with the
// default overshoot 1.70158 and period 0 (elastic 0.3, in-out 0.45); flash has 2 flashes.
constexpr EaseCase kCases[] = {
    {0, "Unset", {0.0000000, 0.4375000, 0.7500000, 0.9375000, 1.0000000}},
    {1, "Linear", {0.0000000, 0.2500000, 0.5000000, 0.7500000, 1.0000000}},
    {2, "InSine", {0.0000000, 0.0761205, 0.2928932, 0.6173166, 1.0000000}},
    {3, "OutSine", {0.0000000, 0.3826834, 0.7071068, 0.9238795, 1.0000000}},
    {4, "InOutSine", {0.0000000, 0.1464466, 0.5000000, 0.8535534, 1.0000000}},
    {5, "InQuad", {0.0000000, 0.0625000, 0.2500000, 0.5625000, 1.0000000}},
    {6, "OutQuad", {0.0000000, 0.4375000, 0.7500000, 0.9375000, 1.0000000}},
    {7, "InOutQuad", {0.0000000, 0.1250000, 0.5000000, 0.8750000, 1.0000000}},
    {8, "InCubic", {0.0000000, 0.0156250, 0.1250000, 0.4218750, 1.0000000}},
    {9, "OutCubic", {0.0000000, 0.5781250, 0.8750000, 0.9843750, 1.0000000}},
    {10, "InOutCubic", {0.0000000, 0.0625000, 0.5000000, 0.9375000, 1.0000000}},
    {11, "InQuart", {0.0000000, 0.0039062, 0.0625000, 0.3164062, 1.0000000}},
    {12, "OutQuart", {0.0000000, 0.6835938, 0.9375000, 0.9960938, 1.0000000}},
    {13, "InOutQuart", {0.0000000, 0.0312500, 0.5000000, 0.9687500, 1.0000000}},
    {14, "InQuint", {0.0000000, 0.0009766, 0.0312500, 0.2373047, 1.0000000}},
    {15, "OutQuint", {0.0000000, 0.7626953, 0.9687500, 0.9990234, 1.0000000}},
    {16, "InOutQuint", {0.0000000, 0.0156250, 0.5000000, 0.9843750, 1.0000000}},
    {17, "InExpo", {0.0000000, 0.0055243, 0.0312500, 0.1767767, 1.0000000}},
    {18, "OutExpo", {0.0000000, 0.8232233, 0.9687500, 0.9944757, 1.0000000}},
    {19, "InOutExpo", {0.0000000, 0.0156250, 0.5000000, 0.9843750, 1.0000000}},
    {20, "InCirc", {0.0000000, 0.0317542, 0.1339746, 0.3385622, 1.0000000}},
    {21, "OutCirc", {0.0000000, 0.6614378, 0.8660254, 0.9682458, 1.0000000}},
    {22, "InOutCirc", {0.0000000, 0.0669873, 0.5000000, 0.9330127, 1.0000000}},
    {23, "InElastic", {0.0000000, -0.0055243, -0.0528837, -0.1223789, 1.0000000}},
    {24, "OutElastic", {0.0000000, 0.7008444, 0.9783663, 1.0055243, 1.0000000}},
    {25, "InOutElastic", {0.0000000, 0.0257967, 0.5000000, 1.0018578, 1.0000000}},
    {26, "InBack", {-0.0000000, -0.0641366, -0.0876975, 0.1825903, 1.0000000}},
    {27, "OutBack", {0.0000000, 0.8174097, 1.0876975, 1.0641366, 1.0000000}},
    {28, "InOutBack", {-0.0000000, -0.0996818, 0.5000000, 1.0996818, 1.0000000}},
    {29, "InBounce", {0.0000000, 0.0273438, 0.2343750, 0.5273438, 1.0000000}},
    {30, "OutBounce", {0.0000000, 0.4726562, 0.7656250, 0.9726562, 1.0000000}},
    {31, "InOutBounce", {0.0000000, 0.1171875, 0.5000000, 0.8828125, 1.0000000}},
    {32, "Flash", {0.0000000, 0.5000000, 1.0000000, 0.5000000, 0.0000000}},
    {33, "InFlash", {0.0000000, 0.1250000, 0.5000000, 0.8750000, 0.0000000}},
    {34, "OutFlash", {0.0000000, 0.8750000, 0.5000000, 0.1250000, 0.0000000}},
    {35, "InOutFlash", {0.0000000, 0.2500000, 1.0000000, 0.2500000, 0.0000000}},
};

TEST(Ease, EveryCodeMatchesItsClosedForm) {
  // Must match EaseCase::expected in order and number, as the two are paired by index.
  constexpr float kSamples[] = {0, 0.25f, 0.5f, 0.75f, 1};
  for (const EaseCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Ease ease = EaseFromCode(c.code);
    // A code that fell back to another ease shows up here even where two curves agree, as those of
    // Unset and OutQuad do.
    EXPECT_EQ(static_cast<int>(ease), c.code);
    for (int i = 0; i < 5; ++i) {
      // The tolerance covers the rounding of the table to seven decimals and the float arithmetic.
      EXPECT_NEAR(EaseEvaluate(ease, kSamples[i]), c.expected[i], 2e-5) << "t=" << kSamples[i];
    }
  }
}

// The third argument is the overshoot, which elastic takes as its amplitude, and the fourth the
// period. With overshoot 0, InBack at 0.5 is 0.5 cubed, so 0.125.
TEST(Ease, OvershootAndPeriodShapeTheCurves) {
  // Back: no overshoot is a plain cubic.
  EXPECT_NEAR(EaseEvaluate(Ease::InBack, 0.5f, 0), 0.125f, 1e-6);
  // Elastic: a longer period swings less often; amplitude below 1 counts as 1.
  EXPECT_NE(EaseEvaluate(Ease::OutElastic, 0.25f, 1, 0.3f),
            EaseEvaluate(Ease::OutElastic, 0.25f, 1, 0.6f));
  EXPECT_FLOAT_EQ(EaseEvaluate(Ease::OutElastic, 0.25f, 0.2f, 0.3f),
                  EaseEvaluate(Ease::OutElastic, 0.25f, 1, 0.3f));
  // Flash: overshoot counts flashes (3 ends lit), period weakens the later flashes.
  EXPECT_FLOAT_EQ(EaseEvaluate(Ease::Flash, 1, 3), 1);
  // 0.3 of 3 flashes is 0.9, inside the first one, which rises from 0 to 1; period 0 weakens
  // nothing.
  EXPECT_NEAR(EaseEvaluate(Ease::Flash, 0.3f, 3, 0), 0.9f, 1e-5);
  // 0.9 of 3 flashes is 2.7, so 0.7 into the third, again a rising one. Two flashes have passed,
  // which weakens it by 0.5 * 2 / 3, a third: the result is about 0.467.
  EXPECT_NEAR(EaseEvaluate(Ease::Flash, 0.9f, 3, 0.5f), 0.7f * (1 - 0.5f * 2 / 3), 1e-5);
}

// -1 and 36 lie just outside the table's codes. 0 is a known code, so it must come back as Unset.
TEST(Ease, UnknownCodesFallBackToTheDefault) {
  EXPECT_EQ(EaseFromCode(-1), kDefaultEase);
  EXPECT_EQ(EaseFromCode(36), kDefaultEase);
  EXPECT_EQ(EaseFromCode(0), Ease::Unset);
}

}  // namespace
}  // namespace orv::host::tween
