#pragma once
// Shares ClientInfo's one switches hook (OnSwitchesRead) among the owners of the switches: each
// owner adds itself under its own name, and every ReadDebugConfig then hands the switches to all
// of them, after whatever hook was installed before the first Add. Adding the same name again
// replaces that owner's listener, so an owner may add itself on every start. Main thread only,
// like the configuration reads.
//
// The fan-out sits on top of OnSwitchesRead; a later plain assignment to OnSwitchesRead replaces
// it, and the next Add puts it back on top of the new hook.

#include <functional>
#include <string>

#include "engine/core/client_info.h"

namespace orv {

class ConfigSwitchListeners {
 public:
  using Listener = std::function<void(const ClientEngineSwitches&)>;

  static void Add(const std::string& owner, Listener listener);
  static void Remove(const std::string& owner);
  static bool Has(const std::string& owner);
  // Adds the logger's output switches (owner "QLog"): the logger sits below the configuration and
  // cannot add itself, so the driver adds it right after opening the logs.
  static void AddLogger();
};

}  // namespace orv
