#pragma once
// Holder of the one-shot loading functions run when the loading panel is ready (the driver
// registers the creation of the UI resource manager there). Main thread only.

#include <cstddef>
#include <functional>
#include <vector>

namespace orv {

class UILoadPanelControl {
 public:
  using VoidDelegate = std::function<void()>;
  static void RegisterLoadingFunction(VoidDelegate fn);
  // Runs the registered functions once and forgets them; nothing when none is registered. A
  // function registered while they run waits for the next call.
  static void Loading();
  static size_t PendingCount() { return loadingfunction.size(); }

 private:
  static inline std::vector<VoidDelegate> loadingfunction;
};

}  // namespace orv
