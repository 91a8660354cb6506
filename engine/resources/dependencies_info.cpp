/*
 * Maps dependency kinds to their names and back, and keeps the per-kind bundle lists under those
 * names. Adding turns the kind into its key; reading parses each key back into a kind and
 * compares.
 */
#include "engine/resources/dependencies_info.h"

#include <algorithm>
#include <array>

#include "engine/log/q_log.h"

namespace orv {
namespace {

// Indexed by the enum's value in both directions, so the order must follow DependenciesType:
// "Atlas" sits at index 4 because Atlas is 4.
constexpr std::array<std::string_view, 7> kNames = {"Normal", "Scene", "UI",  "Effect",
                                                    "Atlas",  "Model", "Icon"};

}  // namespace

std::string_view DependenciesTypeName(DependenciesType type) {
  return kNames[static_cast<size_t>(type)];
}

std::optional<DependenciesType> ParseDependenciesType(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<DependenciesType>(i);
  }
  return std::nullopt;
}

void DependenciesInfo::ApendDependencies(DependenciesType type, const std::string& dependency) {
  if (!dependenciesinfoDic) dependenciesinfoDic.emplace();
  auto& list = (*dependenciesinfoDic)[std::string(DependenciesTypeName(type))];
  if (std::find(list.begin(), list.end(), dependency) == list.end()) list.push_back(dependency);
}

std::vector<std::string> DependenciesInfo::GetDependencies(DependenciesType type) const {
  std::vector<std::string> out;
  if (!dependenciesinfoDic) return out;
  for (const auto& [key, names] : *dependenciesinfoDic) {
    // Walking all keys instead of looking one up means an unknown key is logged whichever type was
    // asked for.
    auto parsed = ParseDependenciesType(key);
    if (!parsed) {
      QLog::LogError("DependenciesInfo.GetDependencies unknown dependency type [{0}]", key);
      continue;
    }
    if (*parsed == type) out.insert(out.end(), names.begin(), names.end());
  }
  return out;
}

}  // namespace orv
