#include "engine/scene/aoi.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orv {
namespace {

using host::Vector2;

// A tracker whose engine-side handlers write every report as "enter 2:7" / "leave 2:7".
class AoiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    aoi_.SetEnable(true);
    for (int t = 1; t <= 9; ++t) {
      const AoiType type = static_cast<AoiType>(t);
      aoi_.RegisterEnterCallBackDelegate(type, [this](AoiType ty, int32_t id) {
        reports_.push_back("enter " + std::to_string(static_cast<int>(ty)) + ":" +
                           std::to_string(id));
      });
      aoi_.RegisterLeaveCallBackDelegate(type, [this](AoiType ty, int32_t id) {
        reports_.push_back("leave " + std::to_string(static_cast<int>(ty)) + ":" +
                           std::to_string(id));
      });
    }
  }
  int32_t Watcher(int id, float x) {
    return aoi_.AddEntity(true, AoiType::MainRole, id, Vector2(x, 0));
  }
  int32_t Npc(int id, float x) { return aoi_.AddEntity(false, AoiType::NPC, id, Vector2(x, 0)); }
  // One pass; the reports it made.
  std::vector<std::string> Pass() {
    reports_.clear();
    aoi_.OnUpdate();
    return reports_;
  }
  using R = std::vector<std::string>;

  Aoi aoi_;
  std::vector<std::string> reports_;
};

TEST_F(AoiTest, KeysAndRadii) {
  EXPECT_EQ(Aoi::CreateId(AoiType::NPC, 12345678), 22345678);
  EXPECT_EQ(Aoi::CreateId(AoiType::NPC, -5), 19999995);
  EXPECT_EQ(aoi_.GetEnterRadis2(AoiType::Door), 1521);
  EXPECT_EQ(aoi_.GetLeaveRadis2(AoiType::Door), 2025);
  EXPECT_EQ(aoi_.GetHotRadis2(AoiType::Door), 3802.5f);
  EXPECT_EQ(aoi_.MoveRadis2(), 380.25f);

  // Smaller enter radii lower the move threshold; larger ones leave it.
  aoi_.SetRadis(AoiType::NPC, 20, 25);
  EXPECT_EQ(aoi_.GetHotRadis2(AoiType::NPC), 1000);
  EXPECT_EQ(aoi_.MoveRadis2(), 100);
  aoi_.SetRadis(AoiType::NPC, 50, 60);
  EXPECT_EQ(aoi_.MoveRadis2(), 100);
  EXPECT_EQ(aoi_.GetEnterRadis2(AoiType::NPC), 2500);
  aoi_.SetRadis(AoiType::NPC, -1, 60);
  aoi_.SetRadis(AoiType::NPC, 10, std::nanf(""));
  EXPECT_EQ(aoi_.GetEnterRadis2(AoiType::NPC), 2500);

  // The last type has its own entry (the tables once stopped short of it); types beyond the
  // tables read the defaults and cannot be set.
  aoi_.SetRadis(AoiType::SceneAnimArticle, 30, 31);
  EXPECT_EQ(aoi_.GetEnterRadis2(AoiType::SceneAnimArticle), 900);
  EXPECT_EQ(aoi_.GetLeaveRadis2(AoiType::AoiCount), 2025);
  aoi_.SetRadis(static_cast<AoiType>(10), 5, 5);
  EXPECT_EQ(aoi_.GetEnterRadis2(static_cast<AoiType>(10)), 1521);
  EXPECT_EQ(aoi_.GetHotRadis2(static_cast<AoiType>(-3)), 3802.5f);
  EXPECT_EQ(aoi_.MoveRadis2(), 100);
}

TEST_F(AoiTest, EntitiesAndTheirKeys) {
  const int32_t w = Watcher(1, 0);
  EXPECT_EQ(w, Aoi::CreateId(AoiType::MainRole, 1));
  EXPECT_EQ(aoi_.AddEntity(false, AoiType::MainRole, 1, Vector2(99, 0)), w);  // unchanged
  EXPECT_EQ(aoi_.Find(w)->curPos, Vector2(0, 0));
  EXPECT_TRUE(aoi_.Find(w)->isWatcher);
  EXPECT_EQ(aoi_.Find(w)->mode, Aoi::Move);
  aoi_.EntityUpdate(w + 1, Vector2(5, 5));  // unknown keys are ignored
  aoi_.ChangeType(w, true);
  EXPECT_EQ(aoi_.Find(w)->version, 0);
  aoi_.ChangeType(w, false);
  EXPECT_EQ(aoi_.Find(w)->version, 1);
  aoi_.DelEntity(AoiType::MainRole, 1);
  aoi_.DelEntity(AoiType::MainRole, 1);
  EXPECT_EQ(aoi_.EntityCount(), 0u);
}

TEST_F(AoiTest, AMarkerNearAStandingWatcherEntersAtTheNextPass) {
  Watcher(1, 0);
  EXPECT_EQ(Pass(), R{});
  Npc(7, 38);
  EXPECT_EQ(Pass(), R{"enter 2:7"});
  EXPECT_EQ(Pass(), R{});
}

TEST_F(AoiTest, HotPairsAreMeasuredEveryPass) {
  const int32_t w = Watcher(1, 0);
  Npc(7, 42);
  EXPECT_EQ(Pass(), R{});
  EXPECT_EQ(aoi_.HotPairCount(), 1u);
  aoi_.EntityUpdate(w, Vector2(5, 0));  // below the move threshold
  EXPECT_EQ(aoi_.Find(w)->mode & Aoi::Move, 0);
  EXPECT_EQ(Pass(), R{"enter 2:7"});
  EXPECT_EQ(aoi_.HotPairCount(), 0u);
  EXPECT_EQ(aoi_.InterestOf(w), std::vector<int32_t>{Aoi::CreateId(AoiType::NPC, 7)});
}

TEST_F(AoiTest, LeavingNeedsTheLeaveRadiusAndAWatcherThatMoved) {
  const int32_t w = Watcher(1, 0);
  const int32_t m = Npc(7, 30);
  EXPECT_EQ(Pass(), R{"enter 2:7"});
  aoi_.EntityUpdate(m, Vector2(42, 0));
  EXPECT_EQ(Pass(), R{});
  // 46 away, but only the marker moved.
  aoi_.EntityUpdate(m, Vector2(65.5f, 0));
  EXPECT_EQ(Pass(), R{});
  // The watcher's move must pass the threshold (19.5) since its last flagged move.
  aoi_.EntityUpdate(w, Vector2(19, 0));
  EXPECT_EQ(Pass(), R{});
  aoi_.EntityUpdate(w, Vector2(19.6f, 0));
  EXPECT_EQ(Pass(), R{"leave 2:7"});
  EXPECT_TRUE(aoi_.InterestOf(w).empty());
}

TEST_F(AoiTest, AMarkerBelongsToOneWatcherAtATime) {
  const int32_t w1 = Watcher(1, 0);
  const int32_t w2 = Watcher(2, 200);
  const int32_t m = Npc(7, 10);
  EXPECT_EQ(Pass(), R{"enter 2:7"});
  // The second watcher comes near while the marker is in the first one's list: nothing.
  aoi_.EntityUpdate(w2, Vector2(25, 0));
  EXPECT_EQ(Pass(), R{});
  // It leaves the first; with neither it nor the second watcher flagged, no pairing follows.
  aoi_.EntityUpdate(w1, Vector2(-100, 0));
  EXPECT_EQ(Pass(), R{"leave 2:7"});
  EXPECT_EQ(Pass(), R{});
  aoi_.EntityUpdate(w2, Vector2(4, 0));
  EXPECT_EQ(Pass(), R{"enter 2:7"});
  EXPECT_EQ(aoi_.InterestOf(w2), std::vector<int32_t>{m});
  EXPECT_TRUE(aoi_.InterestOf(w1).empty());
}

TEST_F(AoiTest, ChangingRoleVoidsHotPairs) {
  const int32_t w = Watcher(1, 0);
  const int32_t m = Npc(7, 42);
  Pass();
  ASSERT_EQ(aoi_.HotPairCount(), 1u);
  aoi_.ChangeType(w, false);
  aoi_.ChangeType(w, true);
  aoi_.EntityUpdate(w, Vector2(5, 0));  // would have entered through the pair
  EXPECT_EQ(Pass(), R{});
  EXPECT_EQ(aoi_.HotPairCount(), 0u);
  EXPECT_EQ(aoi_.Find(m)->mode & Aoi::Hot, 0);
  // Paired afresh once something moves.
  aoi_.EntityUpdate(m, Vector2(20, 0));
  EXPECT_EQ(Pass(), R{"enter 2:7"});
}

TEST_F(AoiTest, DeletingAMarkerReportsNoLeave) {
  Watcher(1, 0);
  Npc(7, 10);
  Pass();
  aoi_.DelEntity(AoiType::NPC, 7);
  EXPECT_EQ(Pass(), R{});
  // Back again: a new entity, it enters again.
  Npc(7, 10);
  EXPECT_EQ(Pass(), R{"enter 2:7"});
}

TEST_F(AoiTest, DisabledPassesChangeNothing) {
  const int32_t w = Watcher(1, 0);
  Npc(7, 10);
  aoi_.SetEnable(false);
  aoi_.EntityUpdate(w, Vector2(3, 0));
  EXPECT_EQ(Pass(), R{});
  EXPECT_EQ(aoi_.Find(w)->mode, Aoi::Move);
  aoi_.SetEnable(true);
  EXPECT_EQ(Pass(), R{"enter 2:7"});
}

TEST_F(AoiTest, ReportsFollowInsertionOrderAfterRemovals) {
  Npc(1, 1);
  Npc(2, 2);
  Npc(3, 3);
  aoi_.DelEntity(AoiType::NPC, 2);
  aoi_.AddEntity(false, AoiType::Door, 4, Vector2(4, 0));
  Npc(2, 2);
  Watcher(1, 0);
  EXPECT_EQ(Pass(), (R{"enter 2:1", "enter 2:3", "enter 3:4", "enter 2:2"}));
}

// A deleted watcher used to leave its markers flagged as taken, so no watcher saw them again.
TEST_F(AoiTest, DeletingAWatcherFreesItsMarkers) {
  Watcher(1, 0);
  const int32_t near = Npc(7, 10);
  const int32_t hot = Npc(8, 42);
  Pass();
  ASSERT_EQ(aoi_.HotPairCount(), 1u);
  aoi_.DelEntity(AoiType::MainRole, 1);
  EXPECT_EQ(aoi_.HotPairCount(), 0u);
  EXPECT_EQ(aoi_.Find(near)->mode & (Aoi::Interest | Aoi::Hot), 0);
  EXPECT_EQ(aoi_.Find(hot)->mode & (Aoi::Interest | Aoi::Hot), 0);
  EXPECT_EQ(Pass(), R{});
  Watcher(2, 20);
  EXPECT_EQ(Pass(), (R{"enter 2:7", "enter 2:8"}));
}

// An entity that changed roles can be a watcher with a list and a marker in another list; its
// deletion must leave no reference behind (the next pass would read freed memory).
TEST_F(AoiTest, DeletingAnEntityThatChangedRolesLeavesNoReference) {
  const int32_t a = Watcher(1, 0);
  Npc(7, 10);
  const int32_t b = Watcher(2, 100);
  Pass();
  aoi_.ChangeType(a, false);  // a keeps its list
  aoi_.EntityUpdate(b, Vector2(20, 0));
  Pass();
  ASSERT_EQ(aoi_.InterestOf(b), std::vector<int32_t>{a});
  aoi_.DelEntity(AoiType::MainRole, 1);
  EXPECT_TRUE(aoi_.InterestOf(b).empty());
  aoi_.EntityUpdate(b, Vector2(60, 0));
  Pass();
  EXPECT_EQ(aoi_.EntityCount(), 2u);
}

// Handlers that change the tracker during a pass used to change the maps being walked.
TEST_F(AoiTest, ChangesFromHandlersWaitForTheEndOfThePass) {
  const int32_t w = Watcher(1, 0);
  Npc(7, 10);
  Npc(8, 12);
  aoi_.RegisterEnterCallBackDelegate(AoiType::NPC, [this, w](AoiType, int32_t id) {
    reports_.push_back("enter " + std::to_string(id));
    aoi_.DelEntity(AoiType::NPC, id);
    aoi_.AddEntity(false, AoiType::Door, id, Vector2(5, 0));
    aoi_.EntityUpdate(w, Vector2(1, 0));
    aoi_.ChangeType(w, true);
    aoi_.OnUpdate();  // a nested pass does nothing
  });
  EXPECT_EQ(Pass(), (R{"enter 7", "enter 8"}));
  EXPECT_EQ(aoi_.Find(Aoi::CreateId(AoiType::NPC, 7)), nullptr);
  EXPECT_NE(aoi_.Find(Aoi::CreateId(AoiType::Door, 8)), nullptr);
  EXPECT_EQ(aoi_.Find(w)->curPos, Vector2(1, 0));
  EXPECT_EQ(Pass(), (R{"enter 3:7", "enter 3:8"}));

  aoi_.RegisterEnterCallBackDelegate(AoiType::Door, [this](AoiType, int32_t) { aoi_.ClearAll(); });
  aoi_.AddEntity(false, AoiType::Door, 9, Vector2(2, 0));
  Pass();
  EXPECT_EQ(aoi_.EntityCount(), 0u);
}

TEST_F(AoiTest, ClearAllKeepsRadiiAndCallbacks) {
  aoi_.SetRadis(AoiType::NPC, 5, 6);
  Watcher(1, 0);
  Npc(7, 4);
  aoi_.ClearAll();
  EXPECT_EQ(aoi_.EntityCount(), 0u);
  EXPECT_EQ(Pass(), R{});
  Watcher(1, 0);
  Npc(7, 4);
  EXPECT_EQ(Pass(), R{"enter 2:7"});
  EXPECT_EQ(aoi_.GetEnterRadis2(AoiType::NPC), 25);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A moved watcher meets the standing markers through a grid of cells as wide as the largest hot
// radius; these cases cross cells, outgrow them and stand nowhere.
TEST_F(AoiTest, StandingMarkersAreFoundAcrossCellsAndRadii) {
  const int32_t w = Watcher(1, 0);
  Npc(7, 1000);
  Npc(8, 200);
  EXPECT_EQ(Pass(), R{});
  // The watcher walks over many cells, in steps above the move threshold, to the first marker.
  for (float x = 25; x <= 975; x += 25) {
    aoi_.EntityUpdate(w, Vector2(x, 0));
    const R want = x == 175 ? R{"enter 2:8"}
                   : x == 250 ? R{"leave 2:8"}
                   : x == 975 ? R{"enter 2:7"}
                              : R{};
    EXPECT_EQ(Pass(), want) << x;
  }
  // Far markers enter once a larger radius puts them within reach (the cells grow with it), in
  // insertion order.
  Npc(9, -400);
  EXPECT_EQ(Pass(), R{});
  aoi_.SetRadis(AoiType::NPC, 1500, 1600);
  EXPECT_EQ(Pass(), (R{"enter 2:8", "enter 2:9"}));
  // A position that is not a number pairs with nothing and breaks nothing.
  aoi_.EntityUpdate(Npc(10, 0), Vector2(std::nanf(""), 0));
  aoi_.EntityUpdate(w, Vector2(0, 0));
  EXPECT_EQ(Pass(), R{});
  EXPECT_EQ(aoi_.InterestOf(w).size(), 3u);
}

}  // namespace
}  // namespace orv
