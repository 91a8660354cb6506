// What the scripts see of the performance recorder: StatManager.PerformanceModule.Instance() and
// its reports, figures, sections and leak checks.
#include "engine/platform/performance_module.h"
#include "host/lua/lua.h"
#include "host/lua/unowned.h"

namespace orv {
namespace {

// Instance() answers a reference to the one recorder, while the binding takes a shared_ptr, so the
// conversion is made here. The recorder is not handed over: a script dropping its handle must not
// end it.
std::shared_ptr<PerformanceModule> SharedModule() {
  return host::lua::Unowned(PerformanceModule::Instance());
}

}  // namespace

// Registered under the table "StatManager".
void BindPerformanceModule(host::lua::Binder& b) {
  // No constructor is registered, so scripts get the recorder through Instance. The strings are
  // the names scripts call and must stay when a C++ method is renamed. Of the memory figures only
  // total, animation clips and managed heap are listed; a further one needs its own line here.
  b.Class<PerformanceModule>("PerformanceModule")
      .Static<&SharedModule>("Instance")
      .Method<&PerformanceModule::PrintLog>("PrintLog")
      .Method<&PerformanceModule::StatTotalMem>("StatTotalMem")
      .Method<&PerformanceModule::GetCurrentMem>("GetCurrentMem")
      .Method<&PerformanceModule::StatAnimationClipsMem>("StatAnimationClipsMem")
      .Method<&PerformanceModule::GetLuaCount>("GetLuaCount")
      .Method<&PerformanceModule::StatManagedHeapUsedSize>("StatManagedHeapUsedSize")
      .Method<&PerformanceModule::ProccessMemMark>("ProccessMemMark")
      .Method<&PerformanceModule::StartMarkTime>("StartMarkTime")
      .Method<&PerformanceModule::EndMarkTime>("EndMarkTime")
      .Method<&PerformanceModule::StartLuaMarkTime>("StartLuaMarkTime")
      .Method<&PerformanceModule::EndLuaMarkTime>("EndLuaMarkTime")
      .Method<&PerformanceModule::BeginForRecord>("BeginForRecord")
      .Method<&PerformanceModule::EndForRecord>("EndForRecord")
      .Method<&PerformanceModule::BeginObjectLeakChecks>("BeginObjectLeakChecks")
      .Method<&PerformanceModule::EndObjectLeakChecks>("EndObjectLeakChecks");
}

}  // namespace orv
