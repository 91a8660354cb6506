/*
 * Answers lookups by scanning one constant table, in which a layer's index is its place in the
 * drawing order and its id a separate field.
 */
#include "host/render/sorting_layer.h"

#include <array>

namespace orv::host {
namespace {

struct Layer {
  int id;
  const char* name;
};

constexpr std::array<Layer, 2> kLayers{{{0, "Default"}, {1, "UI"}}};

}  // namespace

int SortingLayer::NameToID(std::string_view name) {
  for (const Layer& l : kLayers)
    if (name == l.name) return l.id;
  return -1;
}

std::string SortingLayer::IDToName(int id) {
  for (const Layer& l : kLayers)
    if (l.id == id) return l.name;
  return {};
}

bool SortingLayer::IsValid(int id) { return !IDToName(id).empty(); }

int SortingLayer::GetLayerValueFromID(int id) {
  for (size_t i = 0; i < kLayers.size(); ++i)
    if (kLayers[i].id == id) return static_cast<int>(i);
  // The first layer's value too, so the result alone cannot tell an unknown id, or a name turned
  // into -1, from it.
  return 0;
}

int SortingLayer::GetLayerValueFromName(std::string_view name) {
  return GetLayerValueFromID(NameToID(name));
}

int SortingLayer::count() { return static_cast<int>(kLayers.size()); }

}  // namespace orv::host
