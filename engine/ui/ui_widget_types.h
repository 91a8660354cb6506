#pragma once
// The interface framework's component types by name, in one list: what object templates (atlas
// templates, window layouts) and AddComponent by name may use of the engine's widgets. The runner
// calls it at start-up beside the host's lists, tests in their set-up. The rich text and the list
// views register with RegisterListComponentTypes.

namespace orv {

void RegisterUIWidgetTypes();

}  // namespace orv
