#pragma once
// The entry points of the native companion library's network manager, as the engine calls them.
// Each entry point is looked up by its exported name the first time it is called (as a dynamic
// library's symbols are) and kept; one that the library does not have fails that call with
// std::runtime_error naming it. SetLibrary replaces where the names are looked up (tests install
// a library of their own) and drops every kept entry point. Main thread only.

#include <cstdint>
#include <functional>
#include <string_view>

#include "host/native/network_manager.h"

namespace orv {

class NetManaInterface {
 public:
  static constexpr const char* NETWORKDLL = "orvcore";
  using Lookup = std::function<void*(std::string_view name)>;

  // Null restores the library's own export table.
  static void SetLibrary(Lookup lookup);

  static int32_t NetworkManager_Init(int32_t& handle);
  static void NetworkManager_RegisterCallback(int32_t& handle,
                                              host::native::NetAcceptCallback accept,
                                              host::native::NetRecvCallback receive,
                                              host::native::NetDisconnectCallback disconnect,
                                              host::native::NetConnectCallback connect);
  static void NetworkManager_Start(int32_t& handle);
  static void NetworkManager_Update(int32_t& handle);
  static void NetworkManager_Stop(int32_t& handle);
  static bool NetworkManager_Listen(int32_t handle, uint16_t port, int32_t backlog, int32_t& net_id,
                                    const char* bind_address);
  static bool NetworkManager_Connect(int32_t& handle, uint32_t address, uint16_t port,
                                     int32_t& net_id, uint64_t time_out);
  static bool NetworkManager_ConnectAsynByDotted(int32_t& handle, const char* address,
                                                 uint16_t port, int32_t& net_id, uint64_t time_out);
  static bool NetworkManager_ConnectAsynByWithDns(int32_t& handle, const uint8_t* address,
                                                  uint16_t port, int32_t& net_id,
                                                  uint64_t time_out);
  static bool NetworkManager_ConnectAsyn(int32_t& handle, const uint8_t* address, uint16_t port,
                                         int32_t& net_id, uint64_t time_out);
  static bool NetworkManager_Send(int32_t& handle, uint32_t net_id, const uint8_t* body,
                                  int32_t length);
  static void NetworkManager_Disconnect(int32_t& handle, uint32_t net_id);
  static char* NetworkManager_GetPeerName(int32_t handle, uint32_t net_id);
  static void NetworkManager_SetFrameDealCount(int32_t count);
};

}  // namespace orv
