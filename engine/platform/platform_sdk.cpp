/*
 * Passes login, payment and statistics requests to the host activity by method name and hands the
 * answers to Lua functions kept in three slots. A login request first stores its callback and then
 * calls the activity; the answer comes in later through nativeLoginCallback, on a separate path.
 * Pause and return events use the other two slots in the same way. The IPv4 lookup and the restart
 * of the resource update go through replaceable static functions instead of the activity.
 */
#include "engine/platform/platform_sdk.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "engine/core/client_info.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/log/q_log.h"
#include "engine/platform/plinth3d_helper.h"
#include "host/activity/host_activity.h"

namespace orv {
namespace {

using host::Activity;

// "<n chars>", n counting characters (UTF-8 sequences), not bytes.
std::string Masked(const std::string& text) {
  size_t chars = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped. "é" is C3 A9: C3 is counted, A9 is
  // not, so the result is "<1 chars>".
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
  std::string out(1, '<');
  out += std::to_string(chars);
  out += " chars>";
  return out;
}

std::string FloatText(float value) {
  char buf[32];
  // to_chars writes the shortest text that reads back as the same float and ignores the locale:
  // 0.1f becomes "0.1".
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

}  // namespace

std::vector<PlatformSDK::InterfaceAddress> PlatformSDK::SystemInterfaces() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    throw std::runtime_error(std::string("getifaddrs failed: ") + std::strerror(errno));
  }
  // Frees the system's list on every way out, including an exception while the vector grows. Names
  // and addresses are copied, so nothing in the result points into the list.
  std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(list, &::freeifaddrs);
  std::vector<InterfaceAddress> out;
  for (const ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    if (it->ifa_addr == nullptr) continue;  // no unicast address
    // One entry per address, not per interface, so a name can occur several times. Other address
    // families are kept with ipv4 false and an empty address.
    InterfaceAddress a;
    a.interface = it->ifa_name ? it->ifa_name : "";
    a.up = (it->ifa_flags & IFF_UP) != 0;
    a.loopback = (it->ifa_flags & IFF_LOOPBACK) != 0;
    if (it->ifa_addr->sa_family == AF_INET) {
      a.ipv4 = true;
      char text[INET_ADDRSTRLEN] = {};
      const auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
      // If the conversion fails the address stays empty, and GetUserIPAddress passes over such
      // entries.
      if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) a.address = text;
    }
    out.push_back(std::move(a));
  }
  return out;
}

void PlatformSDK::OpenLogin(host::lua::FunctionRef call_back) {
  // Stored before the activity is called, so that an answer arriving during the call already finds
  // it. OpenYYBLogin uses the same slot: the later request replaces the earlier callback, and an
  // empty one clears it.
  mCallback = std::move(call_back);
  QLog::Log("set OpenLogin call_back --");
  QLog::Log(mCallback ? "OpenLogin  Set call_back not null" : "OpenLogin  Set call_back is null");
  Activity::CallVoid("OpenLogin");
}

void PlatformSDK::OpenYYBLogin(int type, host::lua::FunctionRef call_back) {
  QLog::Log("OpenYYBLogin type = {0}", type);
  mCallback = std::move(call_back);
  // The braces fix the argument as a 32-bit integer and let the compiler reject a narrowing
  // conversion.
  Activity::CallVoid("OpenYYBLogin", {int32_t{type}});
}

void PlatformSDK::OpenPay(int chargeId, int amount, int price, int pid, int sid, int rid,
                          const std::string& platformUserId, const std::string& platformUserName,
                          const std::string& serverName, const std::string& moneyName,
                          float exchange, const std::string& roleName, const std::string& extra,
                          const std::string& extend1, const std::string& extend2,
                          const std::string& extend3) {
  QLog::Log(
      "OpenPay ======= {0},{1},{2},{3},{4},{5},{6},{7},{8},{9}\xEF\xBC\x8C{10},{11},{12},{13},{14},"
      "{15}",
      chargeId, amount, price, pid, sid, rid, Masked(platformUserId), Masked(platformUserName),
      Masked(serverName), Masked(moneyName), FloatText(exchange), Masked(roleName), Masked(extra),
      Masked(extend1), Masked(extend2), Masked(extend3));
  // The activity gets the full texts; only the log line above is masked. Arguments travel by
  // position, so their order and types are part of the contract with the activity method.
  Activity::CallVoid(
      "OpenPay", {int32_t{chargeId}, int32_t{amount}, int32_t{price}, int32_t{pid}, int32_t{sid},
                  int32_t{rid}, platformUserId, platformUserName, serverName, moneyName, exchange,
                  roleName, extra, extend1, extend2, extend3});
}

void PlatformSDK::setUserInfo(int pid, int sid, int rid, const std::string& platformUserId,
                              const std::string& platformUserName, const std::string& serverName,
                              const std::string& roleName, int roleLevel,
                              const std::string& extraInfo) {
  Activity::CallVoid("setUserInfo",
                     {int32_t{pid}, int32_t{sid}, int32_t{rid}, platformUserId, platformUserName,
                      serverName, roleName, int32_t{roleLevel}, extraInfo});
}

void PlatformSDK::SendStatistic(int type, const std::string& msg) {
  Activity::CallVoid("SendStatistic", {int32_t{type}, msg});
}

void PlatformSDK::OpenUserPanel() { Activity::CallVoid("OpenUserPanel"); }

void PlatformSDK::Logout(const std::string& username) { Activity::CallVoid("Logout", {username}); }

std::string PlatformSDK::getStaticMsg(int type) { return ClientInfo::GetStaticMsg(type); }

std::string PlatformSDK::CallPlatformFunc(int key, const std::string& data, int lua_callback) {
  return Activity::CallString("CallPlatformFunc", {int32_t{key}, data, int32_t{lua_callback}});
}

void PlatformSDK::SubmitTlogExtendsInfo(int rid, const std::string& roleName, int roleLevel,
                                        int vipLevel, int type, const std::string& extend1,
                                        const std::string& extend2, const std::string& extend3,
                                        const std::string& extend4, const std::string& extend5) {
  Activity::CallVoid("SubmitTlogExtendsInfo",
                     {int32_t{rid}, roleName, int32_t{roleLevel}, int32_t{vipLevel}, int32_t{type},
                      extend1, extend2, extend3, extend4, extend5});
}

void PlatformSDK::ShowLoadCircle(bool isShow) {
  if (isShow) {
    Plinth3DHelper::showProgress("Loading...");
  } else {
    Plinth3DHelper::closeProgress();
  }
}

void PlatformSDK::nativeLoginCallback(const std::string& message) {
  // The slot is not emptied after the call, so a second login result reaches the same Lua function
  // again. With no callback set, the result is dropped after a log line.
  if (mCallback) {
    QLog::Log("nativeLoginCallback != null");
    mCallback.Call(message);
  } else {
    QLog::Log("nativeLoginCallback  == null");
  }
}

void PlatformSDK::CallPauseEvent() {
  // An unset callback is normal and is skipped without a log line.
  if (PauseCallback) PauseCallback.Call();
}

void PlatformSDK::CallReBackEvent() {
  if (RebackCallback) RebackCallback.Call();
}

void PlatformSDK::CallScriptFunc(const std::string& message) {
  // When the message came through the receiver's OnMessage, a Lua error raised here is caught and
  // logged there.
  LuaScriptMgr::Instance().CallLuaFunction("PlatformInterface.CallScriptFunc", message);
}

std::string PlatformSDK::GetUserIPAddress() {
  std::string result;
  // Asks through the replaceable function, so another interface list can be supplied without
  // touching the system.
  for (const InterfaceAddress& a : EnumerateInterfaces()) {
    // Loopback and interfaces that are down never reach another peer.
    if (!a.ipv4 || !a.up || a.loopback || a.address.empty()) continue;
    // There is no break, so a later match overwrites an earlier one: with eth0 and then wlan0 both
    // usable, wlan0's address is returned.
    result = a.address;
  }
  return result;
}

void PlatformSDK::ReStartResourceUpdate() {
  // The order is reconnect, clear the Lua per-frame function, show the panel, so that function is
  // already off when the update view opens. A driver function that is not set is logged and the
  // remaining steps still run.
  if (ReConnectFun) {
    ReConnectFun();
  } else {
    QLog::LogWarning("ReStartResourceUpdate: no driver to take the reconnect");
  }
  LuaScriptMgr::Instance().SetLuaUpdateFun("");
  if (ShowUpdatePanelFun) {
    ShowUpdatePanelFun();
  } else {
    QLog::LogWarning("ReStartResourceUpdate: no update flow to show");
  }
}

}  // namespace orv
