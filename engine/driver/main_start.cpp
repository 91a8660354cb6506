#include "engine/driver/main_start.h"

#include "engine/driver/x_client_proxy.h"
#include "engine/log/q_log.h"
#include "host/log/host_log.h"
#include "host/scene/scene_object.h"

namespace orv {

void MainStart::Start() {
  auto camera = host::SceneObject::FindWithTag("MainCamera");
  if (!camera) {
    QLog::LogError("MainStart Start : find MainCamera failed ");
    host::HostLog::Log("Init Engine point faild");
    return;
  }
  // Adding the component runs the driver's creation step at once.
  camera->AddComponent<xClientProxy>();
  host::HostLog::Log("Init Engine point suc");
}

}  // namespace orv
