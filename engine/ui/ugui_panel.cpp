/*
 * Drives a window from its Lua table: binding the table copies its hook functions into a map, and
 * the life-cycle methods then call those functions by name. Layout data arrives separately as
 * JSON, is kept as control specs, and is turned into live component references only when a control
 * is first needed. Initialisation hands the panel and its live controls to the script, then drops
 * the table, since later hooks run from the map. Frame stamps taken at initialisation and display
 * time the two delayed hooks in the late update.
 */
#include "engine/ui/ugui_panel.h"
#include "host/scene/template_reader.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/log/debugger.h"
#include "engine/ui/ugui_atlas_manager.h"
#include "engine/ui/ugui_tool.h"
#include "host/loop/time.h"
#include "host/scene/component_registry.h"
#include "host/scene/transform.h"

namespace orv {

namespace {

// These strings are both the field names read from the script's table and the keys of the hook
// map, so a changed spelling must be changed in the scripts too.
constexpr const char* kLateCallback = "__LateCallback";
constexpr const char* kOnNextDisplay = "__OnNextDisplay";
constexpr const char* kOnShow = "__OnShow";
constexpr const char* kUpdateCallBack = "__UpdateCallBack";
constexpr const char* kOnClose = "__OnClose";
constexpr const char* kOnRemove = "__OnRemove";
constexpr const char* kOnDisplay = "__OnDisplay";
constexpr const char* kInitGameUIPanel = "__InitGameUIPanel";
constexpr const char* kUpdateControls = "__UpdateControls";

}  // namespace

// Binding reads only the names listed here. A new hook constant left out of the list never gets
// into the map, and calling it does nothing, without a warning.
const std::vector<std::string>& UGUIPanel::HookNames() {
  static const std::vector<std::string> names = {
      kLateCallback, kOnNextDisplay, kOnShow,          kUpdateCallBack, kOnClose,
      kOnRemove,     kOnDisplay,     kInitGameUIPanel, kUpdateControls};
  return names;
}

// Only the base part and the control specs are taken over. The hook map, luatb and the show
// parameter start out empty or default, so a copy needs its own SetLuaTable before its hooks can
// run.
UGUIPanel::UGUIPanel(const UGUIPanel& other)
    : UGUIBasePanel(other), control_specs_(other.control_specs_) {
  // Each copy finds its own controls.
  if (!control_specs_.empty()) m_UIContexts.clear();
  // With one or more specs the flag is false and the copy looks its controls up on first need.
  // With none there is nothing to look up, so the references copied with the base are kept and
  // count as resolved.
  controls_resolved_ = control_specs_.empty();
}

// The copy constructor is protected, so std::make_shared could not reach it; plain new inside the
// member can.
std::shared_ptr<host::Component> UGUIPanel::Clone() const {
  return std::shared_ptr<UGUIPanel>(new UGUIPanel(*this));
}

void UGUIPanel::SetLuaTable(const host::lua::TableRef& table) {
  if (!table) return;
  m_LuaTable = table;
  if (_luaFunctions) _luaFunctions->clear();
  // From here on the map exists, which is what Hook and CallMethod test before they look up a
  // name.
  _luaFunctions.emplace();
  lua_State* L = table.state();
  // Both exits restore this height, so neither the table nor a half-checked field stays on the Lua
  // stack.
  const int top = lua_gettop(L);
  try {
    table.Push(L);
    for (const std::string& hook : HookNames()) {
      lua_getfield(L, -1, hook.c_str());
      const int type = lua_type(L, -1);
      // A nil field is stored as an empty reference, which makes the hook optional: calls to it
      // are skipped quietly. Any other type that is not a function throws into the handler below.
      if (type == LUA_TFUNCTION) {
        (*_luaFunctions)[hook] = host::lua::FunctionRef::FromStack(L, -1);
      } else if (type == LUA_TNIL) {
        (*_luaFunctions)[hook] = host::lua::FunctionRef();
      } else {
        throw std::runtime_error("field " + hook + " is a " + lua_typename(L, type) +
                                 ", not a function");
      }
      // Popping the field brings the table back to index -1, where the next lua_getfield expects
      // it.
      lua_pop(L, 1);
    }
    lua_settop(L, top);
  } catch (const std::exception& e) {
    lua_settop(L, top);
    Debugger::LogError("UGUIPanel InitLuaFunction fail!! {0} \n {1}", {name(), e.what()});
    throw;
  }
}

// An unbound panel logs a warning, but a bound one whose script lacks the hook stays silent.
template <typename... A>
void UGUIPanel::Hook(const std::string& hook, A&&... args) {
  if (!_luaFunctions) {
    Debugger::LogWarning("lua Functions initlied fail => [{0}]", {hook});
    return;
  }
  auto it = _luaFunctions->find(hook);
  if (it != _luaFunctions->end() && it->second) it->second.Call(std::forward<A>(args)...);
}

// Does the same as Hook for arguments already gathered in a list. Since the map is filled from
// HookNames alone, any other name finds no entry and nothing is called.
void UGUIPanel::CallMethod(const std::string& hook, const std::vector<host::lua::Value>& args) {
  if (!_luaFunctions) {
    Debugger::LogWarning("lua Functions initlied fail => [{0}]", {hook});
    return;
  }
  auto it = _luaFunctions->find(hook);
  if (it != _luaFunctions->end() && it->second) it->second.CallArray(args);
}

void UGUIPanel::OnDisplay() {
  Hook(kOnDisplay);
  m_Displayed = true;
  // LateUpdateExtend measures the wait for the next-display hook from this frame.
  m_DispayFrameCount = host::Time::frameCount();
}

void UGUIPanel::InitGameUIPanelBase() {
  if (!HasLuaTable()) return;
  ResolveControls();
  auto self = std::static_pointer_cast<UGUIPanel>(shared_from_this());
  // The panel itself goes first, with an empty type name; each control follows with its registered
  // component name in that place.
  Hook(kUpdateControls, name(), std::static_pointer_cast<host::Component>(self), std::string(),
       false);
  // A hook may destroy controls (or copy the list): walk a copy, test each when its turn comes.
  const std::vector<UIContext> controls = m_UIContexts;
  for (const UIContext& control : controls) {
    if (!control.Alive()) continue;
    Hook(kUpdateControls, control.MoteEntity->name(), control.MoteEntity,
         host::ComponentRegistry::NameOf(*control.MoteEntity), false);
  }
  // Runs after the controls have been handed over, so the script can already use them here.
  Hook(kInitGameUIPanel);
  m_FrameCount = host::Time::frameCount();
  // The map holds its own function references, so the hooks stay callable after the table is let
  // go.
  m_LuaTable.Release();
  luatb.Release();
}

void UGUIPanel::OnShow() { Hook(kOnShow); }

void UGUIPanel::OnClose() {
  // The native callback runs before the script's close hook.
  if (onCloseCallBack) onCloseCallBack();
  Hook(kOnClose);
}

void UGUIPanel::OnRemove() {
  if (!HasLuaTable()) return;
  Hook(kOnRemove);
  m_LuaTable.Release();
  RelievePanelAtlas();
}

void UGUIPanel::RelievePanelAtlas() {
  if (!m_AtlasRefMap.empty()) UGUIAtlasManager::Instance().RelievePanelAtlas(m_AtlasRefMap);
}

void UGUIPanel::UpdateTakeTime(float dataTime) { Hook(kUpdateCallBack, dataTime); }

void UGUIPanel::LateUpdateExtend() {
  const int frame = host::Time::frameCount();
  // The difference must exceed 1: with a stamp of 10, frame 11 gives 1 and waits, and frame 12
  // gives 2 and fires.
  if (!m_LateCallbackExcute && frame - m_FrameCount > 1) {
    // Set before the call, so a hook that throws or re-enters this method does not run a second
    // time.
    m_LateCallbackExcute = true;
    Hook(kLateCallback);
  }
  if (m_Displayed && !m_NextDisplayed && frame - m_DispayFrameCount > 1) {
    Hook(kOnNextDisplay);
    m_NextDisplayed = true;
  }
}

void UGUIPanel::Destroy() {
  if (_luaFunctions) {
    for (auto& [hook, fn] : *_luaFunctions) fn.Release();
    _luaFunctions->clear();
  }
  // With the map gone, later hook calls only log a warning.
  _luaFunctions.reset();
  m_LuaTable = {};
  luatb = {};
}

std::shared_ptr<host::Component> UGUIPanel::GetSelfUIComponent(const std::string& control_name) {
  ResolveControls();
  // If several controls share a name, the first live one in layout order wins; destroyed ones are
  // passed over.
  for (const UIContext& control : m_UIContexts) {
    if (control.Alive() && control.Name == control_name) return control.MoteEntity;
  }
  return nullptr;
}

std::shared_ptr<UGUIPanel> UGUIPanel::Create(const std::shared_ptr<host::Transform>& parent) {
  return UGUITool::CreateScenode<UGUIPanel>("new temp panel", parent, 0);
}

bool UGUIPanel::ReadTemplateData(const std::string& text, std::string* why) {
  using nlohmann::json;
  // With exceptions turned off, malformed text yields a discarded value, which fails the object
  // test below and is refused like any other wrong form.
  const json j = json::parse(text, nullptr, false);
  try {
    if (!j.is_object()) throw std::invalid_argument("not a JSON object");
    std::vector<ControlSpec> specs;
    if (auto it = j.find("controls"); it != j.end()) {
      if (!it->is_array()) throw std::invalid_argument("\"controls\" is not a list");
      for (const json& c : *it) {
        if (!c.is_object()) throw std::invalid_argument("a control is not an object");
        // A missing key becomes an empty string, while a value of the wrong type throws and
        // refuses the data. An empty path is allowed and means the panel's own object.
        ControlSpec spec{c.value("name", std::string()), c.value("path", std::string()),
                         c.value("type", std::string())};
        if (spec.name.empty() || spec.type.empty())
          throw std::invalid_argument("a control lacks its name or type");
        specs.push_back(std::move(spec));
      }
    }
    std::vector<AtlasMapRefs> atlases;
    if (auto it = j.find("atlases"); it != j.end()) {
      if (!it->is_array()) throw std::invalid_argument("\"atlases\" is not a list");
      for (const json& a : *it) {
        if (!a.is_string()) throw std::invalid_argument("an atlas name is not a string");
        atlases.push_back(AtlasMapRefs{a.get<std::string>(), 0});
      }
    }
    // Members change only once the whole text has passed, so refused data leaves the earlier
    // layout intact. An absent list counts as empty and replaces the old one.
    control_specs_ = std::move(specs);
    m_AtlasRefMap = std::move(atlases);
    m_UIContexts.clear();
    controls_resolved_ = false;
    return true;
  } catch (const std::exception& e) {
    Debugger::LogWarning("UGUIPanel template data refused: {0}", {e.what()});
    if (why) *why = e.what();
    return false;
  }
}

void UGUIPanel::ResolveControls() {
  if (controls_resolved_) return;
  // Set before the lookup, so a missing root or control is not searched for again until new
  // template data resets the flag.
  controls_resolved_ = true;
  auto root = transform();
  if (!root) return;
  for (const ControlSpec& spec : control_specs_) {
    std::shared_ptr<host::Transform> at = spec.path.empty() ? root : root->Find(spec.path);
    std::shared_ptr<host::Component> component;
    if (at && at->gameObject()) component = at->gameObject()->GetComponent(spec.type);
    if (!component) {
      Debugger::LogWarning("UGUIPanel {0}: control {1} ({2} at \"{3}\") not found",
                           {name(), spec.name, spec.type, spec.path});
      continue;
    }
    m_UIContexts.emplace_back(component, spec.name);
  }
}

void UGUIPanel::ReadTemplate(host::TemplateReader& data) {
  const bool controls = data.Raw("controls") != nullptr;
  data.Raw("atlases");
  std::string why;
  // The field to blame is picked from the wording of the reason: "an atlas name is not a string"
  // contains "atlas" and is reported under atlases. Messages in ReadTemplateData must keep that
  // word apart.
  if (!ReadTemplateData(data.data().dump(), &why))
    data.Fail(controls && why.find("atlas") == std::string::npos ? "controls" : "atlases", why);
}

bool UGUIPanel::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  // The result is dropped: true means the message was recognised, even when its data was refused
  // and logged.
  ReadTemplateData(arg);
  return true;
}

}  // namespace orv
