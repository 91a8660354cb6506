#pragma once
// The host math value types cross into Lua as tables of their fields ({x, y, z}, {x, y, z, w},
// {r, g, b, a}) with the type's metatable; include this header wherever such a value is pushed or
// read. BindMathValues registers the metatables and their Lua-side operations.

#include "host/lua/binder.h"
#include "host/math/color.h"
#include "host/math/quaternion.h"
#include "host/math/rect.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/math/vector4.h"

namespace orv::host::lua {

template <>
struct ValueType<Vector2> : Fields<Vector2, 2> {
  static constexpr const char* kName = "Vector2";
  static constexpr Array kFields{{{"x", &Vector2::x}, {"y", &Vector2::y}}};
};
template <>
struct ValueType<Vector3> : Fields<Vector3, 3> {
  static constexpr const char* kName = "Vector3";
  static constexpr Array kFields{{{"x", &Vector3::x}, {"y", &Vector3::y}, {"z", &Vector3::z}}};
};
template <>
struct ValueType<Vector4> : Fields<Vector4, 4> {
  static constexpr const char* kName = "Vector4";
  static constexpr Array kFields{
      {{"x", &Vector4::x}, {"y", &Vector4::y}, {"z", &Vector4::z}, {"w", &Vector4::w}}};
};
template <>
struct ValueType<Quaternion> : Fields<Quaternion, 4> {
  static constexpr const char* kName = "Quaternion";
  static constexpr Array kFields{
      {{"x", &Quaternion::x}, {"y", &Quaternion::y}, {"z", &Quaternion::z}, {"w", &Quaternion::w}}};
};
template <>
struct ValueType<Color> : Fields<Color, 4> {
  static constexpr const char* kName = "Color";
  static constexpr Array kFields{
      {{"r", &Color::r}, {"g", &Color::g}, {"b", &Color::b}, {"a", &Color::a}}};
};

template <>
struct ValueType<Rect> : Fields<Rect, 4> {
  static constexpr const char* kName = "Rect";
  static constexpr Array kFields{
      {{"x", &Rect::x}, {"y", &Rect::y}, {"width", &Rect::width}, {"height", &Rect::height}}};
};

}  // namespace orv::host::lua

namespace orv::host {
void BindMathValues(lua::Binder& b);
}  // namespace orv::host
