#pragma once
// The table of layer names (32 layers) and layer masks. The host's defaults are 0 "Default",
// 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI"; the runner or a test names the rest.
// Main thread only.

#include <initializer_list>
#include <string>
#include <string_view>

namespace orv::host {

class LayerMask {
 public:
  static constexpr int kLayerCount = 32;
  // -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  // Empty when the layer is unnamed or out of range.
  static std::string LayerToName(int layer);
  // Bits of the named layers; unknown names are skipped.
  static int GetMask(std::initializer_list<std::string_view> names);
  // Out-of-range layers are refused with an error.
  static void SetLayerName(int layer, std::string name);
  static void ResetNames();
};

}  // namespace orv::host
