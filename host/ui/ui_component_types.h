#pragma once
// The interface toolkit's component types by name, in one list: what object templates,
// AddComponent by name and GetComponent by name may use of the toolkit (and the UI camera's
// Camera). The runner calls it at start-up, tests in their set-up.

namespace orv::host {

void RegisterUIComponentTypes();

}  // namespace orv::host
