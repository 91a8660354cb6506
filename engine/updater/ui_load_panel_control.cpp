/*
 * Keeps a list of handle and callback pairs in registration order, which Loading takes over whole
 * and runs, while removal searches it by handle.
 */
#include "engine/updater/ui_load_panel_control.h"

#include <algorithm>
#include <utility>

namespace orv {

int UILoadPanelControl::RegisterLoadingFunction(VoidDelegate fn) {
  if (!fn) return 0;
  const int handle = ++next_handle_;
  loadingfunction.emplace_back(handle, std::move(fn));
  return handle;
}

bool UILoadPanelControl::RemoveLoadingFunction(int handle) {
  auto it = std::find_if(loadingfunction.begin(), loadingfunction.end(),
                         [handle](const auto& entry) { return entry.first == handle; });
  if (handle == 0 || it == loadingfunction.end()) return false;
  loadingfunction.erase(it);
  return true;
}

void UILoadPanelControl::Loading() {
  std::vector<std::pair<int, VoidDelegate>> run;
  // Once swapped out, these entries are beyond RemoveLoadingFunction: a callback that tries to
  // remove a later one gets false, and that one still runs.
  run.swap(loadingfunction);
  for (auto& [handle, fn] : run) fn();
}

UILoadPanelControl& UILoadPanelControl::Instance() {
  static UILoadPanelControl instance;
  return instance;
}

}  // namespace orv
