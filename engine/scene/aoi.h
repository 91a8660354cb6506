#pragma once
// The area-of-interest tracker of the scene: entities on a 2D plane, each a watcher (as a rule
// the player's character) or a marker (NPCs, doors, placed effects...). A marker that comes
// within a watcher's enter radius is reported as entering, and as leaving once it lies beyond
// the leave radius after the watcher moved. Reports go to the Lua function of the marker's type
// (while its reference is alive), then to the engine-side handler of that type.
//
// Work per pass follows movement: only entities flagged as moved since they were last paired are
// paired, pairs between the enter and the hot radius are re-measured every pass, and leave
// checks walk the interest lists of moved watchers only. Distances are compared squared.
//
// Entities are owned by the entity map, which enumerates in insertion order like the watcher map
// (the order of the reports depends on it). Calls that add, move, delete or retype entities, or
// clear them, made by a report handler during OnUpdate are queued and run after the pass, in
// order. Main thread only; one instance (the holder's).

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "engine/foundation/insertion_ordered_map.h"
#include "engine/foundation/singleton.h"
#include "host/lua/ref.h"
#include "host/math/vector2.h"

namespace orv {

enum class AoiType : int32_t {
  MainRole = 1,
  NPC = 2,
  Door = 3,
  SceneEffect = 4,
  SceneKiton = 5,
  JumpPoint = 6,
  SpecailSceneObj = 7,
  AoiCount = 8,
  SceneAnimArticle = 9,
};

class Aoi : public Singleton<Aoi> {
 public:
  // The engine-side report handler of a type: (type, type id).
  using aoiDelegate = std::function<void(AoiType, int32_t)>;

  // Mode bits of an entity.
  static constexpr int32_t Move = 1;      // moved far enough since it was last paired
  static constexpr int32_t Hot = 2;       // the marker is in a hot pair
  static constexpr int32_t Interest = 4;  // the marker is in a watcher's interest list

  // Radius tables cover type numbers 0 to 9; other types use the defaults.
  static constexpr int kRadisTableSize = 10;

  struct Entity {
    int32_t id = 0;
    AoiType type = AoiType::MainRole;
    int32_t typeId = 0;
    int32_t version = 0;
    int32_t mode = 0;
    bool isWatcher = false;
    host::Vector2 curPos;
    host::Vector2 lastPos;
  };
  struct EntityPair {
    Entity* watcher = nullptr;
    Entity* marker = nullptr;
    int32_t watcherVersion = 0;
    int32_t markerVersion = 0;
  };

  Aoi();
  Aoi(const Aoi&) = delete;
  Aoi& operator=(const Aoi&) = delete;

  void SetEnable(bool on) { mEnabled = on; }
  bool IsEnabled() const { return mEnabled; }
  // One pass; nothing while disabled.
  void OnUpdate();

  // Refused when a radius is negative or not a number, or the type lies beyond the tables.
  void SetRadis(AoiType type, float enter, float leave);
  void InitRadis(float enter, float leave);
  float GetEnterRadis2(AoiType type) const {
    const int slot = Slot(type);
    return slot >= 0 ? mAoiEnterRadis2List[slot] : mDefaultEnterRadis * mDefaultEnterRadis;
  }
  float GetLeaveRadis2(AoiType type) const {
    const int slot = Slot(type);
    return slot >= 0 ? mAoiLeaveRadis2List[slot] : mDefaultLeaveRadis * mDefaultLeaveRadis;
  }
  float GetHotRadis2(AoiType type) const {
    const int slot = Slot(type);
    return slot >= 0 ? mHotRadis2List[slot] : mDefaultEnterRadis * mDefaultEnterRadis * mHotFactor;
  }
  float MoveRadis2() const { return mMoveRadis2; }
  float MinEnterRadis() const { return mMinEnterRadis; }

  void ClearAll();
  // The entity's key; an existing key is returned unchanged.
  int32_t AddEntity(bool isWatcher, AoiType type, int32_t typeId, host::Vector2 position);
  // Without leave reports; an unknown key is ignored.
  void DelEntity(AoiType type, int32_t typeId);
  void EntityUpdate(int32_t key, host::Vector2 position);
  void ChangeType(int32_t key, bool isWatcher);

  void RegisterEnterCallBack(AoiType type, host::lua::FunctionRef fn);
  void RegisterLeaveCallBack(AoiType type, host::lua::FunctionRef fn);
  void RegisterEnterCallBackDelegate(AoiType type, aoiDelegate fn);
  void RegisterLeaveCallBackDelegate(AoiType type, aoiDelegate fn);

  static int32_t CreateId(AoiType type, int32_t typeId);
  static float Dist(host::Vector2 a, host::Vector2 b) { return (a - b).sqrMagnitude(); }
  static float Dist(const Entity& a, const Entity& b) { return Dist(a.curPos, b.curPos); }
  bool IsNear(host::Vector2 a, host::Vector2 b) const { return Dist(a, b) <= mMoveRadis2; }
  bool IsNear(const Entity& a, const Entity& b) const { return Dist(a, b) <= mMoveRadis2; }

  // Read access for tests and diagnostics.
  const Entity* Find(int32_t key) const { return mEntityMap.Find(key); }
  size_t EntityCount() const { return mEntityMap.size(); }
  size_t HotPairCount() const { return mHotEntityPair.size(); }
  // Distances measured by the passes so far.
  uint64_t DistanceTests() const { return distance_tests_; }
  // The markers in `watcher`'s interest list (empty when it has none).
  std::vector<int32_t> InterestOf(int32_t watcher_key) const;

 private:
  using LuaCallbacks = std::map<AoiType, host::lua::FunctionRef>;
  using Delegates = std::map<AoiType, aoiDelegate>;

  // A queued call of a report handler, or the call itself outside a pass.
  template <typename F>
  void Defer(F&& call) {
    if (in_pass_) {
      pending_.emplace_back(std::forward<F>(call));
    } else {
      call();
    }
  }
  void AddEntityNow(bool isWatcher, AoiType type, int32_t typeId, host::Vector2 position);
  void DelEntityNow(int32_t key);
  void EntityUpdateNow(int32_t key, host::Vector2 position);
  void ChangeTypeNow(int32_t key, bool isWatcher);
  void ClearAllNow();

  // Every watcher is paired again at the next pass.
  void FlagWatchersMoved();
  void FlushPair();
  void FlushInterestEntity();
  void DistributeEntity();
  void GenPairList(const std::vector<Entity*>& watchers, const std::vector<Entity*>& markers);
  void GenPair(Entity& watcher, Entity& marker);
  void AddToInterestList(Entity& watcher, Entity& marker);
  void AddToHotList(Entity& watcher, Entity& marker);
  void DelFromInterestList(Entity& watcher, Entity& marker);
  void Report(const LuaCallbacks& lua, const Delegates& delegates, const Entity& marker);
  static int Slot(AoiType type) {
    const int t = static_cast<int>(type);
    return t >= 0 && t < kRadisTableSize ? t : -1;
  }

  bool mEnabled = false;
  float mDefaultEnterRadis = 39;
  float mDefaultLeaveRadis = 45;
  float mMinEnterRadis = 39;
  std::vector<float> mAoiEnterRadis2List;
  std::vector<float> mAoiLeaveRadis2List;
  std::vector<float> mHotRadis2List;
  float mMoveRadis2 = 0;
  float mHotFactor = 2.5f;
  float mMoveFactor = 0.25f;
  InsertionOrderedMap<int32_t, Entity> mEntityMap;
  InsertionOrderedMap<Entity*, std::vector<Entity*>> mWatcherInterestMap;
  std::vector<EntityPair> mHotEntityPair;
  std::vector<Entity*> mStaticWatcher;
  std::vector<Entity*> mMoveWatcher;
  std::vector<Entity*> mStaticMarker;
  std::vector<Entity*> mMoveMarker;
  std::vector<Entity*> mTmpDelList2;
  LuaCallbacks mEnterCallBackMap;
  LuaCallbacks mLeaveCallBackMap;
  Delegates mEnterCallBackDelegateMap;
  Delegates mLeaveCallBackDelegateMap;

  uint64_t distance_tests_ = 0;
  bool in_pass_ = false;
  std::vector<std::function<void()>> pending_;
};

}  // namespace orv
