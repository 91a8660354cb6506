#include "host/physics/physics.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/scene/scene_object.h"
#include "tests/support/scene_world.h"

namespace orv::host {
namespace {

using test::SceneWorld;

constexpr int kTerrainMask = 1 << SceneWorld::kTerrainLayer;

std::shared_ptr<BoxCollider> Box(const char* name, const Vector3& at, int layer = 0,
                                 const Vector3& size = Vector3::one()) {
  auto o = SceneObject::Create(name);
  o->SetLayer(layer);
  o->transform()->SetPosition(at);
  auto box = o->AddComponent<BoxCollider>();
  box->SetSize(size);
  return box;
}

std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
  std::vector<std::string> out;
  for (const auto& h : hits) out.push_back(h.gameObject()->name());
  return out;
}

// A column of boxes above the terrain, cast at from above: what each query condition lets through.
TEST(Physics, RaycastHonoursMasksTriggersAndInactiveObjects) {
  SceneWorld world;
  auto top = Box("top", {2.5f, 6, 2.5f}, 9);
  auto trigger = Box("trigger", {2.5f, 4, 2.5f});
  trigger->SetIsTrigger(true);
  auto hidden = Box("hidden", {2.5f, 2, 2.5f});
  hidden->gameObject()->SetActive(false);
  const Ray down({2.5f, 10, 2.5f}, Vector3::down());

  struct Case {
    const char* what;
    int mask;
    QueryTriggerInteraction triggers;
    const char* hit;  // null: no hit
    float distance;
  };
  const Case cases[] = {
      {"everything", Physics::AllLayers, QueryTriggerInteraction::UseGlobal, "top", 3.5f},
      {"top's layer masked out", ~(1 << 9), QueryTriggerInteraction::UseGlobal, "trigger", 5.5f},
      {"triggers ignored", ~(1 << 9), QueryTriggerInteraction::Ignore, "Terrain", 10},
      {"terrain only", kTerrainMask, QueryTriggerInteraction::Collide, "Terrain", 10},
      {"nothing", 0, QueryTriggerInteraction::Collide, nullptr, 0},
  };
  for (const auto& c : cases) {
    RaycastHit hit;
    const bool got = Physics::Raycast(down, &hit, 100, c.mask, c.triggers);
    ASSERT_EQ(got, c.hit != nullptr) << c.what;
    if (!got) continue;
    EXPECT_EQ(hit.gameObject()->name(), c.hit) << c.what;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
    EXPECT_NEAR(hit.normal.y, 1, 1e-5f) << c.what;
    EXPECT_NEAR(hit.point.y, 10 - c.distance, 1e-4f) << c.what;
  }

  // The global switch decides for UseGlobal.
  Physics::SetQueriesHitTriggers(false);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(down, &hit, 100, ~(1 << 9)));
  EXPECT_EQ(hit.gameObject()->name(), "Terrain");

  // A disabled collider and a distance too short both miss.
  top->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast(down, &hit, 9.9f, Physics::AllLayers));
  // Off the terrain's edge, nothing at all.
  EXPECT_FALSE(Physics::Raycast(Ray({-5, 10, -5}, Vector3::down()), &hit));
}

TEST(Physics, AllHitsComeNearestFirstAndTiesKeepCreationOrder) {
  SceneWorld world;
  Box("far", {1.5f, 2, 1.5f});
  Box("twin-a", {1.5f, 5, 1.5f});
  Box("twin-b", {1.5f, 5, 1.5f});  // the same box again: an exact tie
  Box("near", {1.5f, 8, 1.5f});
  const Ray down({1.5f, 20, 1.5f}, Vector3::down());

  const auto hits = Physics::RaycastAll(down, 100, Physics::AllLayers);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"near", "twin-a", "twin-b", "far", "Terrain"}));
  RaycastHit first;
  ASSERT_TRUE(Physics::Raycast(Ray({1.5f, 5.8f, 1.5f}, Vector3::down()), &first));
  EXPECT_EQ(first.gameObject()->name(), "twin-a");  // the ray starts above both twins
  EXPECT_TRUE(Physics::RaycastAll(Ray({50, 20, 50}, Vector3::down())).empty());
}

TEST(Physics, LinecastStopsAtItsEndAndARayFromInsideABoxLeavesIt) {
  SceneWorld world;
  Box("wall", {5, 1, 5}, 0, {1, 2, 4});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Linecast({0, 1, 5}, {10, 1, 5}, &hit));
  EXPECT_EQ(hit.gameObject()->name(), "wall");
  EXPECT_NEAR(hit.point.x, 4.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-5f);
  EXPECT_FALSE(Physics::Linecast({0, 1, 5}, {4.4f, 1, 5}, &hit));
  // From the box's centre outwards: the box is not hit, the terrain below is.
  ASSERT_TRUE(Physics::Raycast(Ray({5, 1, 5}, Vector3::down()), &hit));
  EXPECT_EQ(hit.gameObject()->name(), "Terrain");
}

TEST(Physics, CollidersFollowTheirTransformAndMeshChanges) {
  SceneWorld world(4, 1);
  RaycastHit hit;
  const Ray down({2, 10, 2}, Vector3::down());
  world.terrain()->transform()->SetPosition({0, 3, 0});
  ASSERT_TRUE(Physics::Raycast(down, &hit, 100, kTerrainMask));
  EXPECT_NEAR(hit.point.y, 3, 1e-4f);

  // Tilted by 45 degrees about x through the origin: the surface at z = 2 rises to y = 2.
  world.terrain()->transform()->SetPosition({0, 0, 0});
  world.terrain()->transform()->Rotate(Vector3::right(), -45, Space::World);
  ASSERT_TRUE(
      Physics::Raycast(Ray({1, 10, std::sqrt(2.0f)}, Vector3::down()), &hit, 100, kTerrainMask));
  EXPECT_NEAR(hit.point.y, std::sqrt(2.0f), 1e-3f);
  EXPECT_NEAR(hit.normal.y, std::sqrt(0.5f), 1e-3f);

  // New vertices, same triangles: the collider reads them on the next query.
  world.terrain()->transform()->SetRotation(Quaternion::identity());
  auto v = world.terrainMesh()->vertices();
  for (auto& p : v) p.y = -1;
  world.terrainMesh()->SetVertices(v);
  ASSERT_TRUE(Physics::Raycast(down, &hit, 100, kTerrainMask));
  EXPECT_NEAR(hit.point.y, -1, 1e-4f);

  // A destroyed collider leaves the world.
  const int before = Physics::colliderCount();
  Object::DestroyImmediate(world.terrain());
  EXPECT_EQ(Physics::colliderCount(), before - 1);
  EXPECT_FALSE(Physics::Raycast(down, &hit));
}

TEST(Physics, ScaledAndRotatedBoxesGiveWorldDistancesAndNormals) {
  SceneWorld world;
  auto box = Box("slab", {8, 0, 8}, 0, {1, 1, 1});
  box->transform()->SetLocalScale({4, 2, 4});
  box->transform()->Rotate(Vector3::up(), 45, Space::World);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({8, 10, 8}, Vector3::down()), &hit));
  EXPECT_EQ(hit.gameObject()->name(), "slab");
  EXPECT_NEAR(hit.distance, 9, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
  // Along x through the rotated square: its corner is 2 * sqrt(2) from the centre.
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 8}, Vector3::right()), &hit));
  EXPECT_NEAR(hit.point.x, 8 - 2 * std::sqrt(2.0f), 1e-3f);
}

}  // namespace
}  // namespace orv::host
