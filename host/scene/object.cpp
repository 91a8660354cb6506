/*
 * Gives each Object its id and its slot in a locked, process-wide list, and holds the entry points
 * that destroy, keep or copy objects. Constructors add the object to the list and the destructor
 * removes it; LiveObjects turns the listed raw pointers into shared ones. Destroy only queues work
 * in the scene's pending_destroys, whereas DestroyImmediate and Instantiate go to SceneOps within
 * the call.
 */
#include "host/scene/object.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <typeinfo>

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

// The bookkeeping list: a slot per object, filled on construction and emptied when it is freed
// (the last slot moves into the hole, so both are constant time).
struct Registry {
  std::mutex mu;
  std::vector<Object*> objects;
};

Registry& Reg() {
  static Registry* r = new Registry();  // outlives every static object that is an Object
  return *r;
}

}  // namespace

using internal::Scene;
using internal::SceneOps;

Object::Object(std::string name) : instance_id_(NextInstanceId()), name_(std::move(name)) {
  Register();
}

// The enable_shared_from_this base starts fresh, so the copy belongs to no shared_ptr until one
// takes it over. The destroy flags and the slot are left at their defaults for the same reason:
// they describe the original.
Object::Object(const Object& other)
    : std::enable_shared_from_this<Object>(),
      instance_id_(NextInstanceId()),
      name_(other.name_),
      hide_flags_(other.hide_flags_) {
  Register();
}

void Object::Register() {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.mu);
  registry_slot_ = r.objects.size();
  r.objects.push_back(this);
}

Object::~Object() {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.mu);
  Object* last = r.objects.back();
  // With A, B, C in slots 0 to 2, freeing A puts C in slot 0, records 0 in C and drops slot 2.
  // When the object is itself the last, it is written over itself and then popped.
  r.objects[registry_slot_] = last;
  last->registry_slot_ = registry_slot_;
  r.objects.pop_back();
}

int64_t Object::GetRuntimeMemorySize() const {
  // sizeof(Object) covers the base part alone; members of derived classes count only where an
  // override adds them.
  return static_cast<int64_t>(sizeof(Object) + name_.capacity());
}

std::vector<std::shared_ptr<Object>> Object::LiveObjects() {
  std::vector<std::shared_ptr<Object>> out;
  {
    Registry& r = Reg();
    std::lock_guard<std::mutex> g(r.mu);
    out.reserve(r.objects.size());
    for (Object* o : r.objects) {
      // An object whose last owner is letting go answers an empty pointer here.
      if (auto p = o->weak_from_this().lock(); p && !p->destroyed_) out.push_back(std::move(p));
    }
  }
  // Removals shuffle the slots, so list order is not creation order. Ids grow with each
  // construction, so sorting by id restores it.
  std::sort(out.begin(), out.end(),
            [](const auto& a, const auto& b) { return a->instance_id_ < b->instance_id_; });
  return out;
}

std::string FullTypeName(const Object& o) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(o).name(), nullptr, nullptr, &status);
  // Falls back to the raw type name when demangling fails. The demangled buffer comes from malloc,
  // hence the free, which accepts null.
  std::string out = status == 0 && demangled ? demangled : typeid(o).name();
  std::free(demangled);
  return out;
}

void Object::Destroy(const std::shared_ptr<Object>& obj, float delay) {
  // The first call fixes the time: a later call with a shorter delay does not bring the
  // destruction forward.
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
  // A delay of 2.5 at time 10 is due at 12.5; a negative delay counts as 0. destroyed_ is not set
  // here, so Alive still answers true while the entry waits.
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
    // A component stands for its scene object. Anything else, such as an asset, leaves so empty
    // and is ignored without a message.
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
