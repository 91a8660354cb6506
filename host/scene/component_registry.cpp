/*
 * Keeps the known component types in one process-wide vector and searches it from the front, by
 * name or by run-time type. Register fills it; until then lookups find nothing. Creation by name
 * reports a miss in the log, while lookups by type leave the miss to the caller.
 */
#include "host/scene/component_registry.h"

#include <algorithm>
#include <string>

#include "host/log/host_log.h"
#include "host/scene/component.h"

namespace orv::host {
namespace {

struct Entry {
  std::string name;
  std::type_index type;
  ComponentRegistry::Factory factory;
};

std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

// The result points into the vector, so use it before the next Register or Clear.
const Entry* ByName(std::string_view name) {
  for (const Entry& e : Entries())
    if (e.name == name) return &e;
  return nullptr;
}

// Matches the exact type only: an unregistered subclass does not find its base's entry. If one
// type has two names, the earlier entry wins.
const Entry* ByType(std::type_index type) {
  for (const Entry& e : Entries())
    if (e.type == type) return &e;
  return nullptr;
}

}  // namespace

void ComponentRegistry::Register(std::string name, std::type_index type, Factory factory) {
  auto& entries = Entries();
  // Erasing and then appending moves a repeated name to the end: A, B, then A again leaves B, A.
  // That is also the order of names().
  std::erase_if(entries, [&](const Entry& e) { return e.name == name; });
  entries.push_back({std::move(name), type, std::move(factory)});
}

std::shared_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  const Entry* e = ByName(name);
  if (!e) {
    HostLog::LogError("Unknown component type: " + std::string(name));
    return nullptr;
  }
  return e->factory();
}

std::shared_ptr<Component> ComponentRegistry::CreateSameType(const Component& component) {
  const Entry* e = ByType(typeid(component));
  return e ? e->factory() : nullptr;
}

std::string ComponentRegistry::NameOf(const Component& component) {
  const Entry* e = ByType(typeid(component));
  return e ? e->name : std::string();
}

bool ComponentRegistry::Contains(std::string_view name) { return ByName(name) != nullptr; }

std::vector<std::string> ComponentRegistry::names() {
  std::vector<std::string> out;
  for (const Entry& e : Entries()) out.push_back(e.name);
  return out;
}

void ComponentRegistry::Clear() { Entries().clear(); }

}  // namespace orv::host
