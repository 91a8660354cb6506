/*
 * Converts the script's item table into native configurations and, on Clear, drops what the record
 * holds.
 */
#include "engine/ui_lists/sv_info.h"

#include "host/lua/stack.h"

namespace orv {

bool SVInfo::ConverLuaTableData() {
  if (luaTable) {
    auto configs = luaTable.ArrayObjects<SVItemConfig>();
    SVItemConfigs = std::move(configs);
    luaTable.Release();
  }
  // With the table already released, a repeated call keeps the earlier result and still returns
  // true.
  return !SVItemConfigs.empty();
}

void SVInfo::Clear() {
  scrollViewConfig.reset();
  SVItemConfigs.clear();
  luaTable.Release();
  CellDots.Release();
  // A callback field added to SVInfo must be listed here too, or its Lua reference outlives Clear.
  for (auto* fn : {&OnFrameCellCallBack, &OnFrameOverCallBack, &OnValueChangeCallBack,
                   &OnPageCutCallBack, &OnClickTreeIndexCallBack, &OnUpdateFunctionShow,
                   &OnUpdateFunctionHide, &OnUpdateSnapItemFinished, &OnLuaAnimConfigLuaFunction})
    fn->Release();
}

}  // namespace orv
