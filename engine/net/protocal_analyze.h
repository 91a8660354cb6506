#pragma once
// The bridge from the transports to the game logic: each received body goes into the codec's read
// buffer (Protocal) and the script's "OnNetRecv"(message type, connection id) runs, reading the
// fields before it returns; the native transport's connection events become "OnNetAsyncConnected"
// and "OnNetDisconnect". Bodies over MAX_MSG_LENGHT are dropped.
//
// The native transport's callbacks (OnRecv, OnConnect, OnDisconnect, OnAccept) contain every error
// of a script: logged here, never thrown back into the library, and they take no lock while Lua
// runs. The managed transport's OnReceive holds lockobj while it fills the buffer and runs the
// handler, and lets a handler's error go on to its caller.
//
// Main thread only.

#include <cstdint>
#include <mutex>
#include <span>

#include "host/lua/ref.h"

namespace orv {

class ProtocalAnalyze {
 public:
  static constexpr int32_t MAX_MSG_LENGHT = 131072;

  static inline host::lua::FunctionRef onNetRecv;
  static std::recursive_mutex& lockobj();

  // Binds the script's global "OnNetRecv"; raises "Lua function OnNetRecv not exists" without it.
  // Lists ReleaseRecvCallback (a fresh engine) in the InstanceRegistry.
  static void RegisterRecvCallback();
  static void ReleaseRecvCallback() { onNetRecv.Release(); }

  static void OnRecv(uint32_t net_id, const uint8_t* body, int32_t length);
  static void OnReceive(uint32_t net_id, std::span<const uint8_t> body, int32_t length);
  static void OnConnect(bool success, int32_t handle, uint32_t net_id, uint32_t ip, uint16_t port);
  static void OnDisconnect(uint32_t net_id);
  static void OnAccept();
  static void Init() {}
  static void WritePackage() {}

 private:
  // Steps 2 to 5 of a delivery: into the read buffer, then the handler (protected or raising).
  static void Deliver(uint32_t net_id, std::span<const uint8_t> body, bool raise);
};

}  // namespace orv
