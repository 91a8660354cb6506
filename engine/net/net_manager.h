#pragma once
// The game-server connection as the scripts drive it: a facade over the native companion
// library's network manager (NetManaInterface). The script makes the manager (OnInit), starts it
// (Start, which registers the four callbacks), connects (ConnectAsyn by literal address or host
// name), sends bodies built by Protocal and disconnects; the driver polls it once after the end of
// every frame (Update), and the library's callbacks run inside that poll, on the main thread,
// through ProtocalAnalyze into Lua.
//
// Single instance (Singleton). Connect and listen operations answer the connection id or -1; an
// unresolvable host name and a missing library entry point raise std::runtime_error (a Lua error
// at the binding). The instance stops its library manager when it is destroyed.
//
// Main thread only; no locks.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundation/singleton.h"
#include "host/loop/routine.h"
#include "host/native/network_manager.h"

namespace orv {

class NetManager : public Singleton<NetManager> {
 public:
  NetManager();
  ~NetManager();
  NetManager(const NetManager&) = delete;
  NetManager& operator=(const NetManager&) = delete;

  int32_t m_net_manager = 0;
  int32_t login_async_handle = -1;
  uint32_t net_id = 0;

  // The callbacks given to the library, bound to ProtocalAnalyze; valid for the whole process.
  static const host::native::NetAcceptCallback accept_callback;
  static const host::native::NetRecvCallback recv_callback;
  static const host::native::NetConnectCallback connect_callback;
  static const host::native::NetDisconnectCallback disconnect_callback;

  void OnInit();
  void Start();
  void Update();
  void Stop();
  void OnDestroy();
  int32_t Listen(uint16_t port, int32_t backlog, const std::string& bind_address);
  int32_t Connect(uint32_t address, uint16_t port, uint64_t time_out);
  int32_t ConnectAsyn(const std::string& host, uint16_t port, uint64_t time_out);
  int32_t ConnectAsynByDotted(const std::string& address, uint16_t port, uint64_t time_out);
  int32_t ConnectAsynByWithDns(const std::string& address, uint16_t port, uint64_t time_out);
  // The first `length` bytes of `body` (refused, false and logged, when it holds fewer).
  bool Send(uint32_t id, std::string_view body, int32_t length);
  void Disconnect(uint32_t id);
  std::string GetPeerName(uint32_t id);
  void SetFrameDealCount(int32_t count);

  // The driver's poll: Update on the single instance after the end of every frame, for ever (with
  // the handle 0 until the script calls OnInit). A failing poll is logged and the next one runs.
  static host::Routine EndOfFramePoll();
  // Drops the instance (stopping its library manager), the receive handler and the codec's
  // state, for a fresh engine.
  static void ResetNetworking();

  // True while Update runs: the only time the library may call back (tests check it).
  static bool polling() { return polling_; }

 private:
  static inline bool polling_ = false;
};

}  // namespace orv
