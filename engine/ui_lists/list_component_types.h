#pragma once
// Registers the list views' and the rich text's components under their names, so that window
// templates and PluginStaticFunction::AddComponent can name them, and hands the rich text and the
// list to PluginStaticFunction's widget codes (RICHLABEL, SCROLLVIEW). Called once at start-up
// after the other interface types.

namespace orv {

void RegisterListComponentTypes();

}  // namespace orv
