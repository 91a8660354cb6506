// Lua view of the managed transport (under the table "GameNetC"): the switch, the receive sink,
// connecting, sending, framing and disconnecting. Bodies and frames cross as Lua strings.

#include "engine/foundation/instance_registry.h"
#include "engine/net/n_net_manager.h"
#include "host/lua/binder.h"
#include "host/lua/static_field.h"

namespace orv {
namespace {

using host::lua::StaticGet;
using host::lua::StaticSet;

}  // namespace

void BindNNetManager(host::lua::Binder& b) {
  InstanceRegistry::Register(&NNetManager::Reset);
  b.Class<NNetManager>("NNetManager")
      .Static<&NNetManager::ProtocalSend>("ProtocalSend")
      .Static<&NNetManager::ConnectAsync>("ConnectAsync")
      .Static<&NNetManager::Package>("Package")
      .Static<&NNetManager::DisConnect>("DisConnect")
      .Static<&NNetManager::Destory>("Destory")
      .StaticProperty<&StaticGet<&NNetManager::USE_NEWNETMODEL>,
                      &StaticSet<&NNetManager::USE_NEWNETMODEL>>("USE_NEWNETMODEL")
      .StaticProperty<&StaticGet<&NNetManager::ProcessSockReceiveData>,
                      &StaticSet<&NNetManager::ProcessSockReceiveData>>("ProcessSockReceiveData");
}

}  // namespace orv
