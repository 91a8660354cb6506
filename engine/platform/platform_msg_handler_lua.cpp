// What the scripts see of the host message receiver: the configuration and callback services,
// the step web logs, the one-time log upload and the crash configuration, and its switches.
#include "engine/platform/platform_msg_handler.h"
#include "host/lua/binder.h"
#include "host/lua/static_field.h"
#include "host/scene/component.h"

namespace orv {

void BindPlatformMsgHandler(host::lua::Binder& b) {
  using P = PlatformMsgHandler;
  using host::lua::StaticGet;
  using host::lua::StaticSet;
  // Needs the host's Component binding first (the base).
  b.Class<P>("PlatformMsgHandler")
      .Base<host::Component>()
      .Static<&P::GetInstance>("GetInstance")
      .Static<&P::Init>("Init")
      .Static<&P::SetHttpCallBack>("SetHttpCallBack")
      .Static<&P::HttpGetResponse>("HttpGetResponse")
      .Static<&P::WebLog>("WebLog")
      .Static<&P::TolvaneWebLog>("TolvaneWebLog")
      .Static<&P::FirstTimeGame>("FirstTimeGame")
      .Static<&P::ReadCrashConfig>("ReadCrashConfig")
      .Method<&P::StartPostUpload>("StartPostUpload")
      .StaticProperty<&StaticGet<&P::is_open_zrcrash>, &StaticSet<&P::is_open_zrcrash>>(
          "is_open_zrcrash")
      .StaticProperty<&StaticGet<&P::is_upload_last_log>, &StaticSet<&P::is_upload_last_log>>(
          "is_upload_last_log");
}

}  // namespace orv
