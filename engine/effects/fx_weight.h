#pragma once
// How long an effect's template matters to its callers: kept across scene loads, dropped with
// the scene, or belonging to the 2D interface (never cached; exempt from the particle budget).

namespace orv {

enum class FxWeight : int { DontDestroyOnLoad = 0, DestroyOnLoad = 1, UI = 2, MainUI = 3 };

}  // namespace orv
