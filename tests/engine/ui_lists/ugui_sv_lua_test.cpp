// The scripts' view of the tuning record and of an item root.
#include <gtest/gtest.h>

#include "engine/ui_lists/ugui_sv_init_config.h"
#include "host/lua/binder.h"
#include "host/lua/host_bindings.h"
#include "host/lua/stack_guard.h"
#include "host/lua/state.h"
#include "host/math/math_lua.h"
#include "tests/engine/ui_lists/grid_fixture.h"

namespace orv {
namespace {

class ListLua : public test::GridFixture {
 protected:
  std::string Eval(const std::string& code) {
    host::lua::StackGuard guard(lua_.L());
    std::string error;
    EXPECT_TRUE(lua_.DoBuffer(code, "=test", &error)) << error;
    lua_getglobal(lua_.L(), "out");
    std::string s = lua_tostring(lua_.L(), -1) ? lua_tostring(lua_.L(), -1) : "";
    lua_pop(lua_.L(), 1);
    EXPECT_EQ(guard.Delta(), 0);
    return s;
  }
};

TEST_F(ListLua, TheTuningRecordIsCreatedReadAndWritten) {
  EXPECT_EQ(Eval("local c = UGUISVInitConfig.CopyDefaultInitParam() "
                 "out = c.DistanceForRecycle0 .. ' ' .. c.DistanceForNew1 .. ' ' .. "
                 "string.format('%.2f', c.SnapFinishThreshold) .. ' ' .. c.SnapVecThreshold"),
            "300 200 0.01 145");
  EXPECT_EQ(Eval("local c = UGUISVInitConfig.New() c.SnapVecThreshold = 99999 "
                 "c.ItemDefaultWithPaddingSize = 64 "
                 "out = c.SnapVecThreshold .. ' ' .. c.ItemDefaultWithPaddingSize"),
            "99999 64");
}

TEST_F(ListLua, AnItemRootShowsItsRecordAndMeasures) {
  MakeList();
  auto item = engine_->ItemLists().at(2);
  host::lua::Stack<std::shared_ptr<UGUISVItemRoot>>::Push(lua_.L(), item);
  lua_setglobal(lua_.L(), "item");
  EXPECT_EQ(Eval("out = item.ItemIndex .. ' ' .. item.ItemKitonName .. ' ' .. item.Padding .. "
                 "' ' .. item.ItemSize .. ' ' .. item.TopY .. ' ' .. item.LeftX"),
            "2 row 10 50 -120 0");
  EXPECT_EQ(Eval("item.m_StartPosOffset = 7 item.IsInitHandlerCalled = false "
                 "out = item.StartPosOffset .. ' ' .. tostring(item.IsInitHandlerCalled)"),
            "7 false");
}

}  // namespace
}  // namespace orv
