#pragma once
// The native companion library's network manager: TCP connections to game servers carrying
// message bodies in length-prefixed frames (frame_cutter.h), on non-blocking sockets that only
// NetworkManager_Update drives. Update does the pending socket work and calls the registered
// callbacks before it returns, on its own thread; no other entry point calls a callback.
//
// Handles: NetworkManager_Init makes a manager and answers its handle (never 0); calls with 0 or
// an unknown handle do nothing and answer false. Connection ids are unique for the whole process
// and never reused, so a late event of a closed connection can never reach a newer one.
// Booleans cross as 32-bit integers (non-zero true); texts are zero-terminated.
//
// Time-outs are milliseconds (0: no time-out of our own). Addresses given as 32-bit numbers hold
// an IPv4 address with its first octet in the low byte. The frame deal count is a per-Update
// budget of delivered bodies over all managers (0 or less: no budget); bodies over the budget wait
// for the next Update. A body over kMaxFrameBody is handed to the receive callback as it came (the
// receiver drops it) and the stream goes on. A connection closed by the peer, by a socket error or
// by a protocol error (a length prefix that is negative or over kMaxWireBody, logged to the host
// log) reports disconnect; one closed by Disconnect or Stop reports nothing.
//
// Main thread only: every entry point must be called from the thread that calls Update.

#include <cstdint>
#include <string_view>

namespace orv::host::native {

using NetAcceptCallback = void (*)();
using NetRecvCallback = void (*)(uint32_t net_id, const uint8_t* body, int32_t length);
using NetDisconnectCallback = void (*)(uint32_t net_id);
using NetConnectCallback = void (*)(int32_t success, int32_t connect_handle, uint32_t net_id,
                                    uint32_t peer_address, uint16_t peer_port);

int32_t NetworkManager_Init(int32_t& handle);
void NetworkManager_RegisterCallback(int32_t& handle, NetAcceptCallback accept,
                                     NetRecvCallback receive, NetDisconnectCallback disconnect,
                                     NetConnectCallback connect);
void NetworkManager_Start(int32_t& handle);
void NetworkManager_Update(int32_t& handle);
// Closes every connection and listener of the manager; it can be started again.
void NetworkManager_Stop(int32_t& handle);
// bind_address: a literal IPv4 or IPv6 address; empty or null binds every IPv4 address.
int32_t NetworkManager_Listen(int32_t handle, uint16_t port, int32_t backlog, int32_t& net_id,
                              const char* bind_address);
// Blocking connect (up to the time-out, 10 s when 0); no connect callback follows.
int32_t NetworkManager_Connect(int32_t& handle, uint32_t address, uint16_t port, int32_t& net_id,
                               uint64_t time_out);
// Asynchronous connects: true with the new id when the attempt started; its outcome arrives
// through the connect callback (connect handle = connection id). ByDotted takes a literal
// address; ByWithDns and ConnectAsyn also take a host name (a blocking look-up).
int32_t NetworkManager_ConnectAsynByDotted(int32_t& handle, const char* address, uint16_t port,
                                           int32_t& net_id, uint64_t time_out);
int32_t NetworkManager_ConnectAsynByWithDns(int32_t& handle, const uint8_t* address, uint16_t port,
                                            int32_t& net_id, uint64_t time_out);
int32_t NetworkManager_ConnectAsyn(int32_t& handle, const uint8_t* address, uint16_t port,
                                   int32_t& net_id, uint64_t time_out);
// Queues one body (0 to kMaxFrameBody bytes) on a connection that is open or still connecting.
int32_t NetworkManager_Send(int32_t& handle, uint32_t net_id, const uint8_t* body, int32_t length);
void NetworkManager_Disconnect(int32_t& handle, uint32_t net_id);
// "address:port" ("[v6]:port" for IPv6) of the peer, allocated with malloc (release with free);
// null for an unknown connection.
char* NetworkManager_GetPeerName(int32_t handle, uint32_t net_id);
void NetworkManager_SetFrameDealCount(int32_t count);

// The library's export table: the address of the entry point of that name, null when the library
// has none (what a dynamic loader's symbol look-up answers).
void* NetworkManager_FindEntry(std::string_view name);

}  // namespace orv::host::native
