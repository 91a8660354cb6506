#pragma once
// The products that turn a scene's static articles into scene objects: each holds the data it
// works on (`data`, none at creation) and builds from it when executed. SceneProductFactory holds
// one product per type, made on first use, so every product is a single process-wide instance.
// Main thread only.

#include <functional>
#include <memory>
#include <vector>

namespace orv {

template <typename T>
class BaseProduct {
 public:
  using Handler = std::function<void()>;

  virtual ~BaseProduct() = default;

  // Drops the data and empties the data list.
  virtual void Clear() {
    data = T{};
    if (!dataList.empty()) dataList.clear();
  }
  // Takes `value` as the data, then calls `initlizedComplate` when set.
  virtual void Init(T value) {
    data = std::move(value);
    if (initlizedComplate) initlizedComplate();
  }
  virtual void Execute() = 0;

  const std::vector<T>& DataList() const { return dataList; }

  T data{};
  std::vector<T> dataList;
  Handler initlizedComplate;
};

template <typename P>
class SceneProductFactory {
 public:
  // The one product of type P, made with its default constructor on the first call.
  static P& CreateProduct() {
    static P product;
    return product;
  }
};

}  // namespace orv
