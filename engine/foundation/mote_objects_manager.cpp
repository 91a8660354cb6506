/*
 * Keeps one table from integer ids to entries that hold either an engine object or a plain one,
 * the other pointer being null. A lookup of the wrong kind therefore yields null, just as an
 * unknown id does.
 */
#include "engine/foundation/mote_objects_manager.h"

#include <limits>

#include "engine/log/q_log.h"

namespace orv {

std::unordered_map<int, MoteObjectsManager::Entry>& MoteObjectsManager::Pool() {
  static std::unordered_map<int, Entry> pool = [] {
    std::unordered_map<int, Entry> p;
    p.reserve(1024);
    return p;
  }();
  return pool;
}

int MoteObjectsManager::Push(const std::shared_ptr<host::Object>& object) {
  if (!host::Alive(object)) return -1;
  int id = object->GetInstanceID();
  Pool()[id] = Entry{object, nullptr};
  return id;
}

int MoteObjectsManager::PushPlain(const std::shared_ptr<void>& object) {
  if (!object) return -1;
  // A scan by pointer identity, so its cost grows with the whole table; engine entries have a null
  // plain pointer and cannot match.
  for (const auto& [id, entry] : Pool()) {
    if (entry.plain == object) {
      QLog::LogError("hase");
      return id;
    }
  }
  // Skip ids still in use after the counter wrapped.
  int id;
  do {
    id = next_plain_id_;
    // Counts from -2 down to the smallest int, then starts again at -2; -1 stays free as the
    // failure answer.
    next_plain_id_ = next_plain_id_ == std::numeric_limits<int>::min() ? -2 : next_plain_id_ - 1;
  } while (Pool().count(id));
  Pool()[id] = Entry{nullptr, object};
  return id;
}

int MoteObjectsManager::CreateEmptyPlinthObject(const std::string& name) {
  return Push(host::SceneObject::Create(name));
}

std::shared_ptr<host::Object> MoteObjectsManager::Get(int id) {
  auto it = Pool().find(id);
  return it == Pool().end() ? nullptr : it->second.engine;
}

std::shared_ptr<void> MoteObjectsManager::GetPlain(int id) {
  auto it = Pool().find(id);
  return it == Pool().end() ? nullptr : it->second.plain;
}

std::shared_ptr<host::SceneObject> MoteObjectsManager::GetPlinthScenode(int id) {
  return std::dynamic_pointer_cast<host::SceneObject>(Get(id));
}

void MoteObjectsManager::RemoveObject(int id) { Pool().erase(id); }
size_t MoteObjectsManager::Count() { return Pool().size(); }
// The plain id counter is not reset, so old ids do not come back before it wraps.
void MoteObjectsManager::Clear() { Pool().clear(); }

}  // namespace orv
