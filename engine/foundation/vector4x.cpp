/*
 * Joins the four components with commas inside parentheses, without spaces, leaving the number
 * format to StringUtil::FloatText.
 */
#include "engine/foundation/vector4x.h"

#include "engine/foundation/string_util.h"

namespace orv {
namespace {

std::string FloatText(float f) { return StringUtil::FloatText(f); }

}  // namespace

std::string Vector4x::ToString() const {
  std::string out = "(";
  out.append(FloatText(x)).append(",").append(FloatText(y)).append(",").append(FloatText(z));
  return out.append(",").append(FloatText(w)).append(")");
}

}  // namespace orv
