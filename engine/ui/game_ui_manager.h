#pragma once
// The window manager: owner of the interface's scene roots ("GUI", the template root "Template",
// the UI root "UI Root", the event system) and of every Lua-driven window. The logic opens a
// window with ShowWindow(description table): the manager keeps one record per panel index, asks
// the UI resource manager for the layout's template, gives each waiting window its own copy,
// binds it to its table through UGUIPanel and destroys the copy when the window is closed.
//
// A component on "GUI", made by the first use of Instance() and kept across scene loads; once
// destroyed, Instance() answers null for the rest of the process. Template completions may run
// inside ShowWindow, so the first hooks can run inside the Lua call that asked for the window.
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/static_window.h"
#include "host/lua/ref.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"

namespace orv {

class UGUIPanel;
class UGUIRoot;

class GameUIManager : public host::Component {
 public:
  using WindowPtr = std::shared_ptr<StaticWindow>;

  static inline std::map<int, std::vector<WindowPtr>> m_WindowGroupShowList;
  static inline float ShowWindowSameTimeLimit = 0.05f;
  int WindowGroupKey = 0;

  // Made on first use; null once destroyed.
  static std::shared_ptr<GameUIManager> Instance();
  // The UIHelper delegates (made once, installed again on every call).
  static void InitlizeManager();
  // Runs last in the manager's teardown (before Instance() starts answering null): scene input
  // fills it when it starts, so that the end of the interface ends scene input too.
  static inline std::function<void()> onTearDown;
  // A fresh engine: forgets the manager (the host's reset destroys its objects) and the window
  // groups, so that the next Instance() makes a new one. Listed in the InstanceRegistry at
  // creation.
  static void Reset();

  std::shared_ptr<UGUIRoot> GetUGUIRoot() const { return m_UGUIRoot; }
  std::shared_ptr<host::Transform> UGUIRootTransform() const;
  std::shared_ptr<host::Transform> UITamplate() const { return m_UITamplate; }
  std::shared_ptr<host::Transform> GUITransform() const { return m_GUI; }

  // The Lua form: "layout_name", "panel_index", "panel_time_out" (and "__Argv" for the panel).
  // A missing or non-numeric index or time-out throws (a Lua error for the script).
  void ShowWindowLua(const host::lua::TableRef& tb, bool active);
  void ShowWindow(const std::string& layout, int panelIndex, float timeOut, bool active,
                  const host::lua::TableRef& tb);
  void ShowCacheWindow(const std::string& layout, int panelIndex, float timeOut, bool active) {
    ShowWindow(layout, panelIndex, timeOut, active, {});
  }
  void ShowWindowPanel(const std::shared_ptr<UGUIPanel>& panel, bool active);
  std::shared_ptr<UGUIPanel> GetWindow(int panelIndex) const;
  WindowPtr GetStaticWindow(int panelIndex) const;
  void RemoveWindow(int panelIndex);
  void RemoveStaticWin(int panelIndex) { m_UIStaticWindows.erase(panelIndex); }
  void SetStaticWindow(const std::string& name, const WindowPtr& window);
  void LoadWindowCallBack(const std::shared_ptr<host::SceneObject>& templ,
                          const std::string& windowName);
  void InitWindow(const std::shared_ptr<host::SceneObject>& copy, const WindowPtr& window);
  // The border sprites of the UI root from "bg_ditu1.png" and "bg_ditu2.png" (once).
  void SetBgSprite();

  // A window whose template cannot be had leaves the loading table (when it is the one waiting
  // there) with an error line; its table is released.
  void DropLoadingWindow(StaticWindow& window, const std::string& why);

  const std::map<int, WindowPtr>& liveWindows() const { return m_UIStaticWindows; }
  const std::map<int, WindowPtr>& loadingWindows() const { return m_LoadingWindow; }
  const std::shared_ptr<host::SceneObject>& eventSystemObject() const { return event_system_; }

  void OnDestroy() override;
  std::shared_ptr<Component> Clone() const override { return nullptr; }

 private:
  static std::shared_ptr<GameUIManager> Create();

  static inline std::weak_ptr<GameUIManager> m_Instance;
  static inline bool destory = false;

  std::shared_ptr<host::SceneObject> event_system_;
  std::shared_ptr<UGUIRoot> m_UGUIRoot;
  std::shared_ptr<host::Transform> m_UITamplate;
  std::shared_ptr<host::Transform> m_GUI;
  std::map<int, WindowPtr> m_UIStaticWindows;
  std::map<int, WindowPtr> m_LoadingWindow;
  std::vector<int> m_Remove;
};

}  // namespace orv
