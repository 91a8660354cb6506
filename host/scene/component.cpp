/*
 * Forwards a component's questions about name, tag, transform and siblings to the scene object
 * behind owner_, with a fallback for a component that is detached. Enabling and routines depend on
 * the loop state: SetEnabled stores the flag and then lets SceneOps run the change, while routines
 * are handed to RoutineScheduler under this component's address. The default Clone gets its
 * instance from ComponentRegistry.
 */
#include "host/scene/component.h"

#include "host/log/host_log.h"
#include "host/scene/component_registry.h"
#include "host/scene/scene_ops.h"
#include "host/scene/template_reader.h"

namespace orv::host {

using internal::SceneOps;

// Members not named here take their in-class defaults, which is what leaves the copy without an
// owner and with its loop flags cleared. A field added to the class is not copied until it is
// listed.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

const std::string& Component::name() const { return owner_ ? owner_->name() : Object::name(); }

void Component::SetName(std::string name) {
  // Renames the whole scene object, so every sibling component answers with the new name too.
  if (owner_) {
    owner_->SetName(std::move(name));
  } else {
    Object::SetName(std::move(name));
  }
}

std::shared_ptr<SceneObject> Component::gameObject() const { return owner_ref_.lock(); }

std::shared_ptr<Transform> Component::transform() const {
  return owner_ ? owner_->transform() : nullptr;
}

const std::string& Component::tag() const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string kUntagged = "Untagged";
  return owner_ ? owner_->tag() : kUntagged;
}

bool Component::CompareTag(std::string_view tag) const { return this->tag() == tag; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already stored at this point, so a change made on an inactive object is kept
  // although no callback runs for it now.
  if (!owner_ || destroyed() || is_transform_ || !awoken_ || !owner_->activeInHierarchy()) return;
  if (enabled && !live_) {
    SceneOps::Enable(*this);
  } else if (!enabled && live_) {
    SceneOps::Disable(*this);
  }
}

const std::vector<std::shared_ptr<Component>>& Component::SiblingComponents() const {
  static const std::vector<std::shared_ptr<Component>> kNone;
  return owner_ ? owner_->components() : kNone;
}

RoutineHandle Component::StartRoutine(Routine routine) {
  // enabled_ is not tested: a disabled component on an active object may still start routines.
  if (destroyed() || !owner_ || !owner_->activeInHierarchy()) {
    HostLog::LogError("Routine couldn't be started because the scene object '" + name() +
                      "' is inactive or destroyed!");
    return {};
  }
  return RoutineScheduler::Start(this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) { RoutineScheduler::Stop(handle); }

void Component::StopAllRoutines() { RoutineScheduler::StopAllOf(this); }

bool Component::SendMessage(std::string_view method, const std::string& arg,
                            SendMessageOptions options) {
  if (!owner_) return false;
  return owner_->SendMessage(method, arg, options);
}

void Component::ReadTemplate(TemplateReader& data) {
  // The default cannot tell which keys OnMessage will use, so it marks them all.
  data.MarkAllRead();
  OnMessage("OnDeserialize", data.data().dump());
}

std::shared_ptr<Component> Component::Clone() const {
  auto copy = ComponentRegistry::CreateSameType(*this);
  // The factory returns an instance with default fields, so a disabled original would otherwise
  // yield an enabled copy.
  if (copy) copy->enabled_ = enabled_;
  return copy;
}

}  // namespace orv::host
