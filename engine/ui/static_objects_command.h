#pragma once
// Lets Lua stretch or reparent scene objects that it knows only by their id in the object
// registry (MoteObjectsManager). Static; main thread only.

#include <memory>

#include "host/scene/object.h"

namespace orv {

class StaticObjectsCommand {
 public:
  // True for null and for an engine object that has been destroyed.
  static bool CheckObjectIsNull(const std::shared_ptr<host::Object>& check_obj);
  // Stretches the registered object's rect transform over its parent, with a reset transform.
  static void Adaptive(int uobj);
  // Puts the registered object under the registered parent, keeping its local position, scale
  // and rotation; nothing when either is missing, destroyed or no scene object.
  static void SetParent(int uobj, int parent_obj);
};

}  // namespace orv
