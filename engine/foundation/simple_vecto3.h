#pragma once
// A value record of three doubles: the stored form of a 3-vector property of scene data.

namespace orv {

struct SimpleVecto3 {
  double x = 0, y = 0, z = 0;

  SimpleVecto3() = default;
  SimpleVecto3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  bool operator==(const SimpleVecto3&) const = default;
};

}  // namespace orv
