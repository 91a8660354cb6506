#pragma once
// The game's render layers, named in one table before the engine reads them by name
// (CommonConst::InitLayers, when the driver is made). The host's own defaults stay (Water is 4).

namespace orv::app {

void NameGameLayers();

}  // namespace orv::app
