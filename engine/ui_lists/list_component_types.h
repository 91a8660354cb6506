#pragma once
// Registers the list views' components under their names, so that window templates and
// PluginStaticFunction::AddComponent can name them. Called once at start-up with the other
// interface types.

namespace orv {

void RegisterListComponentTypes();

}  // namespace orv
