#pragma once
// The components effect templates, cinematic assets and camera assets carry, registered under the
// names the templates use (their "data" read through OnDeserialize).

namespace orv {

void RegisterAssetComponentTypes();

}  // namespace orv
