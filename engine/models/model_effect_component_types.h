#pragma once
// The components that change a model's look for a while (flash, blinks, fades), registered under
// their class names so that they can be added and found by name on a model's object.

namespace orv {

void RegisterModelEffectComponentTypes();

}  // namespace orv
