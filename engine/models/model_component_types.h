#pragma once
// The components of the model system that objects and AddComponent may name, registered under
// their class names.

namespace orv {

void RegisterModelComponentTypes();

}  // namespace orv
