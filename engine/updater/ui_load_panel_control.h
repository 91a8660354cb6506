#pragma once
// Holder of the one-shot loading functions run when the loading panel is ready (the driver
// registers the creation of the UI resource manager there). A registration answers a handle that
// removes it again, the way an event's remove operation takes its handler back. The control object
// itself (Instance) carries no state: it is made on first use and lives for the process. Main
// thread only.

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace orv {

class UILoadPanelControl {
 public:
  using VoidDelegate = std::function<void()>;
  // Adds a handler; its handle (never 0), or 0 for an empty function, which is not added.
  static int RegisterLoadingFunction(VoidDelegate fn);
  // Takes a registered handler back before it ran; false for an unknown or spent handle.
  static bool RemoveLoadingFunction(int handle);
  // Runs the registered functions once and forgets them; nothing when none is registered. A
  // function registered while they run waits for the next call.
  static void Loading();
  static size_t PendingCount() { return loadingfunction.size(); }
  static UILoadPanelControl& Instance();

 private:
  static inline std::vector<std::pair<int, VoidDelegate>> loadingfunction;
  static inline int next_handle_ = 0;
};

}  // namespace orv
