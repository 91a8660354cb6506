#include "engine/updater/ui_load_panel_control.h"

#include <utility>

namespace orv {

void UILoadPanelControl::RegisterLoadingFunction(VoidDelegate fn) {
  if (fn) loadingfunction.push_back(std::move(fn));
}

void UILoadPanelControl::Loading() {
  std::vector<VoidDelegate> run;
  run.swap(loadingfunction);
  for (auto& fn : run) fn();
}

}  // namespace orv
