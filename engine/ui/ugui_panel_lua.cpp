// What the scripts see of a window's panel: its table, show parameter, index, name and show time,
// the hooks it runs and the lookup of its named controls.
#include "engine/ui/ugui_panel.h"
#include "host/lua/binder.h"

namespace orv {

void BindUGUIPanel(host::lua::Binder& b) {
  using P = UGUIPanel;
  b.Class<P>("UGUIPanel")
      .Base<host::Component>()
      .Property<&P::mLuaTable, &P::SetLuaTable>("mLuaTable")
      .Property<&P::GetPanelShowParam, &P::SetPanelShowParam>("m_PanelShowParam")
      .Property<&P::GetPanelIndex, &P::SetPanelIndex>("PanelIndex")
      .Property<&P::PanelName, &P::SetPanelName>("PanelName")
      .Property<&P::ShowTime, &P::SetShowTime>("ShowTime")
      .Method<&P::CallMethod>("CallMethod")
      .Method<&P::OnDisplay>("OnDisplay")
      .Method<&P::InitGameUIPanelBase>("InitGameUIPanelBase")
      .Method<&P::OnShow>("OnShow")
      .Method<&P::OnClose>("OnClose")
      .Method<&P::OnRemove>("OnRemove")
      .Method<&P::UpdateTakeTime>("UpdateTakeTime")
      .Method<&P::LateUpdateExtend>("LateUpdateExtend")
      .Method<&P::Destroy>("Destroy")
      .Method<&P::GetSelfUIComponent>("GetSelfUIComponent")
      .Static<&P::Create>("Create")
      .Method<&P::Init>("Init")
      .Method<&P::Disable>("Disable")
      .Method<&P::Enable>("Enable")
      .Method<&P::FixedUpdateExtend>("FixedUpdateExtend")
      .Method<&P::OnTweenWindowCloseEffect>("OnTweenWindowCloseEffect")
      .Method<&P::UnLockRes>("UnLockRes")
      .Method<&P::CacheAtlasRef>("CacheAtlasRef")
      .Method<&P::CacheIconRef>("CacheIconRef");
}

}  // namespace orv
