/*
 * Checks that a vector prints as bracketed text and keeps its last component through host
 * conversion.
 */
#include "engine/foundation/vector4x.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(Vector4x, TextAndConversion) {
  EXPECT_EQ(Vector4x(0.1f, 2, -1.5f, 0).ToString(), "(0.1,2,-1.5,0)");
  host::Vector4 v = Vector4x(host::Vector4(1, 2, 3, 4)).toV4();
  EXPECT_FLOAT_EQ(v.w, 4.0f);
}

}  // namespace
}  // namespace orv
