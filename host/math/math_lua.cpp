/*
 * Gives Lua scripts arithmetic, methods and constructors for the host's vector, quaternion and
 * color values. BindMathValues declares each type through the binder, then sets __mul by hand on
 * three of the metatables, because multiplication has to look at the operands on the Lua stack
 * before it knows what to do. The small templates and wrappers give the binder plain functions
 * with one fixed signature.
 */
#include "host/math/math_lua.h"

namespace orv::host {
namespace {

template <typename T>
T Add(const T& a, const T& b) {
  return a + b;
}
template <typename T>
T Sub(const T& a, const T& b) {
  return a - b;
}
template <typename T>
T Neg(const T& a) {
  return -a;
}
// __mul with the number on either side.
template <typename T>
int Mul(lua_State* L) {
  // Lua passes operands in source order, so 2 * v arrives with the number at 1 and the table at 2,
  // giving v = 2 and k = 1. With two tables k is 2, and luaL_checknumber raises a Lua error.
  int v = lua_istable(L, 1) ? 1 : 2;
  int k = v == 1 ? 2 : 1;
  T out = lua::Stack<T>::Get(L, v) * static_cast<float>(luaL_checknumber(L, k));
  lua::Stack<T>::Push(L, out);
  return 1;
}
int QuaternionMul(lua_State* L) {
  Quaternion q = lua::Stack<Quaternion>::Get(L, 1);
  // A right operand that is not a quaternion is read as a Vector3 and rotated, so the result type
  // follows the operand.
  if (lua::Stack<Quaternion>::Is(L, 2)) {
    lua::Stack<Quaternion>::Push(L, q * lua::Stack<Quaternion>::Get(L, 2));
  } else {
    lua::Stack<Vector3>::Push(L, q * lua::Stack<Vector3>::Get(L, 2));
  }
  return 1;
}
Quaternion EulerV(const Vector3& e) { return Quaternion::Euler(e); }
// A function pointer carries no default arguments, so the wrapper fixes up at Vector3::up().
Quaternion LookRotation(const Vector3& f) { return Quaternion::LookRotation(f); }
Vector3 Zero3() { return Vector3::zero(); }
Vector3 One3() { return Vector3::one(); }
Vector3 Up3() { return Vector3::up(); }
Vector3 Forward3() { return Vector3::forward(); }
Vector3 Right3() { return Vector3::right(); }
Quaternion Identity() { return Quaternion::identity(); }

}  // namespace

void BindMathValues(lua::Binder& b) {
  b.Value<Vector2>()
      .Method<&Vector2::magnitude>("Magnitude")
      .Method<&Vector2::normalized>("Normalized")
      .Meta<&Add<Vector2>>("__add")
      .Meta<&Sub<Vector2>>("__sub")
      .Meta<&Neg<Vector2>>("__unm");
  lua_State* L = b.L();
  // Value<Vector2>() has to run first, since the metatable is looked up by name. lua_setfield pops
  // the function and lua_pop the metatable, which leaves the stack balanced.
  luaL_getmetatable(L, "Vector2");
  lua_pushcfunction(L, &Mul<Vector2>);
  lua_setfield(L, -2, "__mul");
  lua_pop(L, 1);

  b.Value<Vector3>()
      .Method<&Vector3::magnitude>("Magnitude")
      .Method<&Vector3::sqrMagnitude>("SqrMagnitude")
      .Method<&Vector3::normalized>("Normalized")
      .Static<&Vector3::Dot>("Dot")
      .Static<&Vector3::Cross>("Cross")
      .Static<&Vector3::Distance>("Distance")
      .Static<&Vector3::Lerp>("Lerp")
      .Static<&Vector3::Angle>("Angle")
      .Static<&Zero3>("Zero")
      .Static<&One3>("One")
      .Static<&Up3>("Up")
      .Static<&Forward3>("Forward")
      .Static<&Right3>("Right")
      .Meta<&Add<Vector3>>("__add")
      .Meta<&Sub<Vector3>>("__sub")
      .Meta<&Neg<Vector3>>("__unm");
  luaL_getmetatable(L, "Vector3");
  lua_pushcfunction(L, &Mul<Vector3>);
  lua_setfield(L, -2, "__mul");
  lua_pop(L, 1);

  b.Value<Quaternion>()
      .Static<&EulerV>("Euler")
      .Static<&Quaternion::AngleAxis>("AngleAxis")
      .Static<&LookRotation>("LookRotation")
      .Static<&Quaternion::Inverse>("Inverse")
      .Static<&Quaternion::Slerp>("Slerp")
      .Static<&Quaternion::Angle>("Angle")
      .Static<&Identity>("Identity")
      .Method<&Quaternion::eulerAngles>("EulerAngles");
  luaL_getmetatable(L, "Quaternion");
  lua_pushcfunction(L, &QuaternionMul);
  lua_setfield(L, -2, "__mul");
  lua_pop(L, 1);

  b.Value<Color>().Static<&Color::Lerp>("Lerp");
  b.Value<Vector4>();
}

}  // namespace orv::host
