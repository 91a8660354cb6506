#include "engine/ui/ugui_ref_counter.h"

#include <algorithm>
#include <exception>

#include "engine/foundation/ui_helper.h"
#include "host/assets/asset_bundle.h"

namespace orv {

void UGUIRefCounter::RegisterObject(const std::string& key, const ObjectPtr& o) {
  if (!o) return;
  auto [it, added] = m_CacheObjects.try_emplace(key);
  if (added) {
    it->second.push_back(o);
    // A count left from an earlier purge is kept, not reset to 0: it belongs to widgets that
    // still show the set and give their counts back when destroyed. Reset, the next unloading
    // pass would free textures still on screen and those later give-backs would go below 0.
    m_CacheObjectRefMap.Ensure(key);
    return;
  }
  if (std::find(it->second.begin(), it->second.end(), o) == it->second.end())
    it->second.push_back(o);
}

void UGUIRefCounter::DestroyAll(const std::vector<ObjectPtr>& objects) {
  for (const auto& o : objects) {
    if (host::Alive(o)) host::Object::DestroyImmediate(o);
  }
}

void UGUIRefCounter::TryUnLoadRes() {
  rm_list.clear();
  for (const auto& entry : m_CacheObjects) {
    if (m_CacheObjectRefMap.Idle(entry.first)) rm_list.push_back(entry.first);
  }
  for (const auto& key : rm_list) {
    auto it = m_CacheObjects.find(key);
    const std::vector<ObjectPtr> objects = std::move(it->second);
    m_CacheObjects.erase(it);
    m_CacheObjectRefMap.Erase(key);
    DestroyAll(objects);
  }
  rm_list.clear();
}

UGUIRefCounter::ObjectPtr UGUIRefCounter::FindObject(const std::string& key,
                                                     const std::string& local_key) {
  try {
    auto it = m_CacheObjects.find(key);
    if (it == m_CacheObjects.end()) return nullptr;
    for (const auto& o : it->second) {
      if (!host::Alive(o)) {
        std::vector<ObjectPtr> objects = std::move(it->second);
        m_CacheObjects.erase(it);
        UIHelper::LogWarning("UGUIRefCounter Find Null: {0}, {1} {2}",
                             {key, local_key, static_cast<int>(objects.size())});
        DestroyAll(objects);
        host::AssetBundle::UnloadUnusedAssets();
        return nullptr;
      }
      if (o->name() == local_key) return o;
    }
    return nullptr;
  } catch (const std::exception& e) {
    UIHelper::LogWarning("UGUIRefCounter Exception {0}", {std::string(e.what())});
    return nullptr;
  }
}

bool UGUIRefCounter::CheckObjectByKeyDepth(const std::string& key, const std::string& local_key) {
  return host::Alive(FindObject(key, local_key));
}

}  // namespace orv
