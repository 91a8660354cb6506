#pragma once
// Base of everything the host engine hands out by reference: scene objects, components and (later)
// assets. Every object has an instance id that is unique for the whole process and never reused,
// a name and hide flags.
//
// Bookkeeping: every object is listed from its construction until it is freed, so the live ones
// can be enumerated by type (LiveObjects), each with its run-time size (GetRuntimeMemorySize,
// an estimate of what the device and the process hold for it: the asset types add their data).
// The list is guarded by a lock of its own, so an object freed on another thread is safe; the
// enumeration itself is for the main thread.
//
// Ownership: objects are held by std::shared_ptr. Destroying an object does not free it: it stays
// allocated while anyone holds it, but answers as absent: test presence with host::Alive(p) (or
// host::IsNull(p)), never with a bare null check. Lookups (GetComponent, Find...) never return a
// destroyed object. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orv::host {

class SceneObject;
class Transform;

namespace internal {
struct SceneOps;
}

enum class HideFlags : uint32_t {
  None = 0,
  HideInHierarchy = 1,
  HideInInspector = 2,
  DontSaveInEditor = 4,
  NotEditable = 8,
  DontSaveInBuild = 16,
  DontUnloadUnusedAsset = 32,
  DontSave = 52,
  HideAndDontSave = 61,
};
constexpr HideFlags operator|(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(HideFlags set, HideFlags flag) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) == static_cast<uint32_t>(flag);
}

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object();
  Object& operator=(const Object&) = delete;

  int GetInstanceID() const { return instance_id_; }
  virtual const std::string& name() const { return name_; }
  virtual void SetName(std::string name) { name_ = std::move(name); }
  HideFlags hideFlags() const { return hide_flags_; }
  void SetHideFlags(HideFlags flags) { hide_flags_ = flags; }
  bool destroyed() const { return destroyed_; }

  // Destroys at the end of the frame (or `delay` seconds of scaled time later): a scene object
  // with its children and components, a component, or an asset. Repeated calls are ignored.
  // Destroying a Transform is refused with an error.
  static void Destroy(const std::shared_ptr<Object>& obj, float delay = 0.0f);
  // Destroys at once, running OnDisable and OnDestroy before returning.
  static void DestroyImmediate(const std::shared_ptr<Object>& obj);
  // Keeps a root scene object (or the root object of a component) across scene changes.
  static void DontDestroyOnLoad(const std::shared_ptr<Object>& obj);
  // A deep copy of `original` (a scene object or a template) and its children, with copies of
  // their components made by each component's Clone hook; the copy is named "<name>(Clone)".
  // With a parent, the copy keeps its local position, rotation and scale under the parent unless
  // `instantiate_in_world_space`, which keeps the original's world values. References to
  // transforms inside the copied tree are re-pointed to the copy's (Component::
  // RemapCopiedReferences); other references are copied as values.
  static std::shared_ptr<SceneObject> Instantiate(const std::shared_ptr<SceneObject>& original,
                                                  const std::shared_ptr<Transform>& parent = {},
                                                  bool instantiate_in_world_space = false);

  // Bytes held for the object: the object itself, plus its data for the asset types (pixels,
  // vertices, samples, particles...).
  virtual int64_t GetRuntimeMemorySize() const;

  // Every object that is held by a shared pointer and not destroyed: scene objects in and out of
  // the scene (templates too), components and assets, in creation order.
  static std::vector<std::shared_ptr<Object>> LiveObjects();
  template <typename T>
  static std::vector<std::shared_ptr<T>> LiveObjects() {
    std::vector<std::shared_ptr<T>> out;
    for (auto& o : LiveObjects()) {
      if (auto t = std::dynamic_pointer_cast<T>(std::move(o))) out.push_back(std::move(t));
    }
    return out;
  }
  // The sum of GetRuntimeMemorySize over the live objects of type T.
  template <typename T>
  static int64_t LiveBytes() {
    int64_t sum = 0;
    for (const auto& o : LiveObjects<T>()) sum += o->GetRuntimeMemorySize();
    return sum;
  }

 protected:
  explicit Object(std::string name = {});
  // A copy is a new object: a fresh instance id, the same name and hide flags, not destroyed.
  Object(const Object& other);
  // Runs once, when the object is destroyed; assets release what they hold here.
  virtual void OnObjectDestroyed() {}

 private:
  friend struct internal::SceneOps;
  void Register();
  int instance_id_;
  size_t registry_slot_ = 0;  // index in the bookkeeping list
  std::string name_;
  HideFlags hide_flags_ = HideFlags::None;
  bool destroyed_ = false;
  bool destroy_pending_ = false;
};

// The demangled, namespace-qualified class name of the object ("orv::host::Mesh").
std::string FullTypeName(const Object& o);

// Presence as the host engine defines it: not null and not destroyed.
template <typename T>
bool Alive(const std::shared_ptr<T>& p) {
  return p && !p->destroyed();
}
template <typename T>
bool Alive(const T* p) {
  return p && !p->destroyed();
}
template <typename T>
bool IsNull(const std::shared_ptr<T>& p) {
  return !Alive(p);
}
template <typename T>
bool IsNull(const T* p) {
  return !Alive(p);
}

}  // namespace orv::host
