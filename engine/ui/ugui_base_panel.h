#pragma once
// The base of every window's root component: turns the component callbacks into the panel's
// virtual operations and holds what a window's layout stores with it (its named controls and the
// atlas names it uses) and what the window manager gives it (its Lua table, name, index, show
// time and parameter). UGUIPanel is the engine's implementation; other subsystems derive from it.
//
// `UIContext` is one named control. The two string-keyed dictionaries are the serialisable forms
// the layouts may carry; the engine layer only empties them.
//
// Owned by its scene object. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/serializable_dictionary.h"
#include "engine/ui/atlas_map_refs.h"
#include "host/lua/stack.h"
#include "host/scene/component.h"
#include "host/ui/rect_transform.h"

namespace orv {

struct UIContext {
  UIContext() = default;
  UIContext(std::shared_ptr<host::Component> component, std::string name)
      : Name(std::move(name)), MoteEntity(std::move(component)) {}
  const std::shared_ptr<host::Component>& Get() const { return MoteEntity; }
  // Present and not destroyed.
  bool Alive() const { return MoteEntity && !MoteEntity->destroyed(); }

  std::string Name;
  std::shared_ptr<host::Component> MoteEntity;
};

using SDictionary_String_Int = SerializableDictionary<std::string, int>;
using SDictionary_String_UIContext = SerializableDictionary<std::string, UIContext>;

class UGUIBasePanel : public host::Component {
 public:
  using ShowParam = host::lua::Value;

  std::vector<UIContext> m_UIContexts;
  std::vector<AtlasMapRefs> m_AtlasRefMap;
  std::function<void()> onCloseCallBack;
  std::vector<std::string> m_TempCache;
  host::lua::TableRef m_LuaTable;
  std::string m_PanelName;
  float m_ShowTime = 0;
  int m_PanelID = 0;
  int m_FrameCount = 0;
  int m_DispayFrameCount = 0;
  bool m_LateCallbackExcute = false;
  bool m_Displayed = false;
  bool m_NextDisplayed = false;

  virtual ShowParam GetPanelShowParam() const = 0;
  virtual void SetPanelShowParam(ShowParam value) = 0;
  virtual void OnClose() = 0;
  virtual void OnRemove() = 0;
  virtual void Init() = 0;
  virtual void OnShow() = 0;
  virtual void UpdateTakeTime(float dataTime) = 0;
  virtual void FixedUpdateExtend() = 0;
  virtual void Disable() = 0;
  virtual void Enable() = 0;
  virtual void Destroy() = 0;
  virtual void LateUpdateExtend() = 0;
  virtual void OnDisplay() = 0;
  virtual void CallMethod(const std::string& name, const std::vector<host::lua::Value>& args) = 0;
  // Fills the parent: anchors (0,0)-(1,1), no offset, centred pivot, reset rotation and scale.
  virtual void Adaptive();

  const std::string& PanelName() const { return m_PanelName; }
  void SetPanelName(const std::string& name) { m_PanelName = name; }
  float ShowTime() const { return m_ShowTime; }
  void SetShowTime(float time) { m_ShowTime = time; }
  // Cached on first use; null on an object without one.
  host::RectTransform* rectTransform();

  void Awake() override;
  void Start() override { OnShow(); }
  void FixedUpdate() override { FixedUpdateExtend(); }
  void OnDisable() override { Disable(); }
  void OnEnable() override { Enable(); }
  void OnDestroy() override { Destroy(); }
  void LateUpdate() override { LateUpdateExtend(); }

 protected:
  UGUIBasePanel() = default;
  UGUIBasePanel(const UGUIBasePanel& other);

 private:
  host::RectTransform* rect_transform_ = nullptr;
};

}  // namespace orv
