#pragma once
// The bridge to the publisher's login and payment SDK in the host activity: each request is a
// call of a named activity method; answers the SDK gives later come back as host messages, which
// the message receiver hands to nativeLoginCallback, CallPauseEvent, CallReBackEvent and
// CallScriptFunc. Keeps the Lua callbacks (single slots: each setter replaces the function), the
// device's IPv4 address and the restart of the resource update from Lua.
//
// Host failures are not handled here: host::ActivityError reaches the caller (a Lua error for Lua
// callers). Main thread.

#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/singleton.h"
#include "host/lua/ref.h"

namespace orv {

class PlatformSDK : public Singleton<PlatformSDK> {
 public:
  // One unicast address of a network interface, as the system lists them.
  struct InterfaceAddress {
    std::string interface;
    bool ipv4 = false;
    std::string address;  // dotted text for IPv4
    bool up = false;
    bool loopback = false;
  };
  // The system's list (getifaddrs), in its order; throws std::runtime_error when it fails.
  using InterfaceEnumerator = std::function<std::vector<InterfaceAddress>()>;
  static std::vector<InterfaceAddress> SystemInterfaces();
  static inline InterfaceEnumerator EnumerateInterfaces = &SystemInterfaces;
  // Filled by the driver: sets its reconnect flag and forgets that the Lua main script ran.
  static inline std::function<void()> ReConnectFun;
  // Filled by the driver: opens and prepares the loading view, then has the update controller
  // show its panel (the update machine back in its first state).
  static inline std::function<void()> ShowUpdatePanelFun;

  host::lua::FunctionRef mCallback;
  host::lua::FunctionRef PauseCallback;
  host::lua::FunctionRef RebackCallback;

  void OpenLogin(host::lua::FunctionRef call_back);
  void OpenYYBLogin(int type, host::lua::FunctionRef call_back);
  // The log line keeps its layout but shows every free text only as "<n chars>": the logs are
  // uploaded later and must not carry user ids, names or the extra text.
  void OpenPay(int chargeId, int amount, int price, int pid, int sid, int rid,
               const std::string& platformUserId, const std::string& platformUserName,
               const std::string& serverName, const std::string& moneyName, float exchange,
               const std::string& roleName, const std::string& extra, const std::string& extend1,
               const std::string& extend2, const std::string& extend3);
  void setUserInfo(int pid, int sid, int rid, const std::string& platformUserId,
                   const std::string& platformUserName, const std::string& serverName,
                   const std::string& roleName, int roleLevel, const std::string& extraInfo);
  void SendStatistic(int type, const std::string& msg);
  void OpenUserPanel();
  void Logout(const std::string& username);
  // A static SDK value: 1 the channel identifier, 2 the application identifier.
  std::string getStaticMsg(int type);
  // The generic platform function; key 3 with empty data and callback 0 answers the channel id.
  std::string CallPlatformFunc(int key, const std::string& data, int lua_callback);
  void SubmitTlogExtendsInfo(int rid, const std::string& roleName, int roleLevel, int vipLevel,
                             int type, const std::string& extend1, const std::string& extend2,
                             const std::string& extend3, const std::string& extend4,
                             const std::string& extend5);
  void ShowLoadCircle(bool isShow);
  bool GetPlatForm() { return true; }
  static void Free() {}

  // The login result (host message "LoginResult").
  void nativeLoginCallback(const std::string& message);
  void SetPauseCallback(host::lua::FunctionRef callback) { PauseCallback = std::move(callback); }
  void SetRebackCallback(host::lua::FunctionRef callback) { RebackCallback = std::move(callback); }
  void CallPauseEvent();
  void CallReBackEvent();
  // Calls Lua "PlatformInterface.CallScriptFunc"; a Lua error raises to the caller.
  void CallScriptFunc(const std::string& message);

  // The last IPv4 address over all interfaces that are up and not loopback, or "".
  std::string GetUserIPAddress();
  // Restarts the update from Lua: the driver's reconnect flags, the Lua per-frame hook cleared,
  // the loading view opened and prepared, the update machine back in its first state.
  void ReStartResourceUpdate();
};

}  // namespace orv
