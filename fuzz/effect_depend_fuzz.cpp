// Feeds arbitrary bytes to the effect dependency list reader, then runs the dependency closure of
// every listed effect. Traps when a closure lists a name that no record lists, or more names
// than all the records' lists together (each path is expanded once per closure, so cycles and
// diamonds stay bounded).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/effects/fx_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto deps = orv::FxManager::ParseEffectDependency(std::vector<uint8_t>(data, data + size), error);
  if (!deps) {
    if (error.empty()) std::abort();
    return 0;
  }
  std::set<std::string> listed;
  size_t total = 0;
  std::vector<std::string> keys;
  for (const auto& [key, info] : deps->dependenciesDictionary) {
    keys.push_back(key);
    if (!info.dependenciesinfoDic) continue;
    auto effect = info.dependenciesinfoDic->find("Effect");
    if (effect == info.dependenciesinfoDic->end()) continue;
    total += effect->second.size();
    listed.insert(effect->second.begin(), effect->second.end());
  }
  for (const auto& key : keys) {
    std::vector<std::string> closure;
    orv::FxManager::GetAllDepenList(*deps, key, closure);
    if (closure.size() > total) std::abort();
    for (const auto& name : closure)
      if (!listed.contains(name)) std::abort();
  }
  return 0;
}
