/*
 * Connects clients, frames what they send and brings their results and received bodies to the main
 * thread. A finished connect stores its client in the table and queues a result; the pump later
 * runs the queued results, then drains each client's waiting bodies into the sink. The table and
 * the queue have separate locks, and neither is held while scripts run or clients disconnect.
 * Shared pointers keep a client alive for whoever took it from the table, even after its entry is
 * gone.
 */
#include "engine/net/n_net_manager.h"

#include <deque>
#include <exception>
#include <mutex>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/instance_registry.h"
#include "engine/log/q_log.h"
#include "engine/net/client.h"
#include "engine/net/protocal_analyze.h"
#include "host/native/frame_cutter.h"
#include "host/tcp/host_names.h"
#include "host/tcp/stream_socket.h"

namespace orv {
namespace {

void DefaultSink(uint32_t id, std::string body, int32_t length, int32_t) {
  // The span views body without copying, so it is valid only during this call.
  ProtocalAnalyze::OnReceive(
      id, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()), body.size()),
      length);
}

// The connected clients; re-entrant because a script handler may come back on the main thread.
std::recursive_mutex& TableLock() {
  static std::recursive_mutex lock;
  return lock;
}
std::map<int32_t, std::shared_ptr<Client>>& ConnectedClients() {
  // Allocated once and never freed, so no destructor runs on the table at process exit.
  static auto* table = new std::map<int32_t, std::shared_ptr<Client>>();
  return *table;
}

// Connect results waiting for the main thread, oldest first; every one is delivered.
std::mutex& SlotLock() {
  static std::mutex lock;
  return lock;
}
std::deque<std::function<void()>>& ConnectCallBack() {
  static auto* queue = new std::deque<std::function<void()>>();
  return *queue;
}

std::string EndPointText(const Client& c) {
  // The address the socket reports comes first; the one the client was configured with is the
  // fallback.
  const std::string actual = c.UserToKen.ClientSocket->LocalEndPoint();
  return actual.empty() ? c.LocalEndPoint().ToString() : actual;
}

}  // namespace

NNetManager::ReceiveSink NNetManager::ProcessSockReceiveData = &DefaultSink;

uint16_t NNetManager::GetRandomUnusedPort() { return host::tcp::PickUnusedPort(); }

// An unresolvable host throws to the caller, while a failure to create or start the client is only
// logged.
int32_t NNetManager::ConnectAsync(const std::string& IP, uint16_t port, uint64_t,
                                  host::lua::FunctionRef call_back) {
  InstanceRegistry::Register(&Reset);
  std::string error;
  const auto to = host::tcp::AddressOf(IP, &error);
  if (!to) {
    throw std::runtime_error("NNetManager.ConnectAsync: host " + IP +
                             " cannot be resolved: " + error);
  }
  QLog::LogWarning("Connecting: {0}, {1}", IP, port);
  // Cleared before the attempt starts, because the completion writes its outcome here from another
  // thread; clearing it later could wipe that outcome.
  attempt_id_ = 0;
  try {
    const NetEndPoint local{"0.0.0.0", GetRandomUnusedPort(), false};
    const NetEndPoint remote{to->address.text, port, to->address.ipv6};
    auto client = std::make_shared<Client>(local, remote);
    // Shared so that the last copy, and with it the Lua reference, goes on the main thread.
    auto fn = std::make_shared<host::lua::FunctionRef>(std::move(call_back));
    // Moved on, never copied: the queued result holds the only reference.
    client->ConnectAsync([fn = std::move(fn)](AsyncUserToken& token, int32_t id) mutable {
      ConnectFinished(token, id, std::move(fn));
    });
  } catch (const std::exception& e) {
    QLog::LogError("Net Error:{0}", e.what());
  }
  return attempt_id_.load();
}

void NNetManager::ConnectFinished(AsyncUserToken& token, int32_t id,
                                  std::shared_ptr<host::lua::FunctionRef> call_back) {
  attempt_id_ = -1;
  const bool connected = token.Connected.load();
  std::shared_ptr<Client> client = token.Client->shared_from_this();
  const std::string local = EndPointText(*client);
  const std::string remote = token.RemoteEndPoint.ToString();
  if (connected) {
    std::lock_guard<std::recursive_mutex> lock(TableLock());
    auto& table = ConnectedClients();
    auto it = table.find(id);
    // An entry whose socket is still open keeps its place, and the new client is not stored.
    if (it != table.end() && it->second->SocketOpen()) {
      QLog::LogWarning("Connect Repeat Connection: {0} connect {1} {2}", local, remote, id);
    } else {
      // A closed entry under the same id has lost its handle to the new socket: it goes (its
      // socket is closed already; its memory goes with the last holder).
      table[id] = client;
      QLog::LogWarning("Connect Suc: {0} connect {1} {2}", local, remote, id);
    }
    attempt_id_ = id;
  } else {
    // The queued result captures this value, so the script sees -1 instead of the failed attempt's
    // id.
    id = -1;
    QLog::LogWarning("Connect Fail: {0} connect {1}", local, remote);
  }
  // A weak reference, so a waiting result does not keep a client alive that has been disconnected
  // and dropped meanwhile.
  std::weak_ptr<Client> weak = client;
  std::lock_guard<std::mutex> lock(SlotLock());
  ConnectCallBack().push_back([connected, id, call_back = std::move(call_back), weak] {
    std::shared_ptr<Client> c = weak.lock();
    // The function runs only for a connected client that still exists and is not disconnected when
    // the pump gets here. "OnNetAsyncConnected" reports failures too, and is skipped if this call
    // throws.
    if (connected && *call_back && c && !c->Disconnected()) call_back->CallOrThrow(id);
    if (LuaScriptMgr* mgr = LuaScriptMgr::GetInstance(0)) {
      mgr->CallLuaFunction("OnNetAsyncConnected", connected, id, id);
    }
  });
}

std::string NNetManager::Package(std::string_view data, int32_t len) {
  NetMessage head{len};
  const auto n = static_cast<uint32_t>(head.len);
  std::string frame;
  frame.reserve(NetStruct::GetStructNetMessageSize() + data.size());
  // Low byte first: 300 is 0x12C and becomes 2C 01 00 00. The length is written as given, without
  // comparing it with data.
  for (int shift = 0; shift < 32; shift += 8) frame.push_back(static_cast<char>(n >> shift));
  frame.append(data);
  return frame;
}

void NNetManager::ProtocalSend(int32_t socket_id, std::string_view buffer, int32_t len) {
  std::shared_ptr<Client> client = Find(socket_id);
  if (!client) return;
  // The frame is the header and the first len bytes; a length past the bytes given would send
  // what lies beyond them.
  if (len < 0 || static_cast<size_t>(len) > buffer.size()) {
    QLog::LogError("NNetManager.ProtocalSend: length {0} outside the {1} bytes given", len,
                   static_cast<int>(buffer.size()));
    return;
  }
  // Package appends the whole buffer, and the send stops after the header and len bytes: with
  // "hello" and length 3 the frame has 9 bytes, of which 7 are sent.
  const std::string frame = Package(buffer, len);
  client->SendAsync(reinterpret_cast<const uint8_t*>(frame.data()),
                    len + NetStruct::GetStructNetMessageSize());
}

std::shared_ptr<Client> NNetManager::Find(int32_t id) {
  std::lock_guard<std::recursive_mutex> lock(TableLock());
  auto it = ConnectedClients().find(id);
  return it == ConnectedClients().end() ? nullptr : it->second;
}

size_t NNetManager::ConnectedCount() {
  std::lock_guard<std::recursive_mutex> lock(TableLock());
  return ConnectedClients().size();
}

void NNetManager::DisConnect(int32_t netid) {
  std::shared_ptr<Client> client;
  {
    std::lock_guard<std::recursive_mutex> lock(TableLock());
    auto it = ConnectedClients().find(netid);
    if (it == ConnectedClients().end()) return;
    // Taken out and erased under one lock, so a second call for the same id finds nothing and
    // returns.
    client = std::move(it->second);
    ConnectedClients().erase(it);
  }
  // Outside the table's lock: closing waits for the I/O thread, which may want the lock.
  client->Disconnect();
}

void NNetManager::Destory() {
  std::map<int32_t, std::shared_ptr<Client>> all;
  {
    std::lock_guard<std::recursive_mutex> lock(TableLock());
    // The swap empties the table in one step, so Find no longer returns these clients while they
    // are being disconnected.
    all.swap(ConnectedClients());
  }
  for (auto& [id, client] : all) client->Disconnect();
}

void NNetManager::UpdateCheckOnCompleted() {
  if (!USE_NEWNETMODEL) return;
  InstanceRegistry::Register(&Reset);
  // The destructor clears the flag on every way out, including an exception.
  struct Mark {
    Mark() { pumping_ = true; }
    ~Mark() { pumping_ = false; }
  } mark;
  try {
    for (;;) {
      std::function<void()> action;
      {
        std::lock_guard<std::mutex> lock(SlotLock());
        if (ConnectCallBack().empty()) break;
        // Each result leaves the queue before it runs, and runs without the lock, so the I/O
        // thread can add more meanwhile; those are handled in this same loop. A result that throws
        // is not run again.
        action = std::move(ConnectCallBack().front());
        ConnectCallBack().pop_front();
      }
      action();
    }
    std::vector<std::pair<int32_t, std::shared_ptr<Client>>> snapshot;
    {
      std::lock_guard<std::recursive_mutex> lock(TableLock());
      snapshot.assign(ConnectedClients().begin(), ConnectedClients().end());
    }
    std::string body;
    for (auto& [id, client] : snapshot) {
      // The table is checked before each body, so a client that a handler removed, or whose id now
      // belongs to another client, gets no further delivery.
      while (!client->WaitData.Empty() && Find(id) == client && client->WaitData.Take(&body)) {
        // Read before the call, because body is moved into the same argument list and the order of
        // evaluation there is not fixed.
        const int32_t length = static_cast<int32_t>(body.size());
        ProcessSockReceiveData(static_cast<uint32_t>(client->NetID.load()), std::move(body), length,
                               0);
        // A moved-from string has unspecified contents; clearing it gives Take a known empty one.
        body.clear();
      }
    }
  } catch (const std::exception& e) {
    // The rest waits for the next frame.
    QLog::LogError("Net Error:{0}", e.what());
  }
}

void NNetManager::Reset() {
  Destory();
  // Swapped out under the lock but destroyed when Reset returns, so the Lua references held by
  // waiting results are released without the lock.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(SlotLock());
    dropped.swap(ConnectCallBack());
  }
  USE_NEWNETMODEL = false;
  ProcessSockReceiveData = &DefaultSink;
  attempt_id_ = 0;
}

}  // namespace orv
