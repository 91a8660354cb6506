/*
 * Forwards the engine's network calls to functions of a native library that are found by name at
 * run time. A forwarder keeps its own static Slot, which Entry fills through Lib() and then casts
 * to the type of the library's own declaration, so the arguments are still checked at compile
 * time. The shared state is one Library record: its lookup decides where names are searched, and
 * its generation tells the slots when a kept pointer is out of date. SetLibrary changes both
 * without a lock, so it must not overlap a call.
 */
#include "engine/net/net_mana_interface.h"

#include <stdexcept>
#include <string>

namespace orv {
namespace {

namespace native = host::native;

struct Library {
  NetManaInterface::Lookup lookup;
  int generation = 0;
};

Library& Lib() {
  // A function-local static is constructed at first use, so a call made during the static
  // initialisation of another source file still finds it ready.
  static Library lib;
  return lib;
}

// One kept entry point: looked up again after the library changed.
struct Slot {
  void* fn = nullptr;
  // Starts below the library's first generation, 0, so a new slot does not match and its first
  // call does the lookup.
  int generation = -1;
};

// The entry point `name` of the type of `Native` (the library's own declaration).
template <auto Native>
auto Entry(Slot& slot, const char* name) {
  Library& lib = Lib();
  // After SetLibrary moves the generation from 0 to 1, a slot still holding 0 is looked up again.
  // The null test covers a failed lookup, which also stores the current generation: the name is
  // searched again at the next call.
  if (slot.generation != lib.generation || slot.fn == nullptr) {
    slot.fn = lib.lookup ? lib.lookup(name) : native::NetworkManager_FindEntry(name);
    slot.generation = lib.generation;
  }
  if (slot.fn == nullptr) {
    throw std::runtime_error(std::string("NetManaInterface: entry point ") + name +
                             " not found in " + NetManaInterface::NETWORKDLL);
  }
  // The cast is not checked at run time, so a Lookup must return a function with exactly the
  // signature declared for `Native`.
  return reinterpret_cast<decltype(Native)>(slot.fn);
}

}  // namespace

void NetManaInterface::SetLibrary(Lookup lookup) {
  Library& lib = Lib();
  lib.lookup = std::move(lookup);
  // The slots are local to the forwarders and cannot be cleared from here; raising the number
  // makes them all stale at once, also when `lookup` is null.
  ++lib.generation;
}

int32_t NetManaInterface::NetworkManager_Init(int32_t& handle) {
  static Slot s;
  return Entry<&native::NetworkManager_Init>(s, "NetworkManager_Init")(handle);
}

void NetManaInterface::NetworkManager_RegisterCallback(int32_t& handle,
                                                       native::NetAcceptCallback accept,
                                                       native::NetRecvCallback receive,
                                                       native::NetDisconnectCallback disconnect,
                                                       native::NetConnectCallback connect) {
  static Slot s;
  Entry<&native::NetworkManager_RegisterCallback>(s, "NetworkManager_RegisterCallback")(
      handle, accept, receive, disconnect, connect);
}

void NetManaInterface::NetworkManager_Start(int32_t& handle) {
  static Slot s;
  Entry<&native::NetworkManager_Start>(s, "NetworkManager_Start")(handle);
}

void NetManaInterface::NetworkManager_Update(int32_t& handle) {
  static Slot s;
  Entry<&native::NetworkManager_Update>(s, "NetworkManager_Update")(handle);
}

void NetManaInterface::NetworkManager_Stop(int32_t& handle) {
  static Slot s;
  Entry<&native::NetworkManager_Stop>(s, "NetworkManager_Stop")(handle);
}

bool NetManaInterface::NetworkManager_Listen(int32_t handle, uint16_t port, int32_t backlog,
                                             int32_t& net_id, const char* bind_address) {
  static Slot s;
  // The library's answer is a number, and anything other than 0 counts as success; the new
  // connection id comes back through `net_id`.
  return Entry<&native::NetworkManager_Listen>(s, "NetworkManager_Listen")(
             handle, port, backlog, net_id, bind_address) != 0;
}

bool NetManaInterface::NetworkManager_Connect(int32_t& handle, uint32_t address, uint16_t port,
                                              int32_t& net_id, uint64_t time_out) {
  static Slot s;
  return Entry<&native::NetworkManager_Connect>(s, "NetworkManager_Connect")(handle, address, port,
                                                                             net_id, time_out) != 0;
}

bool NetManaInterface::NetworkManager_ConnectAsynByDotted(int32_t& handle, const char* address,
                                                          uint16_t port, int32_t& net_id,
                                                          uint64_t time_out) {
  static Slot s;
  return Entry<&native::NetworkManager_ConnectAsynByDotted>(
             s, "NetworkManager_ConnectAsynByDotted")(handle, address, port, net_id, time_out) != 0;
}

bool NetManaInterface::NetworkManager_ConnectAsynByWithDns(int32_t& handle, const uint8_t* address,
                                                           uint16_t port, int32_t& net_id,
                                                           uint64_t time_out) {
  static Slot s;
  return Entry<&native::NetworkManager_ConnectAsynByWithDns>(
             s, "NetworkManager_ConnectAsynByWithDns")(handle, address, port, net_id, time_out) !=
         0;
}

bool NetManaInterface::NetworkManager_ConnectAsyn(int32_t& handle, const uint8_t* address,
                                                  uint16_t port, int32_t& net_id,
                                                  uint64_t time_out) {
  static Slot s;
  return Entry<&native::NetworkManager_ConnectAsyn>(s, "NetworkManager_ConnectAsyn")(
             handle, address, port, net_id, time_out) != 0;
}

bool NetManaInterface::NetworkManager_Send(int32_t& handle, uint32_t net_id, const uint8_t* body,
                                           int32_t length) {
  static Slot s;
  return Entry<&native::NetworkManager_Send>(s, "NetworkManager_Send")(handle, net_id, body,
                                                                       length) != 0;
}

void NetManaInterface::NetworkManager_Disconnect(int32_t& handle, uint32_t net_id) {
  static Slot s;
  Entry<&native::NetworkManager_Disconnect>(s, "NetworkManager_Disconnect")(handle, net_id);
}

// Hands on the library's pointer as it is. NetManager::GetPeerName treats null as no name and
// releases the text with std::free.
char* NetManaInterface::NetworkManager_GetPeerName(int32_t handle, uint32_t net_id) {
  static Slot s;
  return Entry<&native::NetworkManager_GetPeerName>(s, "NetworkManager_GetPeerName")(handle,
                                                                                     net_id);
}

void NetManaInterface::NetworkManager_SetFrameDealCount(int32_t count) {
  static Slot s;
  Entry<&native::NetworkManager_SetFrameDealCount>(s, "NetworkManager_SetFrameDealCount")(count);
}

}  // namespace orv
