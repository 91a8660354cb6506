#include "host/scene/object.h"

#include <atomic>

#include "host/log/host_log.h"
#include "host/loop/time.h"
#include "host/scene/scene_ops.h"

namespace orv::host {
namespace {

int NextInstanceId() {
  // Process-wide and never reset, so an id is never handed out twice (not even across tests).
  static std::atomic<int> next{1};
  return next.fetch_add(1);
}

}  // namespace

using internal::Scene;
using internal::SceneOps;

Object::Object(std::string name) : instance_id_(NextInstanceId()), name_(std::move(name)) {}

Object::Object(const Object& other)
    : std::enable_shared_from_this<Object>(),
      instance_id_(NextInstanceId()),
      name_(other.name_),
      hide_flags_(other.hide_flags_) {}

void Object::Destroy(const std::shared_ptr<Object>& obj, float delay) {
  if (IsNull(obj) || obj->destroy_pending_) return;
  if (auto c = std::dynamic_pointer_cast<Component>(obj);
      c && std::dynamic_pointer_cast<Transform>(c)) {
    HostLog::LogError(
        "Destroying the Transform component is not permitted; destroy the scene "
        "object '" +
        obj->name() + "' instead.");
    return;
  }
  obj->destroy_pending_ = true;
  Scene().pending_destroys.push_back({obj, Time::timeAsDouble() + (delay > 0.0f ? delay : 0.0f)});
}

void Object::DestroyImmediate(const std::shared_ptr<Object>& obj) {
  if (IsNull(obj)) return;
  SceneOps::DestroyNow(obj);
}

void Object::DontDestroyOnLoad(const std::shared_ptr<Object>& obj) {
  if (IsNull(obj)) return;
  std::shared_ptr<SceneObject> so = std::dynamic_pointer_cast<SceneObject>(obj);
  if (!so) {
    if (auto c = std::dynamic_pointer_cast<Component>(obj)) so = c->gameObject();
  }
  if (!so) return;
  if (so->transform()->parentRaw()) {
    HostLog::LogWarning(
        "DontDestroyOnLoad only works for root objects or components on root "
        "objects: '" +
        so->name() + "'");
    return;
  }
  SceneOps::Keep(*so);
}

std::shared_ptr<SceneObject> Object::Instantiate(const std::shared_ptr<SceneObject>& original,
                                                 const std::shared_ptr<Transform>& parent,
                                                 bool instantiate_in_world_space) {
  return SceneOps::Instantiate(original, parent, instantiate_in_world_space);
}

}  // namespace orv::host
