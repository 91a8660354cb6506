#pragma once
// The sorting layers of 2D drawing, in drawing order: "Default" (id 0) then "UI" (id 1). A
// canvas names its layer by name or id; its value (the position in the order) sorts canvases
// before their sorting order does. Fixed at build time, like the project settings they stand
// for. Main thread only.

#include <string>
#include <string_view>

namespace orv::host {

class SortingLayer {
 public:
  // The id of a name; -1 when no layer has it.
  static int NameToID(std::string_view name);
  // The name of an id; empty when no layer has it.
  static std::string IDToName(int id);
  static bool IsValid(int id);
  // The position in the drawing order; 0 for an unknown id.
  static int GetLayerValueFromID(int id);
  static int GetLayerValueFromName(std::string_view name);
  static int count();
};

}  // namespace orv::host
