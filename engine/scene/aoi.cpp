/*
 * Tracks which markers are near which watchers and calls the handlers of a marker's type when it
 * enters or leaves a watcher's range. Position updates only record movement; OnUpdate does the
 * pairing, first rechecking hot pairs and interest lists, then testing pairs in which at least one
 * side has moved. A marker within the enter radius joins one watcher's interest list, and one
 * slightly farther off waits as a hot pair. Index, grid, lists and pairs all hold plain pointers
 * into the entity pool, so removal has to clear each of them. Changes go through Defer, which
 * keeps these containers steady while handlers run.
 */
#include "engine/scene/aoi.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "engine/log/q_log.h"
#include "host/lua/stack.h"

namespace orv {
namespace {

// The cell of an entity at a non-finite position: none.
constexpr int64_t kNowhere = INT64_MIN;
// Leaves room in 32 bits for the neighbours at -1 and +1, and keeps a packed cell from ever
// equalling kNowhere, which would need an x of -2^31.
constexpr double kCellLimit = 1 << 30;

// floor(v * inv) within +-2^30; plain arithmetic, as std::floor may be a library call.
int64_t CellCoordinate(float v, double inv) {
  const double t = std::clamp(static_cast<double>(v) * inv, -kCellLimit, kCellLimit);
  const int64_t i = static_cast<int64_t>(t);
  // The cast rounds toward zero, so negative fractions need one less: -1.5 becomes -1, which is
  // greater than -1.5, and the result is -2.
  return i - (static_cast<double>(i) > t ? 1 : 0);
}

// x fills the high half and y the low one. y passes through uint32_t so that a negative value does
// not spread its sign over x: (1, -1) packs to 0x00000001FFFFFFFF.
int64_t PackCell(int64_t cx, int64_t cy) {
  return static_cast<int64_t>((static_cast<uint64_t>(cx) << 32) |
                              static_cast<uint32_t>(static_cast<int32_t>(cy)));
}

}  // namespace

// ---- The entity index ---------------------------------------------------------------------------

void Aoi::EntityIndex::Place(int32_t key, Entity* e) {
  // Linear probing in a table whose size is a power of two, so the mask does the wrapping. A key
  // already present gets the new pointer and is not counted twice.
  const size_t mask = slots_.size() - 1;
  size_t i = Home(key);
  while (slots_[i].entity != nullptr && slots_[i].key != key) i = (i + 1) & mask;
  if (slots_[i].entity == nullptr) ++size_;
  slots_[i] = {key, e};
}

void Aoi::EntityIndex::Grow() {
  std::vector<Slot> old = std::move(slots_);
  bits_ = bits_ == 0 ? 4 : bits_ + 1;
  slots_.assign(size_t{1} << bits_, Slot{});
  size_ = 0;
  for (const Slot& slot : old) {
    if (slot.entity != nullptr) Place(slot.key, slot.entity);
  }
}

void Aoi::EntityIndex::Insert(int32_t key, Entity* e) {
  // Keeps the table at most half full, which guarantees the empty slot that ends every probe. The
  // first insertion makes 16 slots; with 8 taken, the next one doubles them.
  if ((size_ + 1) * 2 > slots_.size()) Grow();
  Place(key, e);
}

// An entry cannot just be emptied: a probe stops at the first empty slot and would miss keys
// pushed past it. Later entries of the run are moved back instead.
void Aoi::EntityIndex::Erase(int32_t key) {
  if (size_ == 0) return;
  const size_t mask = slots_.size() - 1;
  size_t i = Home(key);
  while (slots_[i].entity != nullptr && slots_[i].key != key) i = (i + 1) & mask;
  if (slots_[i].entity == nullptr) return;
  slots_[i].entity = nullptr;
  --size_;
  // Backward shift: pull later entries of the run into the gap unless their home lies in it.
  for (size_t j = (i + 1) & mask; slots_[j].entity != nullptr; j = (j + 1) & mask) {
    const size_t k = Home(slots_[j].key);
    // With the gap at 3, an entry at 5 whose home is 4 stays, while one with home 3 moves into the
    // gap. The second form covers a run that wraps: gap 14, entry at 1, home 15 stays.
    const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (stays) continue;
    slots_[i] = slots_[j];
    slots_[j].entity = nullptr;
    i = j;
  }
}

void Aoi::EntityIndex::Clear() {
  for (Slot& slot : slots_) slot.entity = nullptr;
  size_ = 0;
}

// ---- The grid -----------------------------------------------------------------------------------

int64_t Aoi::CellOf(host::Vector2 p) const {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return kNowhere;
  // In double, so that two points closer than a cell side never land two cells apart.
  return PackCell(CellCoordinate(p.x, inv_cell_side_), CellCoordinate(p.y, inv_cell_side_));
}

// The entity remembers its place in the cell's list so that RemoveFromGrid need not search. A slot
// of -1 means it is in no list, as with a non-finite position.
void Aoi::PlaceInGrid(Entity& e) {
  e.cell = CellOf(e.curPos);
  e.cell_slot = -1;
  if (e.cell == kNowhere) return;
  std::vector<Entity*>& list = grid_[e.cell];
  e.cell_slot = static_cast<int32_t>(list.size());
  list.push_back(&e);
}

// The last entry of the list takes the freed place and learns its new slot. The entity may itself
// be that last entry, so its own slot is set to -1 only at the end.
void Aoi::RemoveFromGrid(Entity& e) {
  if (e.cell_slot < 0) return;
  auto it = grid_.find(e.cell);
  std::vector<Entity*>& list = it->second;
  Entity* last = list.back();
  list[static_cast<size_t>(e.cell_slot)] = last;
  last->cell_slot = e.cell_slot;
  list.pop_back();
  if (list.empty()) grid_.erase(it);
  e.cell_slot = -1;
}

// A cell is wider than the largest hot radius, so whatever a watcher could pair with lies in its
// own cell or the eight around it. A hot radius of 20 gives a side of 20 * 1.0625 + 1 = 22.25.
// Call this after any radius change; an unchanged side costs nothing more.
void Aoi::RebuildGrid() {
  float hot2 = mDefaultEnterRadis * mDefaultEnterRadis * mHotFactor;
  for (float r2 : mHotRadis2List) hot2 = std::max(hot2, r2);
  // A little wider than the largest hot radius, so rounding never hides a pair.
  const float side = std::sqrt(hot2) * 1.0625f + 1.0f;
  if (side == cell_side_) return;
  cell_side_ = side;
  // An infinite side gives a factor of 0, which puts every finite position into one cell.
  inv_cell_side_ = std::isfinite(side) ? 1.0f / side : 0.0f;
  grid_.clear();
  mEntityMap.ForEach([this](Entity& e) { PlaceInGrid(e); });
}

void Aoi::StaticMarkersNear(const Entity& watcher, std::vector<Entity*>& out) {
  out.clear();
  if (watcher.cell == kNowhere) return;
  const int64_t cx = watcher.cell >> 32;
  const int64_t cy = static_cast<int32_t>(static_cast<uint32_t>(watcher.cell));
  for (int64_t dx = -1; dx <= 1; ++dx) {
    for (int64_t dy = -1; dy <= 1; ++dy) {
      auto it = grid_.find(PackCell(cx + dx, cy + dy));
      if (it == grid_.end()) continue;
      for (Entity* e : it->second) {
        if (!e->isWatcher && (e->mode & (Move | Hot | Interest)) == 0) out.push_back(e);
      }
    }
  }
  // Insertion order makes the order of pairing, and so of callbacks, independent of how entities
  // lie in the cells.
  std::sort(out.begin(), out.end(), [](const Entity* a, const Entity* b) { return a->seq < b->seq; });
}

void Aoi::QueueMoved(Entity& e) {
  if (e.queued) return;
  e.queued = true;
  moved_markers_.push_back(&e);
}

// ---- Radii --------------------------------------------------------------------------------------

Aoi::Aoi() { InitRadis(mDefaultEnterRadis, mDefaultLeaveRadis); }

// Type number times 10000000 plus the id: type 2 with id 45 gives 20000045. Ids of one type that
// differ by a multiple of 10000000 share a key.
int32_t Aoi::CreateId(AoiType type, int32_t typeId) {
  // Wraps like 32-bit arithmetic for type numbers far outside the enumeration.
  const uint32_t base = static_cast<uint32_t>(static_cast<int32_t>(type)) * 10000000u;
  return static_cast<int32_t>(static_cast<uint32_t>(typeId % 10000000) + base);
}

// Sets every type to the same radii and so discards what SetRadis stored. Radii are kept squared
// to compare with squared distances, and the hot and move factors apply to the squares.
void Aoi::InitRadis(float enter, float leave) {
  const float enter2 = enter * enter;
  mAoiEnterRadis2List.assign(kRadisTableSize, enter2);
  mAoiLeaveRadis2List.assign(kRadisTableSize, leave * leave);
  mHotRadis2List.assign(kRadisTableSize, enter2 * mHotFactor);
  mMinEnterRadis = enter;
  mMoveRadis2 = enter2 * mMoveFactor;
  RebuildGrid();
  FlagWatchersMoved();
}

// With Move set, the next pass retests these watchers' interest lists and the standing markers
// near them against the new radii.
void Aoi::FlagWatchersMoved() {
  for (Entity* w : watchers_) w->mode |= Move;
}

void Aoi::SetRadis(AoiType type, float enter, float leave) {
  // Written as negated comparisons so that NaN is refused along with negative values.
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
  // The move threshold follows the smallest enter radius set so far. Raising a radius later does
  // not raise it; InitRadis sets it anew.
  if (enter < mMinEnterRadis) {
    mMinEnterRadis = enter;
    mMoveRadis2 = enter2 * mMoveFactor;
  }
  RebuildGrid();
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
  // A key in use keeps its entity unchanged: neither its position nor its role is updated.
  if (mEntityMap.Find(key) != nullptr) return;
  Entity* slot = nullptr;
  if (free_.empty()) {
    // Pointers to entities are held everywhere, so the pool must not move its elements when it
    // grows.
    slot = &pool_.emplace_back();
  } else {
    slot = free_.back();
    free_.pop_back();
  }
  Entity& e = *slot;
  e = Entity{};
  e.id = key;
  e.type = type;
  e.typeId = typeId;
  e.mode = Move;
  e.isWatcher = isWatcher;
  e.curPos = e.lastPos = position;
  // Rising numbers keep watchers_ sorted by seq with a plain push_back here; ChangeTypeNow has to
  // look for the right place instead.
  e.seq = next_seq_++;
  mEntityMap.Insert(key, &e);
  PlaceInGrid(e);
  if (isWatcher) {
    watchers_.push_back(&e);
  } else {
    QueueMoved(e);
  }
}

void Aoi::DelEntity(AoiType type, int32_t typeId) {
  const int32_t key = CreateId(type, typeId);
  Defer([this, key] { DelEntityNow(key); });
}

// Removal reports no leave. The entity joins free_ only after every list has let go of it, since
// the next insertion may hand the same object to another key.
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
  RemoveFromGrid(*e);
  if (e->isWatcher) std::erase(watchers_, e);
  if (e->queued) std::erase(moved_markers_, e);
  mEntityMap.Erase(key);
  free_.push_back(e);
}

void Aoi::EntityUpdate(int32_t key, host::Vector2 position) {
  Defer([this, key, position] { EntityUpdateNow(key, position); });
}

// The position and the grid cell follow every update, but Move is set only once the entity is far
// enough from lastPos. lastPos stays put until then, so small steps add up: with mMoveRadis2 at 4
// and steps of 1, the third step (9 > 4) sets the flag.
void Aoi::EntityUpdateNow(int32_t key, host::Vector2 position) {
  Entity* e = mEntityMap.Find(key);
  if (e == nullptr) return;
  e->curPos = position;
  if (CellOf(position) != e->cell) {
    RemoveFromGrid(*e);
    PlaceInGrid(*e);
  }
  if (Dist(position, e->lastPos) > mMoveRadis2) {
    e->lastPos = position;
    e->mode |= Move;
    if (!e->isWatcher) QueueMoved(*e);
  }
}

void Aoi::ChangeType(int32_t key, bool isWatcher) {
  Defer([this, key, isWatcher] { ChangeTypeNow(key, isWatcher); });
}

void Aoi::ChangeTypeNow(int32_t key, bool isWatcher) {
  Entity* e = mEntityMap.Find(key);
  if (e == nullptr || e->isWatcher == isWatcher) return;
  e->isWatcher = isWatcher;
  // Hot pairs store the versions they were made with, so this makes FlushPair drop those formed
  // under the old role.
  ++e->version;
  if (isWatcher) {
    watchers_.insert(std::lower_bound(watchers_.begin(), watchers_.end(), e,
                                      [](const Entity* a, const Entity* b) { return a->seq < b->seq; }),
                     e);
  } else {
    std::erase(watchers_, e);
    if (e->mode & Move) QueueMoved(*e);
  }
}

void Aoi::ClearAll() {
  Defer([this] { ClearAllNow(); });
}

// Whatever points into the pool is emptied before the pool itself. No leave is reported, and radii
// and handlers stay registered.
void Aoi::ClearAllNow() {
  mHotEntityPair.clear();
  mWatcherInterestMap.Clear();
  mStaticWatcher.clear();
  mMoveWatcher.clear();
  mMoveMarker.clear();
  mTmpDelList2.clear();
  near_static_.clear();
  mEntityMap.Clear();
  grid_.clear();
  watchers_.clear();
  moved_markers_.clear();
  free_.clear();
  pool_.clear();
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

// Calls the Lua handler first, then the delegate. Both learn which marker it was, but not which
// watcher.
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
    // An exception escaping from here would end the pass with in_pass_ still set, and later
    // updates would return at once.
    try {
      fn(type, typeId);
    } catch (const std::exception& e) {
      QLog::LogError("Aoi: the handler of type {0} failed: {1}", static_cast<int>(type), e.what());
    }
  }
}

// ---- The pass ----------------------------------------------------------------------------------

void Aoi::OnUpdate() {
  // in_pass_ also stops a handler from starting a second pass inside the running one.
  if (!mEnabled || in_pass_) return;
  in_pass_ = true;
  FlushPair();
  FlushInterestEntity();
  // Must follow FlushInterestEntity, which needs the watchers' Move flags that are cleared here.
  // Markers released by the two flushes can then be paired again in this same pass.
  DistributeEntity();
  GenPairList(mStaticWatcher, mMoveMarker);
  // Moved watchers with the standing markers: only those near enough to pair can do anything.
  for (size_t i = 0; i < mMoveWatcher.size(); ++i) {
    for (Entity* m : near_static_[i]) GenPair(*mMoveWatcher[i], *m);
  }
  GenPairList(mMoveWatcher, mMoveMarker);
  in_pass_ = false;
  // What the handlers asked for during the pass, in order; a call may queue nothing more now.
  std::vector<std::function<void()>> pending;
  pending.swap(pending_);
  for (auto& call : pending) call();
}

// Runs backwards so that erasing a pair leaves the indices still to come unchanged. With squared
// radii of 100 to enter and 225 for hot, a distance of 150 keeps the pair waiting, 90 turns it
// into an interest and 230 drops it. A marker another watcher has taken meanwhile is dropped as
// well.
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

// Tests against the leave radius, not the enter radius, so a marker near the border does not
// flicker: with enter 10 and leave 12, one that has entered stays listed at 11.
void Aoi::FlushInterestEntity() {
  for (auto& [watcher, list] : mWatcherInterestMap) {
    if ((watcher->mode & Move) == 0) continue;
    // Leavers are collected first, because erasing them at once would upset the loop over the
    // list.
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
  mMoveMarker.clear();
  for (Entity* w : watchers_) {
    if (w->mode & Move) {
      mMoveWatcher.push_back(w);
      w->mode &= ~Move;
    } else {
      mStaticWatcher.push_back(w);
    }
  }
  // The moved markers in insertion order; those held by a hot pair or an interest list keep Move
  // and wait.
  std::sort(moved_markers_.begin(), moved_markers_.end(),
            [](const Entity* a, const Entity* b) { return a->seq < b->seq; });
  // Compacts in place: kept never passes the element being read, so nothing is overwritten before
  // it has been looked at.
  size_t kept = 0;
  for (Entity* m : moved_markers_) {
    if (m->isWatcher || (m->mode & Move) == 0) {
      m->queued = false;
    } else if (m->mode & (Hot | Interest)) {
      moved_markers_[kept++] = m;
    } else {
      mMoveMarker.push_back(m);
      m->queued = false;
    }
  }
  moved_markers_.resize(kept);
  // The standing markers are taken before the moved ones lose Move, which tells them apart.
  if (near_static_.size() < mMoveWatcher.size()) near_static_.resize(mMoveWatcher.size());
  // Entry i belongs to moved watcher i, which is how OnUpdate reads it. The outer list only grows,
  // so entries beyond the present watchers are left over and not used.
  for (size_t i = 0; i < mMoveWatcher.size(); ++i) {
    StaticMarkersNear(*mMoveWatcher[i], near_static_[i]);
  }
  for (Entity* m : mMoveMarker) m->mode &= ~Move;
}

// When several watchers have a marker within the enter radius, the first in the list gets it, as
// AddToInterestList ignores a marker already taken.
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

// The Interest flag keeps a marker in one list at a time and its enter reported once until it
// leaves. It is set before the handlers run.
void Aoi::AddToInterestList(Entity& watcher, Entity& marker) {
  if (marker.mode & Interest) return;
  marker.mode |= Interest;
  mWatcherInterestMap.Insert(&watcher, {}).push_back(&marker);
  Report(mEnterCallBackMap, mEnterCallBackDelegateMap, marker);
}

// A marker that another watcher took earlier in the pass can still arrive here; FlushPair sees its
// Interest flag next time and drops the pair. The stored versions tie the pair to the present
// roles.
void Aoi::AddToHotList(Entity& watcher, Entity& marker) {
  marker.mode |= Hot;
  mHotEntityPair.push_back({&watcher, &marker, watcher.version, marker.version});
}

// Clears the flag and reports only; the caller, still looping over the list, takes the marker out
// afterwards.
void Aoi::DelFromInterestList(Entity& watcher, Entity& marker) {
  marker.mode &= ~Interest;
  Report(mLeaveCallBackMap, mLeaveCallBackDelegateMap, marker);
}

}  // namespace orv
