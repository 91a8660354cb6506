/*
 * Follows pooled components through renting, giving back, shrinking and disposal, together with
 * the scene objects that carry them. A rented component's object is active and an idle one's is
 * inactive. Give-back identifies the component by its key, and the most recently returned one is
 * rented first. Destruction by the pool takes effect at the end of a frame, so tests run a frame
 * before checking for it. The last test covers hashing of scene objects.
 */
#include "engine/foundation/mote_behaviour_pool.h"

#include <gtest/gtest.h>

#include "engine/foundation/hash_util.h"
#include "host/loop/host.h"
#include "host/scene/scene_manager.h"
#include "tests/engine/foundation/log_capture.h"

namespace orv {
namespace {

// Counts the pool's Reset calls, which shows whether a give-back was really carried out.
class Loader : public host::Component, public IPooledObjSupporter {
 public:
  void Reset() override { ++resets; }
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
  int resets = 0, enables = 0, disables = 0;
};

class MoteBehaviourPoolTest : public testing::Test {
 protected:
  // Scene state is global, so each test starts from an empty scene; the final object count of zero
  // depends on that.
  void SetUp() override { host::Host::Reset(); }
  void TearDown() override { host::Host::Reset(); }
};

int Key(const std::shared_ptr<Loader>& l) { return ObjectPoolKey(*l); }

TEST_F(MoteBehaviourPoolTest, PreCreatesInactiveObjectsUnderTheParentAndRentsThemFirst) {
  auto parent = host::SceneObject::Create("WWWLoaderBatchMgr");
  MoteBehaviourPool<Loader> pool;
  // Two objects are made up front, and 4 becomes the shrink point read back further down.
  EXPECT_TRUE(pool.Initialize(2, 4, parent, "Asset"));
  EXPECT_EQ(pool.IdleObjCount(), 2);
  ASSERT_EQ(parent->transform()->childCount(), 2);
  for (int i = 0; i < 2; ++i) {
    auto go = parent->transform()->GetChild(i)->gameObject();
    EXPECT_EQ(go->name(), "Asset");
    EXPECT_FALSE(go->activeSelf());
  }

  auto a = pool.RentObject();
  auto b = pool.RentObject();
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->gameObject()->activeSelf());
  EXPECT_EQ(pool.TotalObjCount(), 2);  // Both were the pre-created ones.
  EXPECT_EQ(pool.IdleObjCount(), 0);
  auto c = pool.RentObject();  // None idle: a new one.
  EXPECT_EQ(pool.TotalObjCount(), 3);
  EXPECT_TRUE(c->gameObject()->activeInHierarchy());

  pool.GiveBackObject(Key(a));
  // The second give-back of an idle object is ignored: one reset and one idle entry, not two.
  pool.GiveBackObject(Key(a));
  EXPECT_EQ(a->resets, 1);
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_EQ(pool.IdleObjCount(), 1);
  EXPECT_EQ(pool.RentObject(), a);  // The idle one comes back, active again.
  EXPECT_TRUE(a->gameObject()->activeSelf());

  // A repeated Initialize changes only the name and parent of later objects.
  EXPECT_TRUE(pool.Initialize(9, 9, nullptr, "Other"));
  EXPECT_EQ(pool.ShrinkPoint(), 4);
  // a, b and c are all out, so this rent has to create an object and therefore shows the new name
  // and the missing parent.
  auto d = pool.RentObject();
  EXPECT_EQ(d->gameObject()->name(), "Other");
  EXPECT_EQ(d->transform()->parent(), nullptr);
}

TEST_F(MoteBehaviourPoolTest, ShrinkAndDisposeDestroyTheSceneObjects) {
  MoteBehaviourPool<Loader> pool;
  pool.Initialize(1, 2, nullptr, "Asset");
  std::vector<std::shared_ptr<Loader>> rented;
  // The first rent takes the pre-created object and the other three create new ones, for a total
  // of four.
  for (int i = 0; i < 4; ++i) rented.push_back(pool.RentObject());
  for (auto& r : rented) pool.GiveBackObject(Key(r));
  // The third give-back made 3 idle (> 2): r2, r1 and r0 went, last given back first, until none
  // was idle (below half of 2); r3 came back afterwards.
  EXPECT_EQ(pool.IdleObjCount(), 1);
  EXPECT_EQ(pool.TotalObjCount(), 1);
  EXPECT_EQ(pool.GetObjByKey(Key(rented[3])), rented[3]);
  // The pool has already dropped this object from its counts, yet it stays alive until the frame
  // ends.
  EXPECT_FALSE(rented[0]->destroyed());
  host::Host::Frame(0.02);  // Destruction happens at the end of the frame.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(rented[i]->destroyed());
  EXPECT_FALSE(rented[3]->destroyed());

  pool.Dispose();
  host::Host::Frame(0.02);
  EXPECT_EQ(pool.TotalObjCount(), 0);
  for (auto& r : rented) EXPECT_TRUE(r->destroyed());
  EXPECT_EQ(host::SceneManager::objectCount(), 0);
}

TEST_F(MoteBehaviourPoolTest, ObjectsDestroyedBehindThePoolAreSkippedAndWarned) {
  test::LogCapture log;
  MoteBehaviourPool<Loader> pool;
  pool.Initialize(2, 10, nullptr, "Asset");
  auto a = pool.RentObject();
  auto b = pool.RentObject();
  pool.GiveBackObject(Key(a));
  pool.GiveBackObject(Key(b));
  // b was given back last and is next in line. Destroying it directly leaves a dead entry that the
  // next rent must pass over.
  host::Object::DestroyImmediate(b->gameObject());
  EXPECT_EQ(pool.RentObject(), a);  // b was on top but is dead.
  pool.GiveBackObject(Key(a));
  // a is idle again at this point, so Dispose meets a destroyed object and warns instead of
  // destroying it twice.
  host::Object::DestroyImmediate(a->gameObject());
  pool.Dispose();
  EXPECT_TRUE(log.Contains("MoteBehaviourPool DestroyOneObject error"));
}

TEST(HashUtil, SceneObjectsContributeTheirInstanceId) {
  host::Host::Reset();
  auto go = host::SceneObject::Create("x");
  int h = HashUtil::InitHashValue();
  // Hashing the object must equal hashing its instance id as an integer.
  HashUtil::HashCode(h, go.get());
  int want = HashUtil::InitHashValue();
  HashUtil::HashCode(want, go->GetInstanceID());
  EXPECT_EQ(h, want);
  // go still points to valid memory, but a destroyed object adds nothing to the hash, just like a
  // null pointer.
  host::Object::DestroyImmediate(go);
  int unchanged = HashUtil::InitHashValue();
  HashUtil::HashCode(unchanged, go.get());
  HashUtil::HashCode(unchanged, static_cast<const host::Object*>(nullptr));
  EXPECT_EQ(unchanged, 5381);
  host::Host::Reset();
}

}  // namespace
}  // namespace orv
