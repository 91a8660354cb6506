#pragma once
// The managed game-server transport: the switch that chooses it over the native library
// (USE_NEWNETMODEL, set only by the scripts), the table of connected Clients by connection id,
// the wire framing (a 4-byte little-endian body length, then the body) and the per-frame pump
// that hands received bodies and connect results to the main thread.
//
// As seen by the script: ConnectAsync(host, port, time-out, function) answers 0 and the result
// comes in a later pump (the function with the id on success, then "OnNetAsyncConnected"
// (connected, id, id), the id -1 after a failure); IPv4 only; a connection the server closes
// stays in the table, silently, until DisConnect; every complete frame of every client is
// delivered in the pump at the start of the frame's update.
//
// Threads: ConnectAsync, ProtocalSend, DisConnect, Destory and the pump run on the main thread;
// a finished connect is recorded on the I/O thread (table lock, then the result queue's lock).
// The pump runs the scripts with no lock of the table or of a client held: it walks a snapshot
// of the table, so a handler may connect, send or disconnect (a client it disconnects gets no
// further frames).

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/net/net_struct.h"
#include "host/lua/ref.h"

namespace orv {

class Client;
class AsyncUserToken;

class NNetManager {
 public:
  // (connection id, body, body length, offset).
  using ReceiveSink = std::function<void(uint32_t, std::string, int32_t, int32_t)>;

  static inline bool USE_NEWNETMODEL = false;
  // By default hands (id, body, length) to ProtocalAnalyze::OnReceive; the script may replace it.
  static ReceiveSink ProcessSockReceiveData;

  static int32_t ConnectAsync(const std::string& IP, uint16_t port, uint64_t time_out,
                              host::lua::FunctionRef call_back);
  static void ProtocalSend(int32_t socket_id, std::string_view buffer, int32_t len);
  // A NetMessage header holding `len` followed by all of `data`; ProtocalSend sends its first
  // len + 4 bytes, and refuses (logged) a length outside the data.
  static std::string Package(std::string_view data, int32_t len);
  static void DisConnect(int32_t netid);
  static void Destory();
  static void UpdateCheckOnCompleted();
  static uint16_t GetRandomUnusedPort();

  // The connected client of `id` (null when none), the table's size, and whether the pump runs.
  static std::shared_ptr<Client> Find(int32_t id);
  static size_t ConnectedCount();
  static bool pumping() { return pumping_; }
  // Disconnects everything, drops waiting results, restores the switch and the default sink (a
  // fresh engine). Listed in the InstanceRegistry by a connect, a pump with the switch on and the
  // Lua binding, through which the scripts set the switch and the sink.
  static void Reset();

 private:
  static void ConnectFinished(AsyncUserToken& token, int32_t id,
                              std::shared_ptr<host::lua::FunctionRef> call_back);

  static inline bool pumping_ = false;
  // The last attempt's id: 0 until its connect finishes, then the id or -1 (any thread).
  static inline std::atomic<int32_t> attempt_id_{0};
};

}  // namespace orv
