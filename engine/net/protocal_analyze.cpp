/*
 * Turns transport events into script calls. OnRecv and OnReceive check the length and hand the
 * body to Deliver, which fills the shared read buffer and then runs the function that
 * RegisterRecvCallback bound; until that has run, a body is stored but no script hears of it.
 * Connection events skip the buffer and call script functions by name through CallContained.
 */
#include "engine/net/protocal_analyze.h"

#include <exception>
#include <string>

#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/instance_registry.h"
#include "engine/log/q_log.h"
#include "engine/net/protocal.h"

namespace orv {
namespace {

std::string Dotted(uint32_t ip) {
  return std::to_string(ip & 0xff) + "." + std::to_string((ip >> 8) & 0xff) + "." +
         std::to_string((ip >> 16) & 0xff) + "." + std::to_string(ip >> 24);
}

// A by-name call from a native callback: a missing function is the Lua host's warning, an error
// of the script is logged here and goes no further.
template <typename... A>
void CallContained(const char* function, A... args) {
  LuaScriptMgr* mgr = LuaScriptMgr::GetInstance(0);
  if (mgr == nullptr) return;
  try {
    mgr->CallLuaFunction(function, args...);
  } catch (const std::exception& e) {
    QLog::LogError("ProtocalAnalyze {0} failed: {1}", function, e.what());
  }
}

}  // namespace

std::recursive_mutex& ProtocalAnalyze::lockobj() {
  static std::recursive_mutex lock;
  return lock;
}

void ProtocalAnalyze::RegisterRecvCallback() {
  // The lookup comes before the release, so when it raises, the earlier handler stays bound.
  host::lua::FunctionRef f = LuaScriptMgr::Instance().GetLuaFunction("OnNetRecv");
  onNetRecv.Release();
  onNetRecv = f;
  InstanceRegistry::Register(&ReleaseRecvCallback);
}

// The buffer must be filled first, because the message type passed to the handler is taken from
// the body there.
void ProtocalAnalyze::Deliver(uint32_t net_id, std::span<const uint8_t> body, bool raise) {
  Protocal::PutReceivedBody(body);
  if (!onNetRecv) return;
  if (raise) {
    onNetRecv.CallOrThrow(Protocal::g_read_msg_type, net_id);
  } else {
    onNetRecv.Call(Protocal::g_read_msg_type, net_id);
  }
}

void ProtocalAnalyze::OnRecv(uint32_t net_id, const uint8_t* body, int32_t length) {
  // A negative length or a missing body is as unusable as an oversized one.
  if (length > MAX_MSG_LENGHT || length < 0 || (body == nullptr && length > 0)) return;
  try {
    Deliver(net_id, std::span<const uint8_t>(body, static_cast<size_t>(length)), false);
  } catch (const std::exception& e) {
    QLog::LogError("ProtocalAnalyze OnRecv failed: {0}", e.what());
  }
}

void ProtocalAnalyze::OnReceive(uint32_t net_id, std::span<const uint8_t> body, int32_t length) {
  std::lock_guard<std::recursive_mutex> lock(lockobj());
  if (length > MAX_MSG_LENGHT) {
    QLog::LogError("length > MAX_MSG_LENGHT {0}", true);
    return;
  }
  // The body may be longer than length but not shorter: with 100 bytes, a length of 80 delivers
  // the first 80 and a length of 120 is refused.
  if (length < 0 || static_cast<size_t>(length) > body.size()) {
    QLog::LogError("ProtocalAnalyze OnReceive: length {0} does not match the body of {1} bytes",
                   length, static_cast<int>(body.size()));
    return;
  }
  Deliver(net_id, body.first(static_cast<size_t>(length)), true);
}

// The address and port go only to the log; the script gets the result, handle and connection id.
void ProtocalAnalyze::OnConnect(bool success, int32_t handle, uint32_t net_id, uint32_t ip,
                                uint16_t port) {
  QLog::Log("ProtocalAnalyze OnConnect handle :{0} is_suc : {1} net_id:{2} ip:{3} port:{4}", handle,
            success, net_id, Dotted(ip), port);
  CallContained("OnNetAsyncConnected", success, handle, net_id);
}

void ProtocalAnalyze::OnDisconnect(uint32_t net_id) {
  QLog::Log("ProtocalAnalyze OnDisconnect");
  CallContained("OnNetDisconnect", net_id);
}

void ProtocalAnalyze::OnAccept() { QLog::Log("ProtocalAnalyze OnAccept"); }

}  // namespace orv
