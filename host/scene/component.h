#pragma once
// Base of every behaviour attached to a scene object. The loop calls the virtual callbacks:
//   Awake        once, when the component first sits on an active scene object
//   OnEnable     each time it becomes enabled on an active object (after Awake)
//   Start        once, at the start of the first frame after it became enabled and active, before
//                its first Update (a component added during a frame starts in the next frame)
//   Update / FixedUpdate / LateUpdate   each frame / each fixed step / after the routines
//   OnGui        each frame in the GUI pass of the on-screen interface (host/gui/gui.h)
//   OnPreRender / OnPostRender   before and after a camera on the same object renders
//   OnDisable    when it stops being enabled and active (disabled, deactivated, destroyed)
//   OnDestroy    when destroyed, if Awake ran
//   OnApplicationFocus(focused) / OnApplicationPause(paused) / OnApplicationQuit   from Host
// An exception from a callback is logged as an exception and the loop goes on.
//
// Ownership: a scene object owns its components (shared_ptr); a component refers back to its
// object weakly. Routines started on a component end when it is destroyed or its object is
// deactivated (disabling the component alone does not end them). Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/loop/routine.h"
#include "host/scene/cached_cast.h"
#include "host/scene/object.h"

namespace orv::host {

class Component;
class SceneObject;
class TemplateReader;
class Transform;

// A type a component needs on its object: added before it when the object lacks one (see
// Requires<T>() in scene_object.h).
struct RequiredComponent {
  bool (*present)(const SceneObject& object);
  std::shared_ptr<Component> (*make)();
};

// Instantiate's map from the transforms of the original tree to their copies.
class TransformCopyMap {
 public:
  void Add(const Transform* original, std::shared_ptr<Transform> copy) {
    copies_[original] = std::move(copy);
  }
  // The copy of a transform of the original tree; any other transform as it is.
  std::shared_ptr<Transform> Map(const std::shared_ptr<Transform>& t) const {
    auto it = copies_.find(t.get());
    return it == copies_.end() ? t : it->second;
  }

 private:
  std::unordered_map<const Transform*, std::shared_ptr<Transform>> copies_;
};

enum class SendMessageOptions { RequireReceiver, DontRequireReceiver };

class Component : public Object {
 public:
  ~Component() override = default;

  // The component's name is its scene object's name.
  const std::string& name() const override;
  void SetName(std::string name) override;

  std::shared_ptr<SceneObject> gameObject() const;
  // The owner without a reference count; null once detached.
  SceneObject* sceneObject() const { return owner_; }
  std::shared_ptr<Transform> transform() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, awake and on an object active in the hierarchy.
  bool isActiveAndEnabled() const { return live_; }

  // First component of type T on the same scene object (null when none).
  template <typename T>
  std::shared_ptr<T> GetComponent() const {
    for (const auto& c : SiblingComponents()) {
      if (c->destroyed()) continue;
      if (T* t = CachedCast<T>(c.get())) return std::shared_ptr<T>(c, t);
    }
    return nullptr;
  }

  // Starts a routine on this component and runs it up to its first wait. Refused (empty handle,
  // an error logged, the routine dropped unrun) when the component is destroyed or its object is
  // not active.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  // To every component of the same scene object; see SceneObject::SendMessage.
  bool SendMessage(std::string_view method, const std::string& arg = {},
                   SendMessageOptions options = SendMessageOptions::RequireReceiver);

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnGui() {}
  virtual void OnPreRender() {}
  virtual void OnPostRender() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool focused) {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}
  // Trigger contacts of this object's colliders with another object's (host/physics raises them
  // after each fixed step: enter on the first step they overlap, stay on each later one, exit on
  // the first step they no longer do).
  virtual void OnTriggerEnter(const std::shared_ptr<SceneObject>& other) {}
  virtual void OnTriggerStay(const std::shared_ptr<SceneObject>& other) {}
  virtual void OnTriggerExit(const std::shared_ptr<SceneObject>& other) {}
  // This object's renderer came into the view of at least one enabled camera / left the view of
  // every camera, or was disabled or removed while seen (host/render raises them in the render
  // step, see RenderStep).
  virtual void OnBecameVisible() {}
  virtual void OnBecameInvisible() {}

  // A message sent by method name: handle the ones this component knows and return true.
  virtual bool OnMessage(std::string_view method, const std::string& arg) { return false; }

  // Made from an object template: reads this component's settings (the template's "data") once,
  // before the object wakes. The default hands the data whole to OnMessage("OnDeserialize", the
  // data as JSON text); types with typed settings override it (calling their base first).
  virtual void ReadTemplate(TemplateReader& data);
  // Once the whole template is built: resolves what ReadTemplate read as paths.
  virtual void LinkTemplate(TemplateReader& data) {}

  // The size of the object's rect transform changed (after the change, once per change).
  virtual void OnRectTransformDimensionsChange() {}

  // A clip's curve writes a float property by its serialised name ("m_Intensity"); false for a
  // name this type does not animate. Called from the animation step: it sets the value only.
  virtual bool SetAnimatedFloat(std::string_view property, float value) { return false; }

  // The types this one needs on its object, added first (in this order) when missing.
  virtual std::vector<RequiredComponent> RequiredComponents() const { return {}; }
  // True when `existing` on the same object keeps this component from being added (types of
  // which an object holds one answer true for a component of their own kind).
  virtual bool ConflictsWith(const Component& existing) const { return false; }

  // Instantiate's copy of this component, not yet attached. The default makes a fresh instance
  // of the type registered under this type in the ComponentRegistry (fields at their defaults),
  // or null (the component is left out, with a warning). Components with state override it,
  // usually as `return std::make_shared<Self>(*this);`.
  virtual std::shared_ptr<Component> Clone() const;
  // Called on each copy once Instantiate has copied the whole tree, before anything wakes:
  // references to transforms of the original tree are re-pointed to their copies here
  // (references outside it stay).
  virtual void RemapCopiedReferences(const TransformCopyMap& map) {}

 protected:
  Component() = default;
  // A copy is unattached, not awake and not started; it keeps `enabled`.
  Component(const Component& other);

 private:
  friend struct internal::SceneOps;
  friend class Host;
  friend class SceneObject;
  friend class Transform;
  const std::vector<std::shared_ptr<Component>>& SiblingComponents() const;

  std::weak_ptr<SceneObject> owner_ref_;
  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  // Loop state: live_ is enabled_ && awoken_ && the object is active in the hierarchy.
  bool live_ = false;
  bool started_ = false;
  bool awoken_ = false;
  bool start_queued_ = false;
  bool listed_ = false;  // in the loop's list of behaviours
  bool is_transform_ = false;
};

}  // namespace orv::host
