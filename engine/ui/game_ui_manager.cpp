/*
 * Builds the interface's scene roots and takes each window from request to removal. ShowWindow
 * files a record in the loading table and asks for the template; LoadWindowCallBack copies the
 * template for the records waiting on that layout, and InitWindow binds each copy to a panel and
 * enters the record in the live table. RemoveWindow runs the closing hooks and destroys the copy.
 * Both tables are keyed by panel index. Hooks and template completions can call back into the
 * manager, so the tables may change in the middle of a method.
 */
#include "engine/ui/game_ui_manager.h"

#include <charconv>
#include <exception>
#include <stdexcept>

#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/instance_registry.h"
#include "engine/foundation/ui_helper.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/resources/sync_res_loader.h"
#include "engine/ui/ugui_panel.h"
#include "engine/ui/ugui_root.h"
#include "engine/ui/ugui_tool.h"
#include "engine/ui/ui_object_util.h"
#include "engine/ui/ui_resource_manager.h"
#include "host/assets/asset_types.h"
#include "host/scene/layer_mask.h"
#include "host/ui/event_system.h"
#include "host/ui/rect_transform.h"
#include "host/ui/standalone_input_module.h"

namespace orv {

namespace {

constexpr const char* kEventSystemName = "EventSystem";

int UILayerIndex() {
  const int layer = host::LayerMask::NameToLayer("UI");
  // An unknown layer name gives a negative index, which is no valid layer; layer 0 stands in.
  return layer < 0 ? 0 : layer;
}

// The text form of a description field, as the script gave it (numbers as Lua prints them).
std::string FieldText(const host::lua::TableRef& tb, const char* key) {
  lua_State* L = tb.state();
  const int top = lua_gettop(L);
  tb.Push(L);
  lua_getfield(L, -1, key);
  std::string text;
  // lua_tolstring gives null for other types, so the test must come first. A missing field
  // therefore ends as empty text, which both parsers reject. Converting a number changes only the
  // copy on the stack, not the script's table.
  if (lua_type(L, -1) == LUA_TNUMBER || lua_type(L, -1) == LUA_TSTRING) {
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    text.assign(s, n);
  }
  // Returns the stack to its height on entry, dropping the table and the field whichever branch
  // ran.
  lua_settop(L, top);
  return text;
}

int ParseIndex(const std::string& text, const char* key) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be one int: "12" gives 12, while "", "12a", "12.0" and a value beyond the
  // int range throw.
  if (text.empty() || ec != std::errc() || at != end)
    throw std::invalid_argument(std::string("ShowWindow: \"") + key + "\" is not an integer: \"" +
                                text + "\"");
  return value;
}

float ParseSeconds(const std::string& text, const char* key) {
  try {
    size_t used = 0;
    const float value = std::stof(text, &used);
    // std::stof stops at the first character it cannot use: "1.5s" uses 3 of 4 characters and
    // falls through to the error below. Its own exceptions, for empty or out-of-range text, are
    // swallowed so that the script gets the message naming the key.
    if (used == text.size()) return value;
  } catch (const std::exception&) {
  }
  throw std::invalid_argument(std::string("ShowWindow: \"") + key + "\" is not a number: \"" +
                              text + "\"");
}

}  // namespace

// ---- Creation ------------------------------------------------------------------------------

std::shared_ptr<GameUIManager> GameUIManager::Instance() {
  // Tested before anything else, because a late call during shutdown would otherwise find the weak
  // reference expired and build a whole new interface.
  if (destory) return nullptr;
  if (auto live = m_Instance.lock()) return live;
  return Create();
}

void GameUIManager::Reset() {
  destory = false;
  m_Instance.reset();
  m_WindowGroupShowList.clear();
}

std::shared_ptr<GameUIManager> GameUIManager::Create() {
  auto templ = host::SceneObject::Create("Template");

  std::shared_ptr<host::SceneObject> gui = host::SceneObject::Find("GUI");
  if (!gui) gui = host::SceneObject::Create("GUI");
  gui->SetLayer(UILayerIndex());
  auto manager = gui->AddComponent<GameUIManager>();
  if (!manager) manager = gui->GetComponent<GameUIManager>();
  // Set before the roots are built, so that a call to Instance() from one of the steps below finds
  // this manager instead of starting a second Create().
  m_Instance = manager;
  InstanceRegistry::Register(&Reset);
  manager->m_GUI = gui->transform();
  gui->transform()->SetLocalPosition(host::Vector3(-2000, -2000, 0));
  host::Object::DontDestroyOnLoad(gui);

  // The template root keeps the loaded templates, inactive, below the UI root.
  host::RectTransform* rt = host::RectTransform::Of(templ->transform().get());
  if (rt == nullptr) {
    templ->AddComponent<host::RectTransform>();
  }
  templ->transform()->SetLocalRotation(host::Quaternion::identity());
  manager->m_UITamplate = templ->transform();

  // An existing "UI Root" serves as the root (with a UGUIRoot added when it lacks one).
  if (auto existing = host::SceneObject::Find("UI Root")) {
    manager->m_UGUIRoot = existing->GetComponent<UGUIRoot>();
    if (!manager->m_UGUIRoot) manager->m_UGUIRoot = existing->AddComponent<UGUIRoot>();
  } else {
    manager->m_UGUIRoot = UGUITool::CreateScenode<UGUIRoot>("UI Root", gui->transform(), 0);
  }
  if (manager->m_UGUIRoot) {
    templ->transform()->SetParent(manager->m_UGUIRoot->transform(), false);
    templ->transform()->SetLocalPosition(host::Vector3(0, 0, 0));
    templ->transform()->SetLocalScale(host::Vector3(1, 1, 1));
  }

  std::shared_ptr<host::SceneObject> events = host::SceneObject::Find(kEventSystemName);
  if (!events) events = host::SceneObject::Create(kEventSystemName);
  host::Object::DontDestroyOnLoad(events);
  // Each component is added only when the object lacks it, so an event system already in the scene
  // keeps its own and is not given a double.
  if (!events->GetComponent<host::EventSystem>()) events->AddComponent<host::EventSystem>();
  if (!events->GetComponent<host::StandaloneInputModule>())
    events->AddComponent<host::StandaloneInputModule>();
  manager->event_system_ = events;

  InitlizeManager();
  return manager;
}

void GameUIManager::InitlizeManager() {
  // The Lua state manager (and with it the Lua state) comes with the window manager.
  LuaScriptMgr::Instance();
  static const UIHelper::DoLuaStringDelegate do_string = [](const std::string& chunk) {
    LuaScriptMgr::Instance().DoString(chunk);
  };
  static const UIHelper::CallLuaFunctionDelegate call =
      [](const host::lua::FunctionRef& fn, const std::vector<host::lua::Value>& args) {
        fn.CallArray(args);
      };
  static const UIHelper::LogDelegate log = [](std::string_view text, const LogArgs& args) {
    QLog::EngineLog(4, text, args);
  };
  static const UIHelper::LogDelegate warning = [](std::string_view text, const LogArgs& args) {
    QLog::EngineLog(3, text, args);
  };
  static const UIHelper::LogDelegate error = [](std::string_view text, const LogArgs& args) {
    QLog::EngineLog(1, text, args);
  };
  static const UIHelper::LogDelegate debug = [](std::string_view text, const LogArgs& args) {
    QLog::LogDebugArgs(text, args);
  };
  // The switch is read on each call, not when the delegate is made, so turning it on or off takes
  // effect at once.
  static const UIHelper::LogDelegate if_log = [](std::string_view text, const LogArgs& args) {
    if (Util::debugUILog()) QLog::EngineLog(4, text, args);
  };
  UIHelper::doLuaString = do_string;
  UIHelper::callLuaFunction = call;
  UIHelper::log = log;
  UIHelper::logWarning = warning;
  UIHelper::logError = error;
  UIHelper::logDebug = debug;
  UIHelper::ifLog = if_log;
}

std::shared_ptr<host::Transform> GameUIManager::UGUIRootTransform() const {
  // The shared pointer can outlast the scene object it stands for, so a plain null test would not
  // be enough.
  return host::Alive(m_UGUIRoot) ? m_UGUIRoot->transform() : nullptr;
}

// ---- Showing -------------------------------------------------------------------------------

void GameUIManager::ShowWindowLua(const host::lua::TableRef& tb, bool active) {
  if (!tb) return;
  std::string layout;
  // A layout name that is missing or not a string leaves the layout empty and the request goes on,
  // unlike a bad index or time-out.
  if (auto name = tb.Get<host::lua::Value>("layout_name");
      name && std::holds_alternative<std::string>(*name))
    layout = std::get<std::string>(*name);
  // Both numbers are parsed before ShowWindow is entered, so a throw leaves the window tables
  // untouched.
  const int index = ParseIndex(FieldText(tb, "panel_index"), "panel_index");
  const float time_out = ParseSeconds(FieldText(tb, "panel_time_out"), "panel_time_out");
  ShowWindow(layout, index, time_out, active, tb);
}

void GameUIManager::ShowWindow(const std::string& layout, int panelIndex, float timeOut,
                               bool active, const host::lua::TableRef& tb) {
  // While an index is waiting, another active request changes nothing, even with a different
  // layout or table. An inactive one takes the record out, so the finished template finds nothing
  // to fill for it; the state set on the record tells whoever still holds it.
  if (auto loading = m_LoadingWindow.find(panelIndex); loading != m_LoadingWindow.end()) {
    if (active) return;
    loading->second->loadingState = LoadingState::BreakLoading;
    loading->second->Active = false;
    m_LoadingWindow.erase(loading);
    return;
  }
  WindowPtr window;
  if (auto live = m_UIStaticWindows.find(panelIndex); live != m_UIStaticWindows.end()) {
    window = live->second;
    // A live panel is only shown or closed: the layout, table and time-out of this call go unused.
    if (host::Alive(window->PanelBase) && host::Alive(window->PanelBase->gameObject())) {
      ShowWindowPanel(window->PanelBase, active);
      return;
    }
    // The panel died with its copy: the record is rebuilt from this call, not reused as it
    // stood. The old record's table was released after its panel was initialised, so reusing
    // it would bind the new copy to a dead table and none of its hooks would run; the call's
    // own layout, table, activity and time-out are the ones the script means now. It also
    // leaves the live table, so its rebuild is not taken for a clash with a live window.
    m_UIStaticWindows.erase(live);
  } else {
    // Even an inactive request loads the window when there is no record for its index; InitWindow
    // then leaves the copy inactive.
    window = std::make_shared<StaticWindow>();
  }
  window->LayoutName = layout;
  window->LuaTable = tb;
  window->PanelIndex = panelIndex;
  window->Active = active;
  window->LayoutReady = false;
  window->ShowTime = UIClockNow();
  window->TimeOut = timeOut;
  window->PanelBase.reset();
  window->OBJ.reset();
  window->Loading = true;
  window->loadingState = LoadingState::Loading;
  // Must be filed before LoadWindow: the template may complete inside that call, and
  // LoadWindowCallBack finds its windows only in this table. The local pointer keeps the record
  // alive if the entry is erased meanwhile.
  m_LoadingWindow[window->PanelIndex] = window;
  window->PanelResourceReady = false;
  UIResourceManager::Instance().LoadWindow(window);
}

void GameUIManager::ShowWindowPanel(const std::shared_ptr<UGUIPanel>& panel, bool active) {
  // An exception from a panel hook ends here as a log line and does not reach the caller; the
  // steps after the throw are skipped.
  try {
    if (!host::Alive(panel) || !host::Alive(panel->gameObject())) return;
    if (active) {
      if (!panel->gameObject()->activeInHierarchy()) panel->gameObject()->SetActive(true);
      // Runs on each active request, also when the panel was already visible.
      panel->OnShow();
    } else {
      panel->OnTweenWindowCloseEffect();
      RemoveWindow(panel->GetPanelIndex());
    }
  } catch (const std::exception& e) {
    QLog::LogError("GameGameUIManager Exception: {0}", e.what());
  }
}

void GameUIManager::LoadWindowCallBack(const std::shared_ptr<host::SceneObject>& templ,
                                       const std::string& windowName) {
  if (!host::Alive(templ)) {
    QLog::Log("[Key path: err happens!]Instantiate Scenode Error: Window[{0}] err:{1}", windowName,
              "windoObj = null");
    return;
  }
  m_Remove.clear();
  // A copy's hooks may open or close windows: walk a snapshot of the waiting ones.
  std::vector<WindowPtr> waiting;
  // Several indices may wait for one layout: if panels 3 and 8 both asked for the same one, a
  // single completion serves both, in ascending index order, with a copy each.
  for (const auto& [index, window] : m_LoadingWindow)
    if (window->LayoutName == windowName) waiting.push_back(window);
  for (const WindowPtr& window : waiting) {
    m_Remove.push_back(window->PanelIndex);
    auto it = m_LoadingWindow.find(window->PanelIndex);
    // A hook of an earlier copy may have cancelled this window, or cancelled it and asked again
    // with a new record. The pointer comparison catches both, and no copy is made for the stale
    // record.
    if (it == m_LoadingWindow.end() || it->second != window) continue;
    InitWindow(host::Object::Instantiate(templ), window);
  }
  if (m_Remove.empty()) {
    QLog::Log(
        "[Key path: err happens!]Instantiate Scenode Error: Window[{0}] err: No Find Create "
        "Loading Queues. Check LoadingWindow",
        windowName);
  }
  for (size_t i = 0; i < waiting.size(); ++i) {
    auto it = m_LoadingWindow.find(m_Remove[i]);
    // The record is compared as well as the index, so a fresh request filed by a hook under the
    // same index keeps its place.
    if (it != m_LoadingWindow.end() && it->second == waiting[i]) m_LoadingWindow.erase(it);
  }
  m_Remove.clear();
}

void GameUIManager::InitWindow(const std::shared_ptr<host::SceneObject>& copy,
                               const WindowPtr& window) {
  if (!host::Alive(copy)) {
    QLog::Log("[Key path: err happens!] in int window {0} object is null", window->LayoutName);
    return;
  }
  copy->SetName(WithoutClone(copy->name()));
  copy->SetActive(window->Active);
  window->PanelResourceReady = true;

  if (host::Alive(m_UGUIRoot)) {
    copy->SetLayer(m_UGUIRoot->gameObject()->layer());
    const auto t = copy->transform();
    // Read before the parent changes and written back after it, so the copy keeps the local
    // placement of its template below the UI root.
    const host::Vector3 position = t->localPosition();
    const host::Vector3 scale = t->localScale();
    const host::Quaternion rotation = t->localRotation();
    t->SetParent(m_UGUIRoot->transform(), false);
    t->SetLocalPosition(position);
    t->SetLocalScale(scale);
    t->SetLocalRotation(rotation);
  }

  // A template may bring its own panel component; otherwise one is added, since the steps below
  // need it.
  std::shared_ptr<UGUIPanel> panel = copy->GetComponent<UGUIPanel>();
  if (!panel) panel = copy->AddComponent<UGUIPanel>();
  try {
    panel->SetLuaTable(window->LuaTable);
  } catch (...) {
    // A table the panel cannot bind leaves no half-made window behind.
    host::Object::DestroyImmediate(copy);
    // Thrown on before SetStaticWindow is reached, so the live table does not receive a record
    // without a panel.
    throw;
  }
  panel->SetPanelName(window->LayoutName);
  panel->SetPanelIndex(window->PanelIndex);
  panel->SetShowTime(window->ShowTime);
  // Requests such as ShowCacheWindow's carry no table, so there is nothing to read then. A bound
  // table without the field passes an empty value.
  if (panel->HasLuaTable()) {
    panel->SetPanelShowParam(
        window->LuaTable.Get<host::lua::Value>("__Argv").value_or(host::lua::Value{}));
  }
  window->PanelBase = panel;
  window->Loading = false;
  window->loadingState = LoadingState::Nomal;
  window->OBJ = copy;
  // Entered before the ready callback and the panel's initialisation, so that code run by either
  // can already find the window through GetWindow.
  SetStaticWindow(window->LayoutName, window);
  window->LayoutReadyCallback();
  // Checked again because the ready callback may have closed the window and destroyed its copy.
  if (host::Alive(panel)) {
    panel->InitGameUIPanelBase();
    // The record holds the panel and the panel holds this callback. A strong capture would close
    // the circle and keep both alive for good; with the weak one, a callback that outlives its
    // record does nothing.
    std::weak_ptr<StaticWindow> weak = window;
    panel->onCloseCallBack = [weak] {
      if (auto w = weak.lock()) w->UnLockRes();
    };
  }
}

void GameUIManager::SetStaticWindow(const std::string& name, const WindowPtr& window) {
  // emplace does not overwrite: if the index is taken, the older record stays in the table and
  // only its panel is replaced.
  auto [it, added] = m_UIStaticWindows.emplace(window->PanelIndex, window);
  if (!added) {
    QLog::Log("[Key path: err happens!]Warning...........Show Panel may error {0}", name);
    it->second->PanelBase = window->PanelBase;
  }
}

std::shared_ptr<UGUIPanel> GameUIManager::GetWindow(int panelIndex) const {
  auto it = m_UIStaticWindows.find(panelIndex);
  // The panel returned may already be destroyed, as a record stays until it is removed or
  // replaced; callers test it with host::Alive.
  return it == m_UIStaticWindows.end() ? nullptr : it->second->PanelBase;
}

GameUIManager::WindowPtr GameUIManager::GetStaticWindow(int panelIndex) const {
  auto it = m_UIStaticWindows.find(panelIndex);
  return it == m_UIStaticWindows.end() ? nullptr : it->second;
}

void GameUIManager::RemoveWindow(int panelIndex) {
  std::shared_ptr<UGUIPanel> panel = GetWindow(panelIndex);
  // A record whose panel has died is left in the table here; the next ShowWindow for its index
  // replaces it.
  if (!host::Alive(panel)) return;
  std::shared_ptr<host::SceneObject> go = panel->gameObject();
  // OnClose is skipped for a copy that is already inactive, while OnRemove runs either way.
  if (go && go->activeSelf()) panel->OnClose();
  panel->OnRemove();
  // Erased after the hooks, so they can still look the window up by its index. The local pointers
  // keep panel and object reachable for the steps that follow.
  m_UIStaticWindows.erase(panelIndex);
  // Destroyed at once, not at a later point, so the copy is gone before the resource manager looks
  // for something to unload.
  if (go) host::Object::DestroyImmediate(go);
  UIResourceManager::Instance().TryUnloadUIResouce(false);
}

// Left in the loading table, a window whose load failed would block every later active request
// for its panel index (they are ignored while it waits) until an inactive one broke it, and
// nothing retries by itself: the index would stay dead. Dropping it lets the next request load
// again; its table is released, as the window will never be bound to it.
void GameUIManager::DropLoadingWindow(StaticWindow& window, const std::string& why) {
  auto it = m_LoadingWindow.find(window.PanelIndex);
  // Only the very record that failed is removed; a newer request waiting under the same index
  // stays.
  if (it != m_LoadingWindow.end() && it->second.get() == &window) m_LoadingWindow.erase(it);
  window.LuaTable.Release();
  window.loadingState = LoadingState::Nomal;
  QLog::LogError("[Key path: err happens! show window] window {0} (panel {1}) not loaded: {2}",
                 window.LayoutName, window.PanelIndex, why);
}

void GameUIManager::SetBgSprite() {
  if (!host::Alive(m_UGUIRoot) || !m_UGUIRoot->sprite_top) return;
  if (m_UGUIRoot->sprite_top->sprite()) return;
  auto first = SyncResLoader::LoadSprite("bg_ditu1.png");
  auto second = SyncResLoader::LoadSprite("bg_ditu2.png");
  // Both textures must be there before either sprite is set. As a set top sprite ends later calls
  // early, a half-done pass would never be completed, whereas this way the next call tries again.
  if (!first || !second) return;
  // The rect covers the whole texture, so one of 512 by 256 gives Rect(0, 0, 512, 256), with the
  // pivot at its centre.
  auto make = [](const std::shared_ptr<host::Texture2D>& tex) {
    return host::Sprite::Create(
        tex, host::Rect(0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())),
        host::Vector2(0.5f, 0.5f));
  };
  m_UGUIRoot->sprite_top->SetColor(host::Color::white());
  m_UGUIRoot->sprite_top->SetSprite(make(first));
  if (m_UGUIRoot->sprite_bottom) {
    m_UGUIRoot->sprite_bottom->SetColor(host::Color::white());
    m_UGUIRoot->sprite_bottom->SetSprite(make(second));
  }
}

// ---- Destruction ---------------------------------------------------------------------------

void GameUIManager::OnDestroy() {
  if (event_system_) host::Object::Destroy(event_system_);
  // The tests here and below let teardown run when a root was never made or is already destroyed.
  if (m_UITamplate && host::Alive(m_UITamplate->gameObject()))
    host::Object::Destroy(m_UITamplate->gameObject());
  if (host::Alive(m_UGUIRoot)) {
    // The camera is reached through the root, so it is fetched and its object destroyed before the
    // root's own.
    if (auto camera = m_UGUIRoot->UCamera(); host::Alive(camera))
      host::Object::Destroy(camera->gameObject());
    host::Object::Destroy(m_UGUIRoot->gameObject());
  }
  if (onTearDown) onTearDown();
  destory = true;
}

}  // namespace orv
