#pragma once
// Engine objects kept in lists under string keys, with a reference count per key. Nothing is
// freed when a count reaches 0: TryUnLoadRes (every UI unloading pass) destroys the objects of
// every key whose count is missing or 0. A key's count survives the purge of its objects, and
// registering objects again keeps it, so live users are never lost.
//
// Single instance, created on first use. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/singleton.h"
#include "engine/ui/key_counts.h"
#include "host/scene/object.h"

namespace orv {

class UGUIRefCounter : public Singleton<UGUIRefCounter> {
 public:
  enum class CounterType : int { Atlas = 0, Icon = 1 };
  using ObjectPtr = std::shared_ptr<host::Object>;

  // A null object is ignored; a new key gets a list with the object and, when it has no count
  // yet, a count of 0; a known key gets the object appended unless listed already.
  void RegisterObject(const std::string& key, const ObjectPtr& o);
  // Count plus one (created at 0 when missing).
  void RegisterObjectRef(const std::string& key) { m_CacheObjectRefMap.Up(key); }
  // Count minus one, only when the count exists.
  void UnRegisterRef(const std::string& key) { m_CacheObjectRefMap.Down(key); }
  // Destroys the objects of every key whose count is missing or 0 and drops the key.
  void TryUnLoadRes();
  // The object named local_key in the key's list, or null. Meeting a destroyed object first
  // purges the whole key (warning "UGUIRefCounter Find Null"; its count stays).
  ObjectPtr FindObject(const std::string& key, const std::string& local_key);
  bool CheckObjectByKey(const std::string& key) const { return m_CacheObjects.count(key) != 0; }
  bool CheckObjectByKeyDepth(const std::string& key, const std::string& local_key);
  // -1 when there is no count (tests and diagnostics).
  int RefCount(const std::string& key) const { return m_CacheObjectRefMap.Get(key); }

  void RegisterObject(const std::string&) {}
  void UnRegisterRef(int) {}
  int RegisterRef(int instance_id, CounterType, const std::string&) { return instance_id; }

 private:
  static void DestroyAll(const std::vector<ObjectPtr>& objects);

  std::map<std::string, std::vector<ObjectPtr>> m_CacheObjects;
  KeyCounts m_CacheObjectRefMap;
  std::vector<std::string> rm_list;
  std::vector<int> rm_listByInt;
};

}  // namespace orv
