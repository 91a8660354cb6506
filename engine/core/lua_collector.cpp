/*
 * Maps a class's type index to a clean-up function and runs it on request; registering sets the
 * map up itself, so no earlier Init is needed.
 */
#include "engine/core/lua_collector.h"

#include "engine/log/q_log.h"

namespace orv {

void LuaCollector::Init() {
  // Clearing again would drop the registrations already made.
  if (mInit) return;
  mType2DestroyFun.clear();
  mInit = true;
}

void LuaCollector::RegisterCollector(std::type_index t, const std::string& methodName,
                                     Method method) {
  if (!mInit) Init();
  mType2DestroyFun.emplace(t, std::make_pair(methodName, std::move(method)));
}

void LuaCollector::Collector(std::type_index t, void* obj) {
  auto it = mType2DestroyFun.find(t);
  if (it == mType2DestroyFun.end() || obj == nullptr) return;
  try {
    it->second.second(obj);
  } catch (const std::exception& e) {
    QLog::LogWarning("LuaCollector failed: {0}", e.what());
  }
}

}  // namespace orv
