#include "engine/scene/aoi.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "engine/log/q_log.h"
#include "host/lua/stack.h"

namespace orv {

Aoi::Aoi() { InitRadis(mDefaultEnterRadis, mDefaultLeaveRadis); }

int32_t Aoi::CreateId(AoiType type, int32_t typeId) {
  // Wraps like 32-bit arithmetic for type numbers far outside the enumeration.
  const uint32_t base = static_cast<uint32_t>(static_cast<int32_t>(type)) * 10000000u;
  return static_cast<int32_t>(static_cast<uint32_t>(typeId % 10000000) + base);
}

void Aoi::InitRadis(float enter, float leave) {
  const float enter2 = enter * enter;
  mAoiEnterRadis2List.assign(kRadisTableSize, enter2);
  mAoiLeaveRadis2List.assign(kRadisTableSize, leave * leave);
  mHotRadis2List.assign(kRadisTableSize, enter2 * mHotFactor);
  mMinEnterRadis = enter;
  mMoveRadis2 = enter2 * mMoveFactor;
  FlagWatchersMoved();
}

void Aoi::FlagWatchersMoved() {
  for (auto& [key, e] : mEntityMap) {
    if (e.isWatcher) e.mode |= Move;
  }
}

void Aoi::SetRadis(AoiType type, float enter, float leave) {
  if (!(enter >= 0) || !(leave >= 0)) return;
  const int slot = Slot(type);
  if (slot < 0) {
    QLog::LogError("Aoi.SetRadis: type {0} has no radius entry (0 to {1})", static_cast<int>(type),
                   kRadisTableSize - 1);
    return;
  }
  const float enter2 = enter * enter;
  mAoiEnterRadis2List[slot] = enter2;
  mAoiLeaveRadis2List[slot] = leave * leave;
  mHotRadis2List[slot] = enter2 * mHotFactor;
  if (enter < mMinEnterRadis) {
    mMinEnterRadis = enter;
    mMoveRadis2 = enter2 * mMoveFactor;
  }
  FlagWatchersMoved();
}

// ---- Entities ----------------------------------------------------------------------------------

int32_t Aoi::AddEntity(bool isWatcher, AoiType type, int32_t typeId, host::Vector2 position) {
  Defer([this, isWatcher, type, typeId, position] {
    AddEntityNow(isWatcher, type, typeId, position);
  });
  return CreateId(type, typeId);
}

void Aoi::AddEntityNow(bool isWatcher, AoiType type, int32_t typeId, host::Vector2 position) {
  const int32_t key = CreateId(type, typeId);
  if (mEntityMap.Contains(key)) return;
  Entity e;
  e.id = key;
  e.type = type;
  e.typeId = typeId;
  e.mode = Move;
  e.isWatcher = isWatcher;
  e.curPos = e.lastPos = position;
  mEntityMap.Insert(key, e);
}

void Aoi::DelEntity(AoiType type, int32_t typeId) {
  const int32_t key = CreateId(type, typeId);
  Defer([this, key] { DelEntityNow(key); });
}

void Aoi::DelEntityNow(int32_t key) {
  Entity* e = mEntityMap.Find(key);
  if (e == nullptr) return;
  // Its own interest list and hot pairs as a watcher: the markers become free to pair again.
  if (std::vector<Entity*>* list = mWatcherInterestMap.Find(e)) {
    for (Entity* m : *list) m->mode &= ~Interest;
    mWatcherInterestMap.Erase(e);
  }
  // As a marker: out of the list that holds it. An entity that changed roles can be both, so
  // every reference goes, whatever its role now.
  for (auto& [watcher, list] : mWatcherInterestMap) std::erase(list, e);
  std::erase_if(mHotEntityPair, [e](const EntityPair& p) {
    if (p.watcher == e) p.marker->mode &= ~Hot;
    return p.watcher == e || p.marker == e;
  });
  mEntityMap.Erase(key);
}

void Aoi::EntityUpdate(int32_t key, host::Vector2 position) {
  Defer([this, key, position] { EntityUpdateNow(key, position); });
}

void Aoi::EntityUpdateNow(int32_t key, host::Vector2 position) {
  Entity* e = mEntityMap.Find(key);
  if (e == nullptr) return;
  e->curPos = position;
  if (Dist(position, e->lastPos) > mMoveRadis2) {
    e->lastPos = position;
    e->mode |= Move;
  }
}

void Aoi::ChangeType(int32_t key, bool isWatcher) {
  Defer([this, key, isWatcher] { ChangeTypeNow(key, isWatcher); });
}

void Aoi::ChangeTypeNow(int32_t key, bool isWatcher) {
  Entity* e = mEntityMap.Find(key);
  if (e == nullptr || e->isWatcher == isWatcher) return;
  e->isWatcher = isWatcher;
  ++e->version;
}

void Aoi::ClearAll() {
  Defer([this] { ClearAllNow(); });
}

void Aoi::ClearAllNow() {
  mHotEntityPair.clear();
  mWatcherInterestMap.Clear();
  mStaticWatcher.clear();
  mMoveWatcher.clear();
  mStaticMarker.clear();
  mMoveMarker.clear();
  mTmpDelList2.clear();
  mEntityMap.Clear();
}

std::vector<int32_t> Aoi::InterestOf(int32_t watcher_key) const {
  std::vector<int32_t> keys;
  const Entity* w = mEntityMap.Find(watcher_key);
  if (w == nullptr) return keys;
  if (const auto* list = mWatcherInterestMap.Find(const_cast<Entity*>(w))) {
    for (const Entity* m : *list) keys.push_back(m->id);
  }
  return keys;
}

// ---- Callbacks ---------------------------------------------------------------------------------

void Aoi::RegisterEnterCallBack(AoiType type, host::lua::FunctionRef fn) {
  mEnterCallBackMap[type] = std::move(fn);
}
void Aoi::RegisterLeaveCallBack(AoiType type, host::lua::FunctionRef fn) {
  mLeaveCallBackMap[type] = std::move(fn);
}
void Aoi::RegisterEnterCallBackDelegate(AoiType type, aoiDelegate fn) {
  mEnterCallBackDelegateMap[type] = std::move(fn);
}
void Aoi::RegisterLeaveCallBackDelegate(AoiType type, aoiDelegate fn) {
  mLeaveCallBackDelegateMap[type] = std::move(fn);
}

void Aoi::Report(const LuaCallbacks& lua, const Delegates& delegates, const Entity& marker) {
  const AoiType type = marker.type;
  const int32_t typeId = marker.typeId;
  // Copies: a handler may register another one for its type while it runs.
  if (auto it = lua.find(type); it != lua.end() && it->second.IsSet()) {
    const host::lua::FunctionRef fn = it->second;
    fn.Call(type, typeId);
  }
  if (auto it = delegates.find(type); it != delegates.end() && it->second) {
    const aoiDelegate fn = it->second;
    try {
      fn(type, typeId);
    } catch (const std::exception& e) {
      QLog::LogError("Aoi: the handler of type {0} failed: {1}", static_cast<int>(type), e.what());
    }
  }
}

// ---- The pass ----------------------------------------------------------------------------------

void Aoi::OnUpdate() {
  if (!mEnabled || in_pass_) return;
  in_pass_ = true;
  FlushPair();
  FlushInterestEntity();
  DistributeEntity();
  GenPairList(mStaticWatcher, mMoveMarker);
  GenPairList(mMoveWatcher, mStaticMarker);
  GenPairList(mMoveWatcher, mMoveMarker);
  in_pass_ = false;
  // What the handlers asked for during the pass, in order; a call may queue nothing more now.
  std::vector<std::function<void()>> pending;
  pending.swap(pending_);
  for (auto& call : pending) call();
}

void Aoi::FlushPair() {
  for (int i = static_cast<int>(mHotEntityPair.size()) - 1; i >= 0; --i) {
    const EntityPair p = mHotEntityPair[static_cast<size_t>(i)];
    Entity& w = *p.watcher;
    Entity& m = *p.marker;
    bool drop =
        w.version != p.watcherVersion || m.version != p.markerVersion || (m.mode & Interest) != 0;
    if (!drop) {
      ++distance_tests_;
      const float d2 = Dist(w, m);
      if (d2 > GetHotRadis2(m.type)) {
        drop = true;
      } else if (d2 < GetEnterRadis2(m.type)) {
        AddToInterestList(w, m);
        drop = true;
      }
    }
    if (drop) {
      m.mode &= ~Hot;
      mHotEntityPair.erase(mHotEntityPair.begin() + i);
    }
  }
}

void Aoi::FlushInterestEntity() {
  for (auto& [watcher, list] : mWatcherInterestMap) {
    if ((watcher->mode & Move) == 0) continue;
    mTmpDelList2.clear();
    distance_tests_ += list.size();
    for (Entity* m : list) {
      if (Dist(*watcher, *m) > GetLeaveRadis2(m->type)) {
        DelFromInterestList(*watcher, *m);
        mTmpDelList2.push_back(m);
      }
    }
    for (Entity* m : mTmpDelList2) list.erase(std::find(list.begin(), list.end(), m));
  }
}

void Aoi::DistributeEntity() {
  mStaticWatcher.clear();
  mMoveWatcher.clear();
  mStaticMarker.clear();
  mMoveMarker.clear();
  for (auto& [key, e] : mEntityMap) {
    if (e.isWatcher) {
      if (e.mode & Move) {
        mMoveWatcher.push_back(&e);
        e.mode &= ~Move;
      } else {
        mStaticWatcher.push_back(&e);
      }
    } else if (e.mode & (Hot | Interest)) {
      continue;
    } else if (e.mode & Move) {
      mMoveMarker.push_back(&e);
      e.mode &= ~Move;
    } else {
      mStaticMarker.push_back(&e);
    }
  }
}

void Aoi::GenPairList(const std::vector<Entity*>& watchers, const std::vector<Entity*>& markers) {
  for (Entity* w : watchers) {
    for (Entity* m : markers) GenPair(*w, *m);
  }
}

void Aoi::GenPair(Entity& watcher, Entity& marker) {
  ++distance_tests_;
  const float d2 = Dist(watcher, marker);
  if (d2 < GetEnterRadis2(marker.type)) {
    AddToInterestList(watcher, marker);
  } else if (d2 < GetHotRadis2(marker.type)) {
    AddToHotList(watcher, marker);
  }
}

void Aoi::AddToInterestList(Entity& watcher, Entity& marker) {
  if (marker.mode & Interest) return;
  marker.mode |= Interest;
  mWatcherInterestMap.Insert(&watcher, {}).push_back(&marker);
  Report(mEnterCallBackMap, mEnterCallBackDelegateMap, marker);
}

void Aoi::AddToHotList(Entity& watcher, Entity& marker) {
  marker.mode |= Hot;
  mHotEntityPair.push_back({&watcher, &marker, watcher.version, marker.version});
}

void Aoi::DelFromInterestList(Entity& watcher, Entity& marker) {
  marker.mode &= ~Interest;
  Report(mLeaveCallBackMap, mLeaveCallBackDelegateMap, marker);
}

}  // namespace orv
