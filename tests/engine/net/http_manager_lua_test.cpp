/*
 * Runs script chunks against the HttpManager binding and checks what their callbacks, a local
 * server and a scripted activity receive. The fixture's Lua function record appends its arguments
 * to the global table calls. Requests to the server need frames before their callbacks arrive, so
 * a test starts them from Lua, steps until the expected number is in and then reads the results
 * back as strings. Two requests in flight may finish in either order, so their results are sorted
 * or kept in separate tables.
 */
#include "engine/net/http_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "host/activity/scripted_activity.h"
#include "host/lua/binder.h"
#include "tests/engine/net/http_test_util.h"
#include "tests/support/http_server.h"
#include "tests/support/lua_test_state.h"
#include "tests/support/temp_dir.h"

namespace orv {
void BindHttpManager(host::lua::Binder& b);

namespace {

using test::HttpServer;
using test::Scenario;

class HttpManagerLua : public ::testing::Test {
 protected:
  void SetUp() override {
    host::lua::Binder b(state_.L());
    BindHttpManager(b);
    Run("calls = {} function record(code, text, len, flag) "
        "calls[#calls + 1] = {code = code, text = text, len = len, flag = flag} end");
  }
  // Runs before the members are destroyed, so the accessor instance goes while the Lua state and
  // the server still exist.
  void TearDown() override {
    HttpAccessor::DestroyInstance();
    host::http::PolledRequest::CloseIdleConnections();
  }
  // A chunk that leaves the stack as it found it.
  void Run(const std::string& code) {
    const int top = lua_gettop(state_.L());
    state_.Run(code);
    if (HasFatalFailure()) return;
    EXPECT_EQ(lua_gettop(state_.L()), top);
  }
  // Eval returns text, hence the string comparison. The count must match exactly; if it never
  // does, the driver stops at its frame cap without failing, and the assertions after the call
  // must catch it.
  void FramesUntilCalls(int n) {
    driver_.FramesUntil([&] { return state_.Eval("#calls") == std::to_string(n); });
  }

  test::RoutineDriver driver_;
  HttpServer server_;
  test::LuaTestState state_;
};

// The host performs this GET; the reply callback waits with the host message receiver.
TEST_F(HttpManagerLua, HostGetGoesToTheActivityWithTheQuery) {
  auto activity = std::make_shared<host::ScriptedActivity>();
  activity->Answer("DoGetRequest", host::ActivityValue{});
  host::Activity::Install(activity);
  int handed = 0;
  // Counts only a callback that holds a function; an empty reference would leave handed at 0.
  CommonProxy::SetHttpCallBackFun = [&](const host::lua::FunctionRef& f) { handed += f ? 1 : 0; };
  Run("local h = HttpManager.New() h:SetUrl('http://h/x') h:SetParams('a', '1') "
      "h:SetParams('b', '2') h:SetCallBackFunc(record) h:AsyncHttpGetRequest()");
  ASSERT_EQ(activity->CountOf("DoGetRequest"), 1);
  EXPECT_EQ(std::get<std::string>(activity->calls().back().args.at(0)), "http://h/x?a=1&b=2");
  EXPECT_EQ(handed, 1);
  // Without an activity the call is logged, not raised into the script.
  host::Activity::Install(nullptr);
  Run("local h = HttpManager.New() h:SetUrl('http://h/x') h:AsyncHttpGetRequest()");
  CommonProxy::ClearSlots();
}

TEST_F(HttpManagerLua, GetWithEncodedQueryAndPostForm) {
  server_.Route("/get", Scenario{.body = "hé!"});
  server_.Route("/post", Scenario{.status = 404, .body = "nope"});
  Run("local m = HttpManager.New() "
      "m:SetUrl('" +
      server_.Url("/get") +
      "') m:SetParams('a', '1') m:SetParams('b', 'x y&z') "
      "m:SetParams('a', '3') m:SetConnectTimeOut(15) m:SetCallBackFunc(record) "
      "m:AsyncHttpRequest() "
      "local p = HttpManager.New() p:SetUrl('" +
      server_.Url("/post") +
      "') p:SetIsPost(true) "
      "p:SetParams('k', 'v') p:SetRetryCount(2) p:SetCallBackFunc(record) p:AsyncHttpRequest()");
  FramesUntilCalls(2);
  ASSERT_EQ(state_.Eval("#calls"), "2");
  // Setting a again replaces its value but keeps its place before b; the space becomes %20 and the
  // ampersand %26.
  EXPECT_EQ(server_.Requests("/get").at(0).target, "/get?a=3&b=x%20y%26z");
  // A retry count of 2 means two attempts in all, not two after the first, and together they give
  // one callback.
  EXPECT_EQ(server_.Requests("/post").size(), 2u);
  EXPECT_EQ(server_.Requests("/post").at(0).body, "k=v");
  // Puts the success, code 1, ahead of the failure, code -1, whichever finished first.
  Run("table.sort(calls, function(x, y) return x.code > y.code end)");
  EXPECT_EQ(state_.Eval("calls[1].code"), "1");
  EXPECT_EQ(state_.Eval("calls[1].text"), "hé!");
  // Counts characters, not bytes: the é takes two bytes in UTF-8, so the body is 4 bytes long.
  EXPECT_EQ(state_.Eval("calls[1].len"), "3");
  EXPECT_EQ(state_.Eval("calls[1].flag"), "true");
  EXPECT_EQ(state_.Eval("calls[2].code"), "-1");
  EXPECT_EQ(state_.Eval("calls[2].flag"), "true");
}

TEST_F(HttpManagerLua, RawPostSendsParamsAsHeaders) {
  server_.Route("/raw", Scenario{.body = "done"});
  Run("local m = HttpManager.New() m:SetUrl('" + server_.Url("/raw") +
      "') "
      "m:SetParams('X-Sign', 'abc') m:SetCallBackFunc(record) m:AsyncHttpPost('{\"a\":1}')");
  FramesUntilCalls(1);
  EXPECT_EQ(state_.Eval("calls[1].text"), "done");
  const auto seen = server_.Requests("/raw").at(0);
  EXPECT_EQ(seen.body, "{\"a\":1}");
  EXPECT_EQ(seen.Header("X-Sign").value_or(""), "abc");
}

// A second request fired on the same object with a new callback must not steal the first's.
TEST_F(HttpManagerLua, EachRequestKeepsItsOwnCallback) {
  // The delay lets the second reply overtake the first, so a callback shared through the object
  // would show up as swapped or doubled text.
  server_.Route("/slow", Scenario{.body = "first", .delay_ms = 100});
  server_.Route("/fast", Scenario{.body = "second"});
  Run("first, second = {}, {} local m = HttpManager.New() "
      "m:SetUrl('" +
      server_.Url("/slow") +
      "') "
      "m:SetCallBackFunc(function(c, t) first[#first + 1] = t end) m:AsyncHttpRequest() "
      "m:SetUrl('" +
      server_.Url("/fast") +
      "') "
      "m:SetCallBackFunc(function(c, t) second[#second + 1] = t end) m:AsyncHttpRequest()");
  driver_.FramesUntil([&] { return state_.Eval("#first + #second") == "2"; });
  EXPECT_EQ(state_.Eval("first[1]"), "first");
  EXPECT_EQ(state_.Eval("second[1]"), "second");
  EXPECT_EQ(state_.Eval("#first"), "1");
}

TEST_F(HttpManagerLua, WriteFileModeWritesTheReplyUnderTheWritableRoot) {
  test::TempDir dir;
  UtilRoots roots = *Util::Roots();
  roots.persistent_data_path = dir.str();
  Util::ReplaceRoots(roots);
  // The explicit length keeps the zero byte; a plain literal would end after two bytes.
  server_.Route("/files/pack.bin", Scenario{.body = std::string("\x01\x02\x00\x03", 4)});
  server_.Route("/files/missing.bin", Scenario{.status = 404});
  Run("local m = HttpManager.New() m:SetWriteFileMode(true) m:SetDownloadPath('dl') "
      "m:SetCallBackFunc(record) m:SetUrl('" +
      server_.Url("/files/pack.bin") +
      "') "
      "m:AsyncHttpRequest() m:SetUrl('" +
      server_.Url("/files/missing.bin") +
      "') "
      "m:AsyncHttpRequest()");
  FramesUntilCalls(2);
  Run("table.sort(calls, function(x, y) return x.code > y.code end)");
  EXPECT_EQ(state_.Eval("calls[1].code"), "1");
  // In this mode the text is the file name from the URL, and the body goes to the download path
  // under the root.
  EXPECT_EQ(state_.Eval("calls[1].text"), "pack.bin");
  EXPECT_EQ(dir.Read("dl/pack.bin"), std::string("\x01\x02\x00\x03", 4));
  EXPECT_EQ(state_.Eval("calls[2].code"), "-1");
  // A failed download reports false here, while the failed form post above reports true.
  EXPECT_EQ(state_.Eval("calls[2].flag"), "false");
}

}  // namespace
}  // namespace orv
