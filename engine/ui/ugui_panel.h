#pragma once
// The window's root component: binds the window to its Lua table, caches the table's hooks and
// calls them at fixed points of the window's life ("__OnDisplay", "__UpdateControls" for the panel
// and each live control, "__InitGameUIPanel", "__OnShow", then "__LateCallback" and
// "__OnNextDisplay" in one late step two or more frames later; "__OnClose", "__OnRemove").
// After "__InitGameUIPanel" the panel lets go of its table; the hook functions stay held until
// the component is destroyed.
//
// A window template's panel data (the "OnDeserialize" JSON) lists its controls, each with its
// name, its path below the panel and its component type, and the atlas names the layout uses:
//   {"controls": [{"name": "icon", "path": "bg/icon", "type": "UGUISprite"}],
//    "atlases": ["common"]}
// The controls are looked up on each copy the first time they are needed.
//
// Owned by its scene object. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/ugui_base_panel.h"
#include "host/lua/ref.h"
#include "host/lua/stack.h"
#include "host/scene/scene_object.h"

namespace orv {

class UGUIPanel : public UGUIBasePanel {
 public:
  // One control as the layout names it.
  struct ControlSpec {
    std::string name;
    std::string path;
    std::string type;
  };

  UGUIPanel() = default;

  // The hook names, in the order the binding reads them.
  static const std::vector<std::string>& HookNames();

  host::lua::TableRef luatb;

  const host::lua::TableRef& mLuaTable() const { return m_LuaTable; }
  // Binds a table (a null table keeps the binding); a hook field that is neither a function nor
  // nil logs "UGUIPanel InitLuaFunction fail!!" and throws.
  void SetLuaTable(const host::lua::TableRef& table);
  bool HasLuaTable() const { return m_LuaTable.IsSet(); }

  ShowParam GetPanelShowParam() const override { return show_param_; }
  void SetPanelShowParam(ShowParam value) override { show_param_ = std::move(value); }
  virtual int GetPanelIndex() const { return m_PanelID; }
  virtual void SetPanelIndex(int index) { m_PanelID = index; }

  void CallMethod(const std::string& name, const std::vector<host::lua::Value>& args) override;
  void OnDisplay() override;
  void InitGameUIPanelBase();
  void OnShow() override;
  void OnClose() override;
  void OnRemove() override;
  void UpdateTakeTime(float dataTime) override;
  void LateUpdateExtend() override;
  void Destroy() override;
  void Init() override {}
  void Disable() override {}
  void Enable() override {}
  void FixedUpdateExtend() override {}
  void OnTweenWindowCloseEffect() {}
  void UnLockRes() {}
  void CacheAtlasRef() {}
  void CacheIconRef() {}
  void RelievePanelAtlas();
  void RelievePanelIcons() {}
  void InitAtlasInfos() {}

  // For each T below the panel whose object's name is not yet a key of `table`: the field of
  // that name becomes {component, comp_name, false}.
  template <typename T>
  void InitComponent(const host::lua::TableRef& table, const std::string& comp_name) {
    auto go = gameObject();
    lua_State* L = table.state();
    if (!go || L == nullptr) return;
    const int top = lua_gettop(L);
    table.Push(L);
    for (const std::shared_ptr<T>& c : go->template GetComponentsInChildren<T>(true)) {
      const std::string key = c->name();
      lua_getfield(L, -1, key.c_str());
      const bool taken = !lua_isnil(L, -1);
      lua_pop(L, 1);
      if (taken) continue;
      lua_createtable(L, 3, 0);
      host::lua::Push(L, c);
      lua_rawseti(L, -2, 1);
      host::lua::Push(L, comp_name);
      lua_rawseti(L, -2, 2);
      lua_pushboolean(L, 0);
      lua_rawseti(L, -2, 3);
      lua_setfield(L, -2, key.c_str());
    }
    lua_settop(L, top);
  }

  // The first live control of that name, or null.
  std::shared_ptr<host::Component> GetSelfUIComponent(const std::string& control_name);
  // A new child "new temp panel" of `parent` carrying a panel.
  static std::shared_ptr<UGUIPanel> Create(const std::shared_ptr<host::Transform>& parent);

  // The layout's panel data; false (logged, and the reason in `why`) when it is not of the form
  // above. Used by the template read and its fuzz target.
  bool ReadTemplateData(const std::string& json, std::string* why = nullptr);
  // A template's "controls" and "atlases"; a broken one refuses the template.
  void ReadTemplate(host::TemplateReader& data) override;
  const std::vector<ControlSpec>& controlSpecs() const { return control_specs_; }
  // Looks the layout's controls up below this panel (once per copy).
  void ResolveControls();

  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<host::Component> Clone() const override;

 protected:
  UGUIPanel(const UGUIPanel& other);

 private:
  template <typename... A>
  void Hook(const std::string& name, A&&... args);

  std::optional<std::map<std::string, host::lua::FunctionRef>> _luaFunctions;
  ShowParam show_param_;
  std::vector<ControlSpec> control_specs_;
  bool controls_resolved_ = false;
};

}  // namespace orv
