#pragma once
// A node of the scene: name, tag, layer (0-31, named through LayerMask), active state, its
// Transform and its components. Include this header for the whole scene API.
//
// Ownership: the active scene owns its root objects; a transform owns its children; an object
// owns its components. Template objects (CreateTemplate, for assets) belong to no scene: they are
// never active in the hierarchy, never found by Find, and their components never wake; they are
// owned by whoever holds them and serve as originals for Instantiate. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/scene/component.h"
#include "host/scene/object.h"
#include "host/scene/transform.h"

namespace orv::host {

class SceneObject : public Object {
 public:
  // A new active object at the root of the active scene, with its Transform.
  static std::shared_ptr<SceneObject> Create(std::string name = "New Game Object");
  // A new object outside any scene (see above).
  static std::shared_ptr<SceneObject> CreateTemplate(std::string name);
  ~SceneObject() override;

  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  // Layers outside 0-31 are refused with an error.
  void SetLayer(int layer);

  bool activeSelf() const { return active_self_; }
  bool activeInHierarchy() const { return active_in_hierarchy_; }
  void SetActive(bool active);
  bool isTemplate() const { return !in_scene_; }
  bool keptAcrossScenes() const { return keep_across_scenes_; }

  const std::shared_ptr<Transform>& transform() const { return transform_; }

  // Adds a component: its required companions first when the object lacks them, then Awake and
  // OnEnable run at once when the object is active. Null (an error logged) when refused: a second
  // component of a one-per-object kind, or a second Transform. A kind of Transform (a rect
  // transform) takes the place of the plain one: local values, parent, children and sibling
  // index carry over, and the old transform answers as destroyed.
  template <typename T, typename... Args>
  std::shared_ptr<T> AddComponent(Args&&... args) {
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    if (!AttachComponent(c)) return nullptr;
    return c;
  }
  // By registered type name (ComponentRegistry); null with an error when unknown.
  std::shared_ptr<Component> AddComponent(std::string_view type_name);
  // Attaches a component made elsewhere, as AddComponent does; refused when it is already
  // attached or destroyed.
  bool AttachComponent(const std::shared_ptr<Component>& component);

  template <typename T>
  std::shared_ptr<T> GetComponent() const {
    for (const auto& c : components_) {
      if (c->destroyed()) continue;
      if (T* t = CachedCast<T>(c.get())) return std::shared_ptr<T>(c, t);
    }
    return nullptr;
  }
  std::shared_ptr<Component> GetComponent(std::string_view type_name) const;
  template <typename T>
  std::vector<std::shared_ptr<T>> GetComponents() const {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& c : components_) {
      if (c->destroyed()) continue;
      if (T* t = CachedCast<T>(c.get())) out.emplace_back(c, t);
    }
    return out;
  }
  // This object first, then its descendants depth first; inactive ones only when asked.
  template <typename T>
  std::shared_ptr<T> GetComponentInChildren(bool include_inactive = false) const {
    if (include_inactive || active_in_hierarchy_) {
      if (auto t = GetComponent<T>()) return t;
    }
    for (const auto& child : transform_->children()) {
      if (auto t = child->GetComponentInChildren<T>(include_inactive)) return t;
    }
    return nullptr;
  }
  template <typename T>
  std::vector<std::shared_ptr<T>> GetComponentsInChildren(bool include_inactive = false) const {
    std::vector<std::shared_ptr<T>> out;
    CollectInChildren<T>(include_inactive, out);
    return out;
  }
  // This object first, then up the parents.
  template <typename T>
  std::shared_ptr<T> GetComponentInParent() const {
    for (const SceneObject* o = this; o;) {
      if (auto t = o->GetComponent<T>()) return t;
      Transform* p = o->transform_->parentRaw();
      o = p ? p->sceneObject() : nullptr;
    }
    return nullptr;
  }
  // Every component, Transform first, in the order added (destroyed ones are gone).
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  // Calls OnMessage(method, arg) on every component of this object, in order. Returns whether one
  // handled it; with RequireReceiver, no receiver logs the error "SendMessage <method> has no
  // receiver!". A destroyed object receives nothing.
  bool SendMessage(std::string_view method, const std::string& arg = {},
                   SendMessageOptions options = SendMessageOptions::RequireReceiver);

  // The first active object with this name in the active scene (roots in order, depth first). A
  // name with '/' is a path of names: "a/b" is a b whose parent is named a; a leading '/' anchors
  // the path at a root. Null when none.
  static std::shared_ptr<SceneObject> Find(std::string_view name);
  // The first active object with this tag; null when none.
  static std::shared_ptr<SceneObject> FindWithTag(std::string_view tag);
  static std::vector<std::shared_ptr<SceneObject>> FindGameObjectsWithTag(std::string_view tag);

 private:
  friend struct internal::SceneOps;
  explicit SceneObject(std::string name);

  template <typename T>
  void CollectInChildren(bool include_inactive, std::vector<std::shared_ptr<T>>& out) const {
    if (include_inactive || active_in_hierarchy_) {
      for (auto& t : GetComponents<T>()) out.push_back(std::move(t));
    }
    for (const auto& child : transform_->children())
      child->CollectInChildren<T>(include_inactive, out);
  }

  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool in_scene_ = true;
  bool keep_across_scenes_ = false;
  std::shared_ptr<Transform> transform_;
  std::vector<std::shared_ptr<Component>> components_;
};

// A required companion of type T (see Component::RequiredComponents).
template <typename T>
RequiredComponent Requires() {
  return {[](const SceneObject& o) { return o.GetComponent<T>() != nullptr; },
          []() -> std::shared_ptr<Component> { return std::make_shared<T>(); }};
}

// For Component::ConflictsWith: true when `existing` is a T.
template <typename T>
bool IsKind(const Component& existing) {
  return CachedCast<const T>(&existing) != nullptr;
}

}  // namespace orv::host
