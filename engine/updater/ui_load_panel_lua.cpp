/*
 * Registers the loading panel's methods, static functions and fields with the Lua binder under the
 * names scripts use. Three small adapters give OpenLoadingView a form for each argument count, and
 * all of them end in the one OpenLoadingViewLua call.
 */
#include "engine/updater/ui_load_panel.h"
#include "host/lua/binder.h"

namespace orv {
namespace {

// The Lua form of OpenLoadingView takes one to three arguments.
std::shared_ptr<UILoadPanel> Open1(const std::string& st) {
  // Both callbacks are passed as default-made references, so OpenLoadingViewLua alone decides what
  // an absent callback means.
  return UILoadPanel::OpenLoadingViewLua(st, {}, {});
}
std::shared_ptr<UILoadPanel> Open2(const std::string& st, host::lua::FunctionRef ready) {
  // With two arguments the function given is the ready callback; a script that wants only the done
  // callback has to use the three-argument form.
  return UILoadPanel::OpenLoadingViewLua(st, std::move(ready), {});
}
std::shared_ptr<UILoadPanel> Open3(const std::string& st, host::lua::FunctionRef ready,
                                   host::lua::FunctionRef done) {
  return UILoadPanel::OpenLoadingViewLua(st, std::move(ready), std::move(done));
}

}  // namespace

// The strings are the script-side interface: renaming a C++ member is harmless as long as its
// string stays, while changing a string breaks the scripts that use it. Properties given a getter
// and a setter run those functions on access, and those given a member pointer name the field
// directly.
void BindUILoadPanel(host::lua::Binder& b) {
  b.Class<UILoadPanel>("UILoadPanel")
      .Method<&UILoadPanel::Init>("Init")
      .Method<&UILoadPanel::ShowTips>("ShowTips")
      .Method<&UILoadPanel::SetTipsPosition>("SetTipsPosition")
      .Method<&UILoadPanel::ReadyCallBack>("ReadyCallBack")
      .Method<&UILoadPanel::ShowLoadCircle>("ShowLoadCircle")
      .Static<&UILoadPanel::ReadLoadingModuleStringLua>("ReadLoadingModuleString")
      .Method<&UILoadPanel::Refresh>("Refresh")
      .Method<&UILoadPanel::StartProcess>("StartProcess")
      .Method<&UILoadPanel::EndProcess>("EndProcess")
      .Method<&UILoadPanel::OnClose>("OnClose")
      .Method<&UILoadPanel::ShowForceUpdateButton>("ShowForceUpdateButton")
      .Static<&Open1>("OpenLoadingView")
      .Static<&Open2>("OpenLoadingView")
      .Static<&Open3>("OpenLoadingView")
      .Static<&UILoadPanel::LoadPanelLoadedCompleteFromLua>("LoadPanelLoadedComplete")
      .StaticProperty<&UILoadPanel::Instance, &UILoadPanel::SetInstance>("Instance")
      .StaticProperty<&UILoadPanel::GetComplete, &UILoadPanel::SetComplete>("complete")
      .StaticProperty<&UILoadPanel::GetReadyloading, &UILoadPanel::SetReadyloading>("readyloading")
      .StaticProperty<&UILoadPanel::GetCommonalityBundle, &UILoadPanel::SetCommonalityBundle>(
          "commonalityBundle")
      .Property<&UILoadPanel::_effectLoading01>("_effectLoading01")
      .Property<&UILoadPanel::CircleTween>("CircleTween")
      .Property<&UILoadPanel::m_TotalProcess>("m_TotalProcess")
      .Property<&UILoadPanel::m_CurrentProcess>("m_CurrentProcess")
      .Property<&UILoadPanel::m_ProcessTime>("m_ProcessTime")
      .Property<&UILoadPanel::IsShowComplete>("IsShowComplete")
      .Property<&UILoadPanel::GetIsProcessEnd, &UILoadPanel::SetIsProcessEnd>("IsProcessEnd")
      .Property<&UILoadPanel::OS>("OS");
}

}  // namespace orv
