/*
 * Translates between layer names, indices and bit masks through one shared array of names. A
 * rename shows at the next lookup, but masks built earlier keep their bits.
 */
#include "host/scene/layer_mask.h"

#include <array>

#include "host/log/host_log.h"

namespace orv::host {
namespace {

using Names = std::array<std::string, LayerMask::kLayerCount>;

Names Defaults() {
  Names n;
  n[0] = "Default";
  n[1] = "TransparentFX";
  n[2] = "Ignore Raycast";
  n[4] = "Water";
  n[5] = "UI";
  return n;
}

Names& Table() {
  static Names names = Defaults();
  return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so without this test an empty name would match the first of
  // them, layer 3 in the default table.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (Table()[i] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return Table()[layer];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  unsigned mask = 0;
  for (std::string_view n : names) {
    const int layer = NameToLayer(n);
    // "Default" and "Water" give 1 | 16 = 17. The shift is unsigned because layer 31 uses the top
    // bit; its mask is negative as an int.
    if (layer >= 0) mask |= 1u << layer;
  }
  return static_cast<int>(mask);
}

void LayerMask::SetLayerName(int layer, std::string name) {
  if (layer < 0 || layer >= kLayerCount) {
    HostLog::LogError("Layer index out of range: " + std::to_string(layer));
    return;
  }
  Table()[layer] = std::move(name);
}

void LayerMask::ResetNames() { Table() = Defaults(); }

}  // namespace orv::host
