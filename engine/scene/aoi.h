#pragma once
// The area-of-interest tracker of the scene: entities on a 2D plane, each a watcher (as a rule
// the player's character) or a marker (NPCs, doors, placed effects...). A marker that comes
// within a watcher's enter radius is reported as entering, and as leaving once it lies beyond
// the leave radius after the watcher moved. Reports go to the Lua function of the marker's type
// (while its reference is alive), then to the engine-side handler of that type.
//
// Work per pass follows movement: only entities flagged as moved since they were last paired are
// paired, pairs between the enter and the hot radius are re-measured every pass, and leave
// checks walk the interest lists of moved watchers only. Distances are compared squared. A pass
// touches no entity that neither moved nor lies near a moved watcher: moved markers are queued as
// they move, watchers are kept apart, and a moved watcher meets the standing markers through a
// grid of cells as wide as the largest hot radius (a marker farther away could not pair).
//
// Entities are owned by the tracker (stable addresses until deleted) and enumerate in insertion
// order, a removed key that comes back going to the end; the watcher map enumerates the same way
// (the order of the reports depends on it). Calls that add, move, delete or retype entities, or
// clear them, made by a report handler during OnUpdate are queued and run after the pass, in
// order. Main thread only; one instance (the holder's).

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <unordered_map>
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
    // The tracker's bookkeeping: the insertion order, the grid cell and the place in its list,
    // and whether the entity waits in the moved-marker queue.
    uint64_t seq = 0;
    int64_t cell = 0;
    int32_t cell_slot = -1;
    bool queued = false;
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
  // Key to entity: open addressing, linear probing, backward-shift deletion.
  class EntityIndex {
   public:
    Entity* Find(int32_t key) const {
      if (size_ == 0) return nullptr;
      const size_t mask = slots_.size() - 1;
      for (size_t i = Home(key);; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.entity == nullptr) return nullptr;
        if (slot.key == key) return slot.entity;
      }
    }
    void Insert(int32_t key, Entity* e);
    void Erase(int32_t key);
    void Clear();
    size_t size() const { return size_; }
    template <typename F>
    void ForEach(F&& f) const {
      for (const Slot& slot : slots_) {
        if (slot.entity != nullptr) f(*slot.entity);
      }
    }

   private:
    struct Slot {
      int32_t key = 0;
      Entity* entity = nullptr;  // null: empty
    };
    size_t Home(int32_t key) const {
      return (static_cast<uint32_t>(key) * 2654435761u) >> (32 - bits_);
    }
    void Grow();
    void Place(int32_t key, Entity* e);
    std::vector<Slot> slots_;
    size_t size_ = 0;
    int bits_ = 0;
  };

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
  // The standing markers (no Move, Hot or Interest) of the cells around `watcher`, in insertion
  // order: the part of mStaticMarker that can pair with it.
  void StaticMarkersNear(const Entity& watcher, std::vector<Entity*>& out);
  void QueueMoved(Entity& e);
  int64_t CellOf(host::Vector2 p) const;
  void PlaceInGrid(Entity& e);
  void RemoveFromGrid(Entity& e);
  void RebuildGrid();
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
  EntityIndex mEntityMap;
  std::deque<Entity> pool_;  // the entities, with free_ the slots of deleted ones
  std::vector<Entity*> free_;
  uint64_t next_seq_ = 0;
  std::vector<Entity*> watchers_;       // in insertion order
  std::vector<Entity*> moved_markers_;  // markers with Move, waiting to be distributed
  // Grid cells of side cell_side_ by packed cell coordinates; entities at a non-finite position
  // are in no cell (they never pair).
  std::unordered_map<int64_t, std::vector<Entity*>> grid_;
  float cell_side_ = 1;
  float inv_cell_side_ = 1;
  std::vector<std::vector<Entity*>> near_static_;  // per moved watcher, for one pass
  InsertionOrderedMap<Entity*, std::vector<Entity*>> mWatcherInterestMap;
  std::vector<EntityPair> mHotEntityPair;
  std::vector<Entity*> mStaticWatcher;
  std::vector<Entity*> mMoveWatcher;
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
