#pragma once
// A process-wide map from integer ids to objects, so Lua and the UI helpers can name scene
// objects, components and plain objects by number. Engine objects are registered under their
// instance id (unique for the process, never reused); plain objects get an id of their own from a
// negative counter, so no two objects ever share an id. The registry holds its objects alive until
// RemoveObject. Main thread only.

#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "host/scene/component.h"
#include "host/scene/object.h"
#include "host/scene/scene_object.h"

namespace orv {

class MoteObjectsManager {
 public:
  // An engine object: its instance id (replacing what was stored there); -1 for null or destroyed.
  static int Push(const std::shared_ptr<host::Object>& object);
  // A plain object: a fresh id; pushing the same object again logs "hase" and answers its id.
  static int PushPlain(const std::shared_ptr<void>& object);
  template <typename T>
  static int Push(const std::shared_ptr<T>& object) {
    if constexpr (std::is_base_of_v<host::Object, T>) {
      return Push(std::static_pointer_cast<host::Object>(object));
    } else {
      return PushPlain(std::static_pointer_cast<void>(object));
    }
  }

  static int CreateEmptyPlinthObject(const std::string& name);
  // The registered engine object, or null (also for a plain object's id).
  static std::shared_ptr<host::Object> Get(int id);
  // The registered plain object, or null.
  static std::shared_ptr<void> GetPlain(int id);
  static std::shared_ptr<host::SceneObject> GetPlinthScenode(int id);
  // The component of type T on the scene object registered under id; null when the id holds no
  // scene object, it is destroyed or has no such component.
  template <typename T>
  static std::shared_ptr<T> Get(int id) {
    auto go = GetPlinthScenode(id);
    return host::Alive(go) ? go->GetComponent<T>() : nullptr;
  }
  static void RemoveObject(int id);
  static size_t Count();
  static void Clear();

 private:
  struct Entry {
    std::shared_ptr<host::Object> engine;
    std::shared_ptr<void> plain;
  };
  static std::unordered_map<int, Entry>& Pool();
  static inline int next_plain_id_ = -2;
};

}  // namespace orv
