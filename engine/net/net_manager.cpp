/*
 * Drives one native network manager through its integer handle and turns the library's results
 * into ids, flags and exceptions. OnInit must come first to obtain the handle, then Start
 * registers the callbacks and starts the manager; after that Update lets the library report
 * events, which pass through the thunks to ProtocalAnalyze. Send and Disconnect leave this path
 * when NNetManager::USE_NEWNETMODEL is set and go to NNetManager instead. Teardown runs through
 * Stop, OnDestroy or the destructor, which all stop the same handle.
 */
#include "engine/net/net_manager.h"

#include <cstdlib>
#include <stdexcept>

#include "engine/foundation/common_const.h"
#include "engine/log/q_log.h"
#include "engine/net/n_net_manager.h"
#include "engine/net/net_mana_interface.h"
#include "engine/net/protocal.h"
#include "engine/net/protocal_analyze.h"
#include "host/tcp/host_names.h"

namespace orv {
namespace {

// The callbacks cross back from the library: nothing may unwind into it.
void AcceptThunk() noexcept {
  // What ProtocalAnalyze throws is swallowed without a log entry, here and in the other three
  // thunks. The function is noexcept, so an exception that got past the catch would end the
  // process.
  try {
    ProtocalAnalyze::OnAccept();
  } catch (...) {
  }
}

void RecvThunk(uint32_t id, const uint8_t* body, int32_t length) noexcept {
  try {
    ProtocalAnalyze::OnRecv(id, body, length);
  } catch (...) {
  }
}

void ConnectThunk(int32_t success, int32_t handle, uint32_t id, uint32_t ip,
                  uint16_t port) noexcept {
  try {
    ProtocalAnalyze::OnConnect(success != 0, handle, id, ip, port);
  } catch (...) {
  }
}

void DisconnectThunk(uint32_t id) noexcept {
  try {
    ProtocalAnalyze::OnDisconnect(id);
  } catch (...) {
  }
}

}  // namespace

const host::native::NetAcceptCallback NetManager::accept_callback = &AcceptThunk;
const host::native::NetRecvCallback NetManager::recv_callback = &RecvThunk;
const host::native::NetConnectCallback NetManager::connect_callback = &ConnectThunk;
const host::native::NetDisconnectCallback NetManager::disconnect_callback = &DisconnectThunk;

NetManager::NetManager() { login_async_handle = -1; }

NetManager::~NetManager() {
  // Handle 0 means that OnInit has not stored a manager, so there is nothing to stop.
  if (m_net_manager == 0) return;
  try {
    NetManaInterface::NetworkManager_Stop(m_net_manager);
  } catch (const std::exception& e) {
    // The stop can throw when the library lacks the entry point. A destructor is noexcept by
    // default, so the error is logged here and goes no further.
    QLog::LogError("NetManager stop at destruction failed: {0}", e.what());
  }
}

void NetManager::OnInit() {
  // The handle also goes in by reference, but the returned value is assigned last and is the one
  // that stays.
  m_net_manager = NetManaInterface::NetworkManager_Init(m_net_manager);
  ProtocalAnalyze::Init();
}

void NetManager::Start() {
  QLog::Log("NetManager Start");
  // Registered before the start, so that the running manager has its callbacks from the first
  // event on.
  NetManaInterface::NetworkManager_RegisterCallback(m_net_manager, accept_callback, recv_callback,
                                                    disconnect_callback, connect_callback);
  NetManaInterface::NetworkManager_Start(m_net_manager);
}

void NetManager::Update() {
  polling_ = true;
  try {
    NetManaInterface::NetworkManager_Update(m_net_manager);
  } catch (...) {
    // The flag is lowered on the failing path too, otherwise polling() would stay true after one
    // bad poll. The exception goes on to the caller, and EndOfFramePoll logs it.
    polling_ = false;
    throw;
  }
  polling_ = false;
}

host::Routine NetManager::EndOfFramePoll() {
  // The first poll runs at once, inside the start; later ones after each frame's rendering.
  for (;;) {
    try {
      // The instance is fetched anew on each turn, because ResetNetworking may have destroyed the
      // previous one while the routine was waiting.
      Instance().Update();
    } catch (const std::exception& e) {
      QLog::LogError("NetManager.Update failed: {0}", e.what());
    }
    co_await CommonConst::WaitForEndOfFrame;
  }
}

void NetManager::ResetNetworking() {
  // The instance goes first, so its library manager is stopped before the receive handler and the
  // codec state are dropped.
  DestroyInstance();
  NNetManager::Reset();
  ProtocalAnalyze::onNetRecv.Release();
  Protocal::Reset();
}

void NetManager::Stop() { NetManaInterface::NetworkManager_Stop(m_net_manager); }

void NetManager::OnDestroy() {
  QLog::Log("NetManager ondestroy");
  // Closes the connection in `net_id`, the field that Lua can set, while the manager is still
  // running.
  Disconnect(net_id);
  NetManaInterface::NetworkManager_Stop(m_net_manager);
}

int32_t NetManager::Listen(uint16_t port, int32_t backlog, const std::string& bind_address) {
  int32_t id = -1;
  if (!NetManaInterface::NetworkManager_Listen(m_net_manager, port, backlog, id,
                                               bind_address.c_str())) {
    // The caller gets -1 on failure whatever the library wrote to `id`; the connect methods below
    // do the same.
    return -1;
  }
  return id;
}

int32_t NetManager::Connect(uint32_t address, uint16_t port, uint64_t time_out) {
  int32_t id = -1;
  if (!NetManaInterface::NetworkManager_Connect(m_net_manager, address, port, id, time_out)) {
    return -1;
  }
  return id;
}

int32_t NetManager::ConnectAsyn(const std::string& host, uint16_t port, uint64_t time_out) {
  QLog::LogWarning("ConnectAsyn {0} {1} {2}", host, port, time_out);
  std::string error;
  const auto to = host::tcp::AddressOf(host, &error);
  if (!to) {
    throw std::runtime_error("NetManager.ConnectAsyn: host \"" + host +
                             "\" cannot be resolved: " + error);
  }
  // Only an IPv6 address found by looking up a name takes the DNS entry point. A literal such as
  // "::1" was not looked up and goes to the dotted one, as does every IPv4 address.
  if (to->looked_up && to->address.ipv6) {
    return ConnectAsynByWithDns(to->address.text, port, time_out);
  }
  const std::string& address = to->address.text;
  int32_t id = -1;
  if (!NetManaInterface::NetworkManager_ConnectAsynByDotted(m_net_manager, address.c_str(), port,
                                                            id, time_out)) {
    QLog::Log("[KeyPath] NetManaInterface.NetworkManager_ConnectAsynByDotted False");
    return -1;
  }
  return id;
}

int32_t NetManager::ConnectAsynByDotted(const std::string& address, uint16_t port,
                                        uint64_t time_out) {
  int32_t id = -1;
  if (!NetManaInterface::NetworkManager_ConnectAsynByDotted(m_net_manager, address.c_str(), port,
                                                            id, time_out)) {
    return -1;
  }
  return id;
}

int32_t NetManager::ConnectAsynByWithDns(const std::string& address, uint16_t port,
                                         uint64_t time_out) {
  int32_t id = -1;
  if (!NetManaInterface::NetworkManager_ConnectAsynByWithDns(
          m_net_manager, reinterpret_cast<const uint8_t*>(address.c_str()), port, id, time_out)) {
    return -1;
  }
  return id;
}

bool NetManager::Send(uint32_t id, std::string_view body, int32_t length) {
  // On this path the length is handed over unchecked, and true means only that the call was made.
  if (NNetManager::USE_NEWNETMODEL) {
    NNetManager::ProtocalSend(static_cast<int32_t>(id), body, length);
    return true;
  }
  // A length of 10 with an 8-byte body is refused, since the library would read past the view; 0
  // and 8 are accepted.
  if (length < 0 || static_cast<size_t>(length) > body.size()) {
    QLog::LogError("NetManager.Send: length {0} outside the {1} bytes given", length,
                   static_cast<int>(body.size()));
    return false;
  }
  return NetManaInterface::NetworkManager_Send(
      m_net_manager, id, reinterpret_cast<const uint8_t*>(body.data()), length);
}

void NetManager::Disconnect(uint32_t id) {
  if (NNetManager::USE_NEWNETMODEL) {
    NNetManager::DisConnect(static_cast<int32_t>(id));
    return;
  }
  NetManaInterface::NetworkManager_Disconnect(m_net_manager, id);
}

std::string NetManager::GetPeerName(uint32_t id) {
  char* text = NetManaInterface::NetworkManager_GetPeerName(m_net_manager, id);
  if (text == nullptr) return {};
  // The text is copied before it is freed, since this method owns the library's allocation.
  std::string out(text);
  std::free(text);
  return out;
}

void NetManager::SetFrameDealCount(int32_t count) {
  QLog::Log("[keypath] NetManager.SetFrameDelaCount    {0}", count);
  NetManaInterface::NetworkManager_SetFrameDealCount(count);
}

}  // namespace orv
