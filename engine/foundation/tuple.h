#pragma once
// Small mutable records of two, three or four items. They have no equality of their own; managers
// share them through std::shared_ptr, so a change through one holder is seen by every holder.

#include <utility>

namespace orv {

template <typename... T>
class Tuple;

template <typename T1, typename T2>
class Tuple<T1, T2> {
 public:
  Tuple(T1 item1, T2 item2) : Item1(std::move(item1)), Item2(std::move(item2)) {}
  T1 Item1;
  T2 Item2;
};

template <typename T1, typename T2, typename T3>
class Tuple<T1, T2, T3> {
 public:
  Tuple() : Item1(), Item2(), Item3() {}
  Tuple(T1 item1, T2 item2, T3 item3)
      : Item1(std::move(item1)), Item2(std::move(item2)), Item3(std::move(item3)) {}
  T1 Item1;
  T2 Item2;
  T3 Item3;
};

template <typename T1, typename T2, typename T3, typename T4>
class Tuple<T1, T2, T3, T4> {
 public:
  Tuple(T1 item1, T2 item2, T3 item3, T4 item4)
      : Item1(std::move(item1)),
        Item2(std::move(item2)),
        Item3(std::move(item3)),
        Item4(std::move(item4)) {}
  T1 Item1;
  T2 Item2;
  T3 Item3;
  T4 Item4;
};

}  // namespace orv
