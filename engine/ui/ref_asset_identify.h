#pragma once
// The shared shape of the reference markers of a scene object (atlas names, icon sets): the keys
// this object has counted, each once. AddRef of a new key counts it (Derived::Count); destroying
// the object gives every count back (Derived::Uncount). A copy of the object starts with no keys:
// it has counted nothing yet.
//
// At most one marker of a kind per object. Main thread only.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/scene/scene_object.h"

namespace orv {

template <typename Derived>
class RefAssetIdentify : public host::Component {
 public:
  RefAssetIdentify() { keys_.reserve(2); }

  void AddRef(const std::string& refstr) {
    if (std::find(keys_.begin(), keys_.end(), refstr) != keys_.end()) return;
    keys_.push_back(refstr);
    Derived::Count(refstr);
  }
  // The last counted key, taken off the stack (its count is not given back); none when empty.
  std::optional<std::string> GetRef() {
    if (keys_.empty()) return std::nullopt;
    std::string last = std::move(keys_.back());
    keys_.pop_back();
    return last;
  }
  const std::vector<std::string>& keys() const { return keys_; }

  void OnDestroy() override {
    while (auto key = GetRef()) Derived::Uncount(*key);
  }
  bool ConflictsWith(const Component& existing) const override {
    return host::IsKind<Derived>(existing);
  }
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Derived>(); }

 private:
  // Used as a stack: the last counted key at the back.
  std::vector<std::string> keys_;
};

}  // namespace orv
