#pragma once
// An event of the interface controls with run-time listeners: add, remove all, invoke (in the
// order added). A listener added or removed while the event runs takes effect at the next
// invoke. Main thread only.

#include <functional>
#include <vector>

namespace orv::host {

template <typename... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;
  void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  void Invoke(Args... args) const {
    const std::vector<Listener> run = listeners_;
    for (const auto& l : run)
      if (l) l(args...);
  }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace orv::host
