#pragma once
// A keyed pool of components, each on a scene object of its own (named `mName`, under `mParent`
// when that is alive) that is inactive while the component is idle. Unlike the plain pool, renting
// hands out idle components first. Keys are the components' instance ids. The pool owns the scene
// objects it made until it destroys them (at the end of the frame, through the host). It does not
// own `mParent`. Main thread only.

#include <memory>
#include <string>

#include "engine/foundation/object_pool.h"
#include "engine/log/q_log.h"
#include "host/scene/scene_object.h"

namespace orv {

template <typename T>
class MoteBehaviourPool : public ObjectPool<T> {
  static_assert(std::is_base_of_v<host::Component, T>, "MoteBehaviourPool holds components");

 public:
  MoteBehaviourPool() = default;

  // Stores the parent and name for later objects, then initialises the pool once (pre-creating
  // the minimum as inactive objects). True in every case.
  bool Initialize(int minNum, int shrinkPoint, const std::shared_ptr<host::SceneObject>& parent,
                  std::string name) {
    mParent = parent;
    mName = std::move(name);
    ObjectPool<T>::Initialize(minNum, shrinkPoint);
    return true;
  }
  bool Initialize(int minNum, int shrinkPoint) override {
    return Initialize(minNum, shrinkPoint, nullptr, std::string());
  }

  // An idle component when one is left (idle keys whose object is gone are dropped), else a new
  // one; its scene object is activated. Null when creation failed.
  std::shared_ptr<T> RentObject() override {
    std::shared_ptr<T> obj;
    while (!obj && !this->mIdleKeyStack.empty()) {
      const int key = this->mIdleKeyStack.back();
      this->mIdleKeyStack.pop_back();
      auto found = this->GetObjByKey(key);
      if (!found) continue;
      if (!host::Alive(found) || !host::Alive(found->gameObject())) {
        // Destroyed behind the pool's back: forget it rather than hand out a dead object.
        this->mObjMap.erase(key);
        continue;
      }
      obj = std::move(found);
    }
    if (!obj) obj = CreateOneObject();
    if (!obj) return nullptr;
    if (auto go = obj->gameObject()) go->SetActive(true);
    return obj;
  }

  // As the plain pool (reset, shrink check), deactivating the scene object before the shrink.
  void GiveBackObject(int objHashCode) override {
    if (!this->TakeBack(objHashCode)) return;
    if (auto obj = this->GetObjByKey(objHashCode); host::Alive(obj)) {
      if (auto go = obj->gameObject(); host::Alive(go)) go->SetActive(false);
    }
    if (this->CanShrink()) this->Shrink();
  }

 protected:
  std::shared_ptr<T> CreateOneObject() override {
    auto go = host::SceneObject::Create(mName);
    if (auto parent = mParent.lock(); host::Alive(parent)) {
      go->transform()->SetParent(parent->transform(), false);
    }
    std::shared_ptr<T> component;
    try {
      component = go->template AddComponent<T>();
    } catch (const std::exception& e) {
      this->PrintPoolStatus();
      QLog::LogWarning("ObjectPool: {0} create instance failed!!!!!, ex = {1}", TypeFullName<T>(),
                       e.what());
    }
    go->SetActive(false);
    if (!component || !this->Register(component)) {
      host::Object::Destroy(go);
      return nullptr;
    }
    return component;
  }

  void DestroyOneObject(int key) override {
    auto obj = this->GetObjByKey(key);
    ObjectPool<T>::DestroyOneObject(key);
    if (!host::Alive(obj)) {
      QLog::LogWarning("MoteBehaviourPool DestroyOneObject error");
      return;
    }
    host::Object::Destroy(obj->gameObject());
  }

  std::weak_ptr<host::SceneObject> mParent;
  std::string mName;
};

}  // namespace orv
