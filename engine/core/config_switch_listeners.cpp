#include "engine/core/config_switch_listeners.h"

#include <map>
#include <utility>

namespace orv {
namespace {

using Listeners = std::map<std::string, ConfigSwitchListeners::Listener>;

Listeners& All() {
  static Listeners listeners;
  return listeners;
}

// The hook installed into ClientInfo: the previous hook first, then the owners by name.
struct FanOut {
  ConfigSwitchListeners::Listener previous;
  void operator()(const ClientEngineSwitches& s) const {
    if (previous) previous(s);
    // A listener may add or remove owners; run over a copy.
    Listeners copy = All();
    for (const auto& [name, listener] : copy) {
      if (listener) listener(s);
    }
  }
};

void EnsureInstalled() {
  if (ClientInfo::OnSwitchesRead.target<FanOut>() != nullptr) return;
  ClientInfo::OnSwitchesRead = FanOut{std::move(ClientInfo::OnSwitchesRead)};
}

}  // namespace

void ConfigSwitchListeners::Add(const std::string& owner, Listener listener) {
  All()[owner] = std::move(listener);
  EnsureInstalled();
}

void ConfigSwitchListeners::Remove(const std::string& owner) { All().erase(owner); }

bool ConfigSwitchListeners::Has(const std::string& owner) {
  return All().count(owner) != 0 && ClientInfo::OnSwitchesRead.target<FanOut>() != nullptr;
}

}  // namespace orv
