#include "engine/foundation/instance_registry.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace orv {
namespace {

struct Registry {
  std::mutex mu;
  std::vector<InstanceRegistry::ResetFunction> resets;  // in the order listed
};

// Never destroyed: singletons' destructors at process exit may still reach it.
Registry& R() {
  static auto* registry = new Registry();
  return *registry;
}

}  // namespace

void InstanceRegistry::Register(ResetFunction reset) {
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.mu);
  if (std::find(r.resets.begin(), r.resets.end(), reset) == r.resets.end())
    r.resets.push_back(reset);
}

void InstanceRegistry::Forget(ResetFunction reset) {
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.mu);
  std::erase(r.resets, reset);
}

bool InstanceRegistry::IsRegistered(ResetFunction reset) {
  Registry& r = R();
  std::lock_guard<std::mutex> g(r.mu);
  return std::find(r.resets.begin(), r.resets.end(), reset) != r.resets.end();
}

void InstanceRegistry::ResetAll() {
  Registry& r = R();
  for (;;) {
    ResetFunction reset = nullptr;
    {
      std::lock_guard<std::mutex> g(r.mu);
      if (r.resets.empty()) return;
      reset = r.resets.back();
      r.resets.pop_back();
    }
    // Unlocked: a reset may destroy instances that forget themselves or make others.
    reset();
  }
}

}  // namespace orv
