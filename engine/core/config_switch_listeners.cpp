#include "engine/core/config_switch_listeners.h"

#include <map>
#include <utility>

#include "engine/log/q_log.h"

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

// The configuration's output switches of the logger: each one is cleared by the read first, so
// an absent key means off.
void TakeLogSwitches(const ClientEngineSwitches& s) {
  QLog::SetOutToConsole(s.out_to_console);
  QLog::SetOutToFile(s.out_to_file);
  QLog::SetOutToLogServer(s.out_log_to_server);
  QLog::SetLogByStreamWrite(s.log_by_stream_write);
  QLog::SetLogByAgent(s.log_by_agent_write);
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

void ConfigSwitchListeners::AddLogger() { Add("QLog", &TakeLogSwitches); }

}  // namespace orv
