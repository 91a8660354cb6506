#pragma once
// The components that change a model's look for a while (flash, blinks, fades) and the light chain
// on a model's bones, registered under their class names so that they can be added and found by
// name on a model's object.

namespace orv {

void RegisterModelEffectComponentTypes();

// Every effect component: those the templates name (RegisterAssetComponentTypes) and those added
// to models. The runner calls it before any template is instantiated.
void RegisterEffectComponentTypes();

}  // namespace orv
