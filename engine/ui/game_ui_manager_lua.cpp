// What the scripts see of the window manager: the manager and its roots, ShowWindow with a
// description table, ShowWindowPanel, SetBgSprite and the two class-wide values.
#include "engine/ui/game_ui_manager.h"
#include "engine/ui/ugui_panel.h"
#include "engine/ui/ugui_root.h"
#include "host/lua/binder.h"
#include "host/lua/static_field.h"

namespace orv {

void BindGameUIManager(host::lua::Binder& b) {
  using M = GameUIManager;
  using host::lua::StaticGet;
  using host::lua::StaticSet;
  b.Class<M>("GameUIManager")
      .Base<host::Component>()
      .StaticProperty<&M::Instance>("Instance")
      .StaticProperty<&StaticGet<&M::m_WindowGroupShowList>, &StaticSet<&M::m_WindowGroupShowList>>(
          "m_WindowGroupShowList")
      .StaticProperty<&StaticGet<&M::ShowWindowSameTimeLimit>,
                      &StaticSet<&M::ShowWindowSameTimeLimit>>("ShowWindowSameTimeLimit")
      .Property<&M::UGUIRootTransform>("UGUIRootTransform")
      .Property<&M::GetUGUIRoot>("UGUIRoot")
      .Property<&M::UITamplate>("UITamplate")
      .Property<&M::GUITransform>("GUITransform")
      .Method<&M::ShowWindowLua>("ShowWindow")
      .Method<&M::ShowWindowPanel>("ShowWindowPanel")
      .Method<&M::SetBgSprite>("SetBgSprite");
}

}  // namespace orv
