#include "engine/platform/performance_module.h"

#include "engine/core/common_proxy.h"
#include "engine/core/q_log.h"
#include "engine/platform/stat_helper.h"

namespace orv {

PerformanceModule& PerformanceModule::Instance() {
  static PerformanceModule module;
  return module;
}

void PerformanceModule::ProccessMemMark(const std::string& name) {
  if (!StatHelper::GetMemStaticFlag()) return;
  QLog::Log("[sMemMark] {0}  {1} M", name, CommonProxy::GetUsedMemory());
}

}  // namespace orv
