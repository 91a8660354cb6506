#pragma once
// The dependencies of one main asset (a window layout, a scene asset, an effect template): for
// each kind of dependency, by the kind's member name, the names of the bundles it needs. Read from
// the build's dependency lists; main thread only.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

enum class DependenciesType {
  Normal = 0,
  Scene = 1,
  UI = 2,
  Effect = 3,
  Atlas = 4,
  Model = 5,
  Icon = 6
};

// "Normal", "Scene", ... ; and back (none for a name that is no member).
std::string_view DependenciesTypeName(DependenciesType type);
std::optional<DependenciesType> ParseDependenciesType(std::string_view name);

class DependenciesInfo {
 public:
  using Map = std::map<std::string, std::vector<std::string>>;

  // Adds the name under the type unless it is listed there already; makes the map when absent.
  void ApendDependencies(DependenciesType type, const std::string& dependency);
  // A new list with the names of every entry keyed by the type's member name; empty without a
  // map. A key that is no member name is logged as an error and skipped.
  std::vector<std::string> GetDependencies(DependenciesType type) const;
  void ClearDependencies() { dependenciesinfoDic.reset(); }

  // Absent until the first entry.
  std::optional<Map> dependenciesinfoDic;
};

}  // namespace orv
