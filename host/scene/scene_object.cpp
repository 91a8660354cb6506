/*
 * Creates scene objects, attaches their components, delivers messages and searches the active
 * hierarchy. Create and SetActive leave waking and sleeping to SceneOps::RefreshActive, while
 * AttachComponent does its own checks and wakes the new component itself when the object is
 * already active. The Find functions share VisitScene, a depth-first walk whose callback returns
 * true to stop it. User callbacks run in the middle of several of these methods, so state is
 * checked again after them and lists are copied before loops that call them.
 */
#include "host/scene/scene_object.h"

#include <functional>

#include "host/log/host_log.h"
#include "host/scene/component_registry.h"
#include "host/scene/scene_ops.h"

namespace orv::host {

using internal::Scene;
using internal::SceneOps;

SceneObject::SceneObject(std::string name) : Object(std::move(name)) {}
SceneObject::~SceneObject() = default;

std::shared_ptr<SceneObject> SceneObject::Create(std::string name) {
  auto o = SceneOps::NewObject(std::move(name), true);
  Scene().roots.push_back(o);
  // A new object starts with active_in_hierarchy_ false, and this call turns it on; the object
  // needs to be among the roots by then.
  SceneOps::RefreshActive(*o);
  return o;
}

std::shared_ptr<SceneObject> SceneObject::CreateTemplate(std::string name) {
  return SceneOps::NewObject(std::move(name), false);
}

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    HostLog::LogError("A scene object's layer must be in the range [0...31]: " +
                      std::to_string(layer));
    return;
  }
  layer_ = layer;
}

void SceneObject::SetActive(bool active) {
  // Under an inactive parent the flag still changes, but RefreshActive then finds the hierarchy
  // state unchanged and runs no callbacks.
  if (destroyed() || active_self_ == active) return;
  active_self_ = active;
  SceneOps::RefreshActive(*this);
}

bool SceneObject::AttachComponent(const std::shared_ptr<Component>& c) {
  if (!c || c->destroyed() || c->owner_ || destroyed()) {
    HostLog::LogError("AddComponent refused on '" + name() +
                      "': the component is null, destroyed or already attached");
    return false;
  }
  const bool is_transform = std::dynamic_pointer_cast<Transform>(c) != nullptr;
  const Component& added = *c;
  // Only the exact plain type is refused here. A type derived from Transform goes on to replace
  // the current one below.
  if (is_transform && typeid(added) == typeid(Transform)) {
    HostLog::LogError("A scene object has exactly one Transform: '" + name() + "'");
    return false;
  }
  const auto refuse_second = [&] {
    std::string type = internal::TypeName(*c);
    type.erase(0, type.rfind("::") == std::string::npos ? 0 : type.rfind("::") + 2);
    HostLog::LogError("Can't add component '" + type + "' to '" + name() +
                      "' because such a component is already added. A scene object can only "
                      "contain one '" +
                      type + "' component.");
    return false;
  };
  if (is_transform) {
    const auto& current = *transform_;
    // The plain transform can be replaced once; when a derived kind already sits here, a further
    // one is refused.
    if (typeid(current) != typeid(Transform)) return refuse_second();
  }
  for (const auto& existing : components_) {
    if (!existing->destroyed() && c->ConflictsWith(*existing)) return refuse_second();
  }
  // Companions go through this same function, so their own requirements are met first as well.
  // Companions already added stay when a later one fails. Their Awake may destroy this object,
  // hence the destroyed() test after each.
  for (const RequiredComponent& need : c->RequiredComponents()) {
    if (need.present(*this)) continue;
    if (!AttachComponent(need.make()) || destroyed()) {
      HostLog::LogError("AddComponent refused on '" + name() + "': a required component of " +
                        internal::TypeName(*c) + " could not be added");
      return false;
    }
  }
  if (is_transform) {
    SceneOps::ReplaceTransform(*this, std::static_pointer_cast<Transform>(c), true);
    return true;
  }
  // The owner is set and the component listed before any callback, so Awake can already reach the
  // object and its other components.
  c->owner_ = this;
  c->owner_ref_ = std::static_pointer_cast<SceneObject>(shared_from_this());
  components_.push_back(c);
  if (active_in_hierarchy_) {
    SceneOps::Awaken(*c);
    // Awake may have disabled or destroyed the component, deactivated the object, or already made
    // the component live, so each condition is read again here.
    if (c->enabled_ && !c->live_ && !c->destroyed() && active_in_hierarchy_) SceneOps::Enable(*c);
  }
  return true;
}

std::shared_ptr<Component> SceneObject::AddComponent(std::string_view type_name) {
  auto c = ComponentRegistry::Create(type_name);
  if (!c || !AttachComponent(c)) return nullptr;
  return c;
}

std::shared_ptr<Component> SceneObject::GetComponent(std::string_view type_name) const {
  // Answers with whichever kind of transform the object holds, even one registered under another
  // name.
  if (type_name == "Transform") return transform_;
  for (const auto& c : components_) {
    if (!c->destroyed() && ComponentRegistry::NameOf(*c) == type_name) return c;
  }
  return nullptr;
}

bool SceneObject::SendMessage(std::string_view method, const std::string& arg,
                              SendMessageOptions options) {
  bool handled = false;
  if (!destroyed()) {
    // Handlers may add or remove components, so the loop runs over a copy; one destroyed by an
    // earlier handler is skipped, and one added meanwhile misses this message.
    const auto components = components_;
    for (const auto& c : components) {
      if (c->destroyed()) continue;
      try {
        if (c->OnMessage(method, arg)) handled = true;
      } catch (...) {
        internal::LogCallbackException(*c, std::string(method).c_str());
      }
    }
  }
  if (!handled && options == SendMessageOptions::RequireReceiver) {
    HostLog::LogError("SendMessage " + std::string(method) + " has no receiver!");
  }
  return handled;
}

namespace {

// Depth-first over the active objects of the scene; stops when `visit` returns true.
bool VisitActive(const std::shared_ptr<SceneObject>& o,
                 const std::function<bool(const std::shared_ptr<SceneObject>&)>& visit) {
  // An inactive object hides its whole subtree, since none of its descendants can be active in the
  // hierarchy.
  if (o->destroyed() || !o->activeInHierarchy()) return false;
  if (visit(o)) return true;
  for (const auto& child : o->transform()->children())
    if (VisitActive(child, visit)) return true;
  return false;
}

void VisitScene(const std::function<bool(const std::shared_ptr<SceneObject>&)>& visit) {
  const auto roots = Scene().roots;
  for (const auto& r : roots)
    if (VisitActive(r, visit)) return;
}

// Empty parts are dropped: "/a//b" gives "a" and "b", and "/" alone gives no parts. The views
// point into `path`, which must outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const size_t end = slash == std::string_view::npos ? path.size() : slash;
    if (end > start) parts.push_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

}  // namespace

std::shared_ptr<SceneObject> SceneObject::Find(std::string_view name) {
  std::shared_ptr<SceneObject> found;
  if (name.find('/') == std::string_view::npos) {
    VisitScene([&](const std::shared_ptr<SceneObject>& o) {
      if (o->name() != name) return false;
      found = o;
      return true;
    });
    return found;
  }
  const bool anchored = name.front() == '/';
  const std::vector<std::string_view> parts = SplitPath(name);
  if (parts.empty()) return nullptr;
  VisitScene([&](const std::shared_ptr<SceneObject>& o) {
    if (o->name() != parts.back()) return false;
    const Transform* t = o->transform().get();
    // Walks up from the match, comparing parents with the remaining parts from last to first: for
    // "a/b/c", i takes 1 and then 0, so "b" is checked before "a".
    for (size_t i = parts.size() - 1; i-- > 0;) {
      t = t->parentRaw();
      if (!t || t->name() != parts[i]) return false;
    }
    // Here t is the transform matched to the first part, so an anchored path needs it to have no
    // parent.
    if (anchored && t->parentRaw()) return false;
    found = o;
    return true;
  });
  return found;
}

std::shared_ptr<SceneObject> SceneObject::FindWithTag(std::string_view tag) {
  std::shared_ptr<SceneObject> found;
  VisitScene([&](const std::shared_ptr<SceneObject>& o) {
    if (o->tag() != tag) return false;
    found = o;
    return true;
  });
  return found;
}

std::vector<std::shared_ptr<SceneObject>> SceneObject::FindGameObjectsWithTag(
    std::string_view tag) {
  std::vector<std::shared_ptr<SceneObject>> out;
  VisitScene([&](const std::shared_ptr<SceneObject>& o) {
    if (o->tag() == tag) out.push_back(o);
    // Returning false keeps the walk going, so every active match is collected.
    return false;
  });
  return out;
}

}  // namespace orv::host
