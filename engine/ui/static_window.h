#pragma once
// One window as the window manager keeps it, from the request to its removal: the layout it is
// made from, its Lua table, its panel index and activity, the template keep time and where the
// load stands. `LoadingState` is where a pending load stands.
//
// Owned (shared) by the window manager's live and loading tables and by the batch that loads
// its template. Main thread only.

#include <memory>
#include <string>

#include "host/lua/ref.h"
#include "host/scene/scene_object.h"

namespace orv {

class UGUIPanel;

enum class LoadingState : int { Nomal = 0, Loading = 1, BreakLoading = 2 };

class StaticWindow : public std::enable_shared_from_this<StaticWindow> {
 public:
  std::string LayoutName;
  std::shared_ptr<UGUIPanel> PanelBase;
  host::lua::TableRef LuaTable;
  int PanelIndex = -1;
  bool Active = true;
  int WindowGroup = -1;
  float TimeOut = 0;
  LoadingState loadingState = LoadingState::Nomal;
  float ShowTime = -1;
  bool LayoutReady = false;
  bool PanelResourceReady = false;
  bool Loading = true;
  std::shared_ptr<host::SceneObject> OBJ;
  bool ResourceInit = false;

  // Both absent, or both present with the same layout and index.
  static bool op_Equality(const StaticWindow* a, const StaticWindow* b);
  static bool op_Inequality(const StaticWindow* a, const StaticWindow* b) {
    return !op_Equality(a, b);
  }

  // Releases the table, forgets the layout and the panel.
  void Clear();
  bool AllResourceReady() const { return LayoutReady && PanelResourceReady; }
  void LayoutReadyCallback();
  void PanelResourceReadyCallback();
  void AllResourceReadyCallback();
  // Closes a window requested inactive at once; shows an active one ("__OnDisplay").
  void InitWindowResource();
  void UnLockRes();
  // The template could not be had: the window leaves the loading table (logged with `why`) and
  // its table is released, so that the next request for its index loads again.
  void LoadWindowError(const std::string& why = {});
};

}  // namespace orv
