#include "engine/foundation/vector4x.h"

#include <charconv>

namespace orv {
namespace {

// Shortest text that reads back as the same float ("0.1", "2", "-1.5").
std::string FloatText(float f) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string Vector4x::ToString() const {
  std::string out = "(";
  out.append(FloatText(x)).append(",").append(FloatText(y)).append(",").append(FloatText(z));
  return out.append(",").append(FloatText(w)).append(")");
}

}  // namespace orv
