/*
 * Drives the receive side of the message layer against a real Lua state: hand-built bodies go in
 * through OnRecv (the native path) or OnReceive, and a script handler records what reaches Lua as
 * text in a global table. The handler must be bound with RegisterRecvCallback before it runs, so
 * the tests define it first and bind it second. The tests compare that table, the engine log and
 * the static read buffer in Protocal.
 */
#include "engine/net/protocal_analyze.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/net/net_lua_env.h"

namespace orv {
namespace {

class ProtocalAnalyzeTest : public test::NetLuaEnv {
 protected:
  void SetUp() override {
    NetLuaEnv::SetUp();
    // Records each delivery as type@id, then moves the read position to read_to, as if the script
    // had read that far into the body.
    Run("got = {} read_to = 4 "
        "function OnNetRecv(t, id) got[#got + 1] = t .. '@' .. id "
        "  Protocal.g_read_msg_length = read_to end");
  }
  // The first four bytes are the type, lowest byte first: 1001 gives e9 03 00 00. A length under 4
  // cuts the type short.
  static std::vector<uint8_t> Body(uint32_t type, size_t length, uint8_t fill) {
    std::vector<uint8_t> b(length, fill);
    for (size_t i = 0; i < 4 && i < length; ++i) b[i] = static_cast<uint8_t>(type >> (8 * i));
    return b;
  }
  static void Recv(uint32_t id, const std::vector<uint8_t>& b) {
    ProtocalAnalyze::OnRecv(id, b.data(), static_cast<int32_t>(b.size()));
  }
};

TEST_F(ProtocalAnalyzeTest, DeliversBodiesUpToTheBufferSize) {
  // Before the handler is bound a body lands in the buffer and no script runs.
  Recv(3, Body(5, 8, 0));
  EXPECT_EQ(Eval("#got"), "0");
  EXPECT_EQ(Protocal::g_read_msg_type, 5);
  ProtocalAnalyze::RegisterRecvCallback();

  // Exactly the maximum is delivered and one byte more is dropped. Only OnReceive logs the drop,
  // so the log count tells the two paths apart.
  Recv(7, Body(1001, ProtocalAnalyze::MAX_MSG_LENGHT, 0x11));
  Recv(7, Body(1002, ProtocalAnalyze::MAX_MSG_LENGHT + 1, 0x22));
  ProtocalAnalyze::OnReceive(8, Body(1003, ProtocalAnalyze::MAX_MSG_LENGHT + 1, 0x33),
                             ProtocalAnalyze::MAX_MSG_LENGHT + 1);
  Recv(9, Body(0x80000001u, 4, 0));  // the top bit makes a negative type
  EXPECT_EQ(Eval("table.concat(got, ' ')"), "1001@7 -2147483647@9");
  EXPECT_EQ(log_->Count("length > MAX_MSG_LENGHT True"), 1);
  EXPECT_EQ(log_->Count("MAX_MSG_LENGHT"), 1);  // the native path drops silently
}

// Regression: a read past a short body returned the bytes of an older, longer body.
TEST_F(ProtocalAnalyzeTest, ReadsPastAShortBodySeeZeros) {
  ProtocalAnalyze::RegisterRecvCallback();
  Run("read_to = 40");
  Recv(1, Body(1, 60, 0xAA));
  Run("read_to = 4");
  Recv(1, Body(2, 10, 0xBB));
  // The first body left 0xAA up to byte 59 while its handler stopped at 40, so clearing only what
  // was read would leave bytes 40 to 59 behind.
  for (size_t i = 10; i < 60; ++i) ASSERT_EQ(Protocal::g_read_msg[i], 0) << i;
  EXPECT_EQ(Protocal::g_read_msg[9], 0xBB);
}

TEST_F(ProtocalAnalyzeTest, HandlerErrorsAreContainedOnTheNativePathOnly) {
  Run("function OnNetRecv(t) if t == 1 then error('boom in handler') end got[#got + 1] = t end");
  ProtocalAnalyze::RegisterRecvCallback();
  // The first body raises in the handler; the second must still arrive, which shows the error did
  // not stop later deliveries.
  Recv(1, Body(1, 4, 0));
  Recv(1, Body(2, 4, 0));
  EXPECT_EQ(Eval("table.concat(got, ' ')"), "2");
  EXPECT_TRUE(log_->Contains("boom in handler"));
  EXPECT_ANY_THROW(ProtocalAnalyze::OnReceive(1, Body(1, 4, 0), 4));
}

TEST_F(ProtocalAnalyzeTest, ConnectionEventsCallTheirLuaFunctions) {
  Run("function OnNetAsyncConnected(ok, h, id) got[#got + 1] = tostring(ok) .. h .. id end "
      "function OnNetDisconnect(id) got[#got + 1] = 'bye' .. id end");
  // The address holds its first octet in the lowest byte: 0x0100007F reads 7f, 00, 00, 01, which
  // is 127.0.0.1. Handle and id are both 4, hence "true44".
  ProtocalAnalyze::OnConnect(true, 4, 4, 0x0100007Fu, 4000);
  ProtocalAnalyze::OnDisconnect(4);
  ProtocalAnalyze::OnAccept();
  EXPECT_EQ(Eval("table.concat(got, ' ')"), "true44 bye4");
  EXPECT_TRUE(log_->Contains(
      "ProtocalAnalyze OnConnect handle :4 is_suc : True net_id:4 ip:127.0.0.1 port:4000"));
  EXPECT_TRUE(log_->Contains("ProtocalAnalyze OnDisconnect"));
  EXPECT_TRUE(log_->Contains("ProtocalAnalyze OnAccept"));
  // Without the receive handler the binding raises.
  Run("OnNetRecv = nil");
  EXPECT_ANY_THROW(ProtocalAnalyze::RegisterRecvCallback());
}

}  // namespace
}  // namespace orv
