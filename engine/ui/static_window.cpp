/*
 * Carries a window from loading to display. The layout and the panel resource may become ready in
 * either order: each callback sets its flag, and the one that finds the other flag already set
 * goes on to InitWindowResource.
 */
#include "engine/ui/static_window.h"

#include "engine/foundation/ui_helper.h"
#include "engine/foundation/util.h"
#include "engine/ui/game_ui_manager.h"
#include "engine/ui/ugui_panel.h"
#include "host/loop/time.h"

namespace orv {

bool StaticWindow::op_Equality(const StaticWindow* a, const StaticWindow* b) {
  // Two nulls are equal and a null never equals a window; otherwise separate records with the same
  // layout name and panel index count as equal.
  if (a == nullptr || b == nullptr) return a == b;
  return a->LayoutName == b->LayoutName && a->PanelIndex == b->PanelIndex;
}

void StaticWindow::Clear() {
  LuaTable.Release();
  LayoutName.clear();
  PanelBase.reset();
}

void StaticWindow::LayoutReadyCallback() {
  LayoutReady = true;
  if (PanelResourceReady) InitWindowResource();
}

void StaticWindow::PanelResourceReadyCallback() {
  PanelResourceReady = true;
  if (LayoutReady) InitWindowResource();
}

void StaticWindow::AllResourceReadyCallback() {
  if (AllResourceReady()) InitWindowResource();
}

void StaticWindow::InitWindowResource() {
  if (!host::Alive(OBJ)) return;
  // Set before the Active test, so a window that is inactive when its resources arrive is marked
  // as initialised too, though its panel gets no OnDisplay here.
  ResourceInit = true;
  auto manager = GameUIManager::Instance();
  if (!Active) {
    if (manager) manager->ShowWindowPanel(PanelBase, false);
    return;
  }
  auto trace = [this](const char* what) {
    if (Util::debugUILog())
      UIHelper::Log("[key:Show Window] [{0,-30}][{1,-30}]time:{2:#0.000}",
                    {what, LayoutName, static_cast<double>(host::Time::realtimeSinceStartup())});
  };
  trace("InitWindowResource :");
  if (host::Alive(PanelBase)) PanelBase->OnDisplay();
  trace("InitWindowResource End:");
}

void StaticWindow::UnLockRes() {
  if (host::Alive(PanelBase)) PanelBase->UnLockRes();
}

void StaticWindow::LoadWindowError(const std::string& why) {
  if (auto manager = GameUIManager::Instance()) manager->DropLoadingWindow(*this, why);
}

}  // namespace orv
