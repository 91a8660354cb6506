// Lua view of the game-server connection: the single instance and its accessors, the library
// calls and the two fields the game logic keeps for itself.

#include "engine/foundation/singleton_lua.h"
#include "engine/net/net_manager.h"
#include "host/lua/binder.h"

namespace orv {

// Registers NetManager for scripts under the same names as in C++. Not reachable from Lua are the
// handle m_net_manager, the frame poll EndOfFramePoll and ResetNetworking, which belong to the
// engine side.
void BindNetManager(host::lua::Binder& b) {
  namespace d = singleton_lua_detail;
  // `Instance` reads through the same accessor as GetInstance, and an assignment to it ends in
  // RefuseInstanceWrite. Of the fields, net_id matters to C++ as well: OnDestroy disconnects the
  // id that it holds.
  b.Class<NetManager>("NetManager")
      .Constructor<>()
      .Static<&d::GetInstance<NetManager>>("GetInstance")
      .StaticProperty<&d::GetInstance<NetManager>, &d::RefuseInstanceWrite>("Instance")
      .Static<&d::CreateInstance<NetManager>>("CreateInstance")
      .Static<&d::DestroyInstance<NetManager>>("DestroyInstance")
      .Method<&NetManager::OnInit>("OnInit")
      .Method<&NetManager::Start>("Start")
      .Method<&NetManager::Update>("Update")
      .Method<&NetManager::Stop>("Stop")
      .Method<&NetManager::OnDestroy>("OnDestroy")
      .Method<&NetManager::Listen>("Listen")
      .Method<&NetManager::Connect>("Connect")
      .Method<&NetManager::ConnectAsyn>("ConnectAsyn")
      .Method<&NetManager::ConnectAsynByDotted>("ConnectAsynByDotted")
      .Method<&NetManager::ConnectAsynByWithDns>("ConnectAsynByWithDns")
      .Method<&NetManager::Send>("Send")
      .Method<&NetManager::Disconnect>("Disconnect")
      .Method<&NetManager::GetPeerName>("GetPeerName")
      .Method<&NetManager::SetFrameDealCount>("SetFrameDealCount")
      .Property<&NetManager::login_async_handle>("login_async_handle")
      .Property<&NetManager::net_id>("net_id");
}

}  // namespace orv
