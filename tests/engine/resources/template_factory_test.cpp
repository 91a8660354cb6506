/*
 * Exercises the factories that keep one model template per key, and the manager that creates,
 * updates and drops them. Users are counted by entity id, and an unused factory goes at a pass
 * once the cache time has run out on a stepped clock. Entities waiting for a template are looked
 * up in the fixture's fake models and are either served from it or asked to rebuild it. Idle
 * instances sit in a pool under the same key. The fixture resets the host, the managers and the
 * shared cache time around each test, and a host frame runs the component's pass and carries out
 * pending destructions.
 */
#include "engine/models/template_factory.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/common_const.h"
#include "engine/log/q_log.h"
#include "engine/models/model_hierarchy_manager.h"
#include "engine/models/model_resource_manager.h"
#include "engine/models/template_factory_manager.h"
#include "host/loop/host.h"
#include "host/render/mesh.h"
#include "host/render/skinned_mesh_renderer.h"
#include "tests/support/model_world.h"

namespace orv {
namespace {

// TestModels stands in for the game's entities: an id counts as live only while it is in spawns,
// so a test makes an entity "gone" by never adding it or by clearing the map.
class TemplateFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::Host::Reset();
    TemplateFactoryManager::Reset();
    ModelResourceManager::Reset();
    ModelHierarchyManager::DestroyInstance();
    CommonConst::TemplateFactoryCacheTime = 60;
    observer_ = QLog::AddObserver([this](int, std::string_view text) { logs_.emplace_back(text); });
    // Fetched last, after the resets, because the pointer would otherwise refer to a manager that
    // Reset has dropped.
    mgr_ = TemplateFactoryManager::GetInstance();
  }
  void TearDown() override {
    // The observer writes into logs_ through this fixture, so it is removed before the resets
    // below and before the members go.
    QLog::RemoveObserver(observer_);
    // One test halves this shared value to 30, which would shorten the cache time for whatever
    // runs next.
    CommonConst::TemplateFactoryCacheTime = 60;
    TemplateFactoryManager::Reset();
    ModelResourceManager::Reset();
    ModelHierarchyManager::DestroyInstance();
    host::Host::Reset();
  }

  // Only moves the clock. Nothing expires until a pass runs, through UpdateFactory or a host
  // frame.
  static void Advance(double seconds) { host::Host::steppedClock()->Advance(seconds); }
  // Counts lines rather than just finding one, so a test can require that a message came exactly
  // once.
  int Logged(const std::string& part) const {
    int n = 0;
    for (const auto& l : logs_) n += l.find(part) != std::string::npos;
    return n;
  }
  std::shared_ptr<test::TestSpawn> AddModel(int id) {
    auto spawn = std::make_shared<test::TestSpawn>(id, 100 + id, EntityType::Monster);
    models_.spawns[id] = spawn;
    return spawn;
  }

  TemplateFactoryManager* mgr_ = nullptr;
  test::TestModels models_;
  std::vector<std::string> logs_;
  int observer_ = 0;
};

// Idle time runs from the last SubRefCount, not from creation. Released at 100, the factory is
// kept at 159.9 (59.9 idle). A new user then stops the count, so it is kept at 169.9 too. Released
// there, it goes at 229.9, when exactly 60 have passed.
TEST_F(TemplateFactoryTest, GoesAtTheFirstPassACacheTimeAfterItsLastUser) {
  auto factory = mgr_->CreateTemplateFactory("m1");
  factory->AddRefCount(7);
  Advance(100);  // a user keeps it however long
  mgr_->UpdateFactory(60);
  ASSERT_EQ(mgr_->GetTemplateFactory("m1"), factory);
  factory->SubRefCount(7);  // last use: t = 100
  Advance(59.9);
  mgr_->UpdateFactory(60);
  ASSERT_EQ(mgr_->GetTemplateFactory("m1"), factory);
  factory->AddRefCount(8);  // back in use before the time is up
  Advance(10);
  mgr_->UpdateFactory(60);
  ASSERT_EQ(mgr_->GetTemplateFactory("m1"), factory);
  factory->SubRefCount(8);  // t = 169.9
  Advance(60);
  host::Host::Frame(0);  // the component's own pass, with the shared time
  EXPECT_EQ(mgr_->GetTemplateFactory("m1"), nullptr);
}

// A factory with no users goes at once, although no time has passed, while one with a user stays.
// The limit must still read 60 afterwards, so the forced release may not leave a shortened cache
// time behind.
TEST_F(TemplateFactoryTest, ImmediateReleaseTakesEveryUnusedFactoryAndKeepsTheCacheTime) {
  mgr_->CreateTemplateFactory("idle");
  mgr_->CreateTemplateFactory("used")->AddRefCount(1);
  mgr_->ImmediateReleaseAllUnUsedFactory();
  EXPECT_EQ(mgr_->GetTemplateFactory("idle"), nullptr);
  EXPECT_NE(mgr_->GetTemplateFactory("used"), nullptr);
  EXPECT_FLOAT_EQ(mgr_->GetFactoryMaxCacheTime(), 60);

  // The halved shared time shortens every later pass.
  CommonConst::TemplateFactoryCacheTime = 30;
  mgr_->CreateTemplateFactory("after");
  Advance(29);
  host::Host::Frame(0);
  EXPECT_NE(mgr_->GetTemplateFactory("after"), nullptr);
  Advance(1);
  host::Host::Frame(0);
  EXPECT_EQ(mgr_->GetTemplateFactory("after"), nullptr);
}

// The new factories are made from a load callback that fires while UpdateFactory is going through
// its factories, when adding to the map would disturb the walk. Until the pass ends they must
// still be found by key, or the second call would make a duplicate. An empty key gives no factory.
TEST_F(TemplateFactoryTest, FactoriesMadeDuringAPassJoinTheMapOnceAtItsEnd) {
  auto waiting = mgr_->CreateTemplateFactory("waiting");
  waiting->SetTemplateScenode(host::SceneObject::Create("t"));
  // With a template in place and the status Created, the waiting entity is served during the next
  // pass, and that is what fires the callback.
  waiting->SetFactoryStatus(FactoryStatus::Created);
  auto spawn = AddModel(1);
  std::shared_ptr<TemplateFactory> first, second, seen;
  spawn->RegisterLoadCompleteEvent([&] {
    first = mgr_->CreateTemplateFactory("new");
    second = mgr_->CreateTemplateFactory("new");
    seen = mgr_->GetTemplateFactory("new");
  });
  waiting->AddRequestEntityID(1);
  mgr_->UpdateFactory(60);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(seen, first);
  EXPECT_EQ(mgr_->GetAllTemplateFactory().count("new"), 1u);
  EXPECT_EQ(mgr_->GetTemplateFactory("new"), first);
  EXPECT_EQ(mgr_->CreateTemplateFactory(""), nullptr);
}

// Three distinct keys are expected: a, b and c. The second arrival of "a" does not count, so the
// total is 1 and the factory is not ready, although its assets have finished loading.
TEST_F(TemplateFactoryTest, CountsArrivedTexturesByKeyAndBecomesReadyWithThem) {
  TemplateFactory factory("k");
  factory.AddThreadTextureCnt("mat", "a");
  factory.AddThreadTextureCnt("mat2", "a");  // one texture, whatever the material
  factory.AddThreadTextureCnt("mat", "b");
  factory.AddThreadTextureCnt("mat", "c");
  factory.SetFinishedLoadAsset(true);
  factory.AddCompleteThreadTextureCount("a");
  factory.AddCompleteThreadTextureCount("a");
  EXPECT_EQ(factory.GetCompleteThreadTextureCount(), 1);
  EXPECT_FALSE(factory.TrySetFactoryReady());
  EXPECT_TRUE(factory.IsEmpty());
  // An arrival without a key cannot be recognised as a repeat, so each one counts: 1 + 2 = 3, the
  // number expected.
  factory.AddCompleteThreadTextureCount("");
  factory.AddCompleteThreadTextureCount("");
  EXPECT_EQ(factory.GetCompleteThreadTextureCount(), 3);
  EXPECT_TRUE(factory.TrySetFactoryReady());
  EXPECT_TRUE(factory.IsReady());
  EXPECT_TRUE(factory.IsInvalidStatus());  // ready, but no template object
}

// Accepting a template renames it to the key, deactivates it and parks it under the pool node.
// While the factory has a user, a different template is refused with a log line and the current
// one stays.
TEST_F(TemplateFactoryTest, KeepsItsTemplateWhileInUseAndParksANewOneOtherwise) {
  auto factory = mgr_->CreateTemplateFactory("hero");
  auto old_template = host::SceneObject::Create("loaded");
  ASSERT_TRUE(factory->SetTemplateScenode(old_template));
  EXPECT_EQ(old_template->name(), "hero");
  EXPECT_FALSE(old_template->activeSelf());
  EXPECT_EQ(old_template->transform()->parent()->sceneObject()->name(), "ModelTemplatePool");

  factory->AddRefCount(1);
  auto other = host::SceneObject::Create("other");
  EXPECT_FALSE(factory->SetTemplateScenode(other));
  EXPECT_EQ(factory->GetTemplateScenode(), old_template);
  EXPECT_EQ(Logged("Try to set an already exit template to an another!! templateKey = hero"), 1);

  factory->SubRefCount(1);
  EXPECT_TRUE(factory->SetTemplateScenode(other));
  // Destruction is carried out by the frame, so the replaced template is only checked after one
  // has run.
  host::Host::Frame(0);
  EXPECT_FALSE(host::Alive(old_template));

  auto copy = factory->Produce();
  // The copy is active although the template it comes from was switched off when parked.
  EXPECT_TRUE(copy->activeSelf());
  EXPECT_NE(copy, other);
  // A factory without a template still hands out an object rather than null, and logs the problem.
  EXPECT_NE(TemplateFactory("empty").Produce(), nullptr);
  EXPECT_EQ(Logged("Template game object is still null"), 1);
}

// Entity 1 is missing, so the ready template it was to assemble is dropped and entity 2 is asked
// to rebuild. The false result means that waiting goes on: the status is loading, 2 stays in the
// list, and its completion has not fired.
TEST_F(TemplateFactoryTest, AGoneFirstRequesterHandsTheAssemblyToTheNextLiveOne) {
  auto factory = mgr_->CreateTemplateFactory("k");
  auto templ = host::SceneObject::Create("t");
  factory->SetTemplateScenode(templ);
  factory->SetFactoryStatus(FactoryStatus::READY);
  auto alive = AddModel(2);
  int completions = 0;
  alive->RegisterLoadCompleteEvent([&] { ++completions; });
  factory->AddRequestEntityID(1);  // gone
  factory->AddRequestEntityID(2);
  EXPECT_FALSE(factory->UpdateWaitingList());
  EXPECT_TRUE(factory->IsLoading());
  EXPECT_EQ(factory->GetTemplateScenode(), nullptr);
  EXPECT_EQ(models_.rebuilt, std::vector<int>{2});
  EXPECT_EQ(factory->GetWaitingEntityIdList(), std::vector<int>{2});
  EXPECT_EQ(completions, 0);

  // Nobody left to hand over to: empty again.
  factory->SetTemplateScenode(host::SceneObject::Create("t2"));
  factory->SetFactoryStatus(FactoryStatus::READY);
  // Now entity 2 is gone as well, so the list is cleared and the factory may be loaded afresh by a
  // later request.
  models_.spawns.clear();
  EXPECT_TRUE(factory->UpdateWaitingList());
  EXPECT_TRUE(factory->IsEmpty());
  EXPECT_TRUE(factory->GetWaitingEntityIdList().empty());

  // Created: every live waiter takes its object, the gone ones are skipped.
  alive = AddModel(2);
  alive->RegisterLoadCompleteEvent([&] { ++completions; });
  factory->SetTemplateScenode(host::SceneObject::Create("t3"));
  factory->SetFactoryStatus(FactoryStatus::Created);
  factory->AddRequestEntityID(1);
  factory->AddRequestEntityID(2);
  EXPECT_TRUE(factory->UpdateWaitingList());
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(factory->GetWaitingEntityIdList().empty());
}

// Destroying a factory has to give up four things: its template, the mesh merged for it, its
// counts on shared resources, and the idle instances pooled under its key.
TEST_F(TemplateFactoryTest, DestroyingReleasesItsMergedMeshItsReferencesAndItsPooledInstances) {
  auto* cache = ModelResourceManager::GetInstance();
  using Type = ModelResourceManager::ResCacheType;
  cache->SetResCache(host::Texture2D::Create(1, 1), Type::TextureType, "tex", EntityType::Monster);
  // Takes the count that the factory gives back later. AddDependResKey only records the key, so
  // the count goes from 1 to 0 on destruction, while the texture's entry stays in the cache.
  ASSERT_TRUE(cache->AddResRefCount({Type::TextureType, "tex"}));

  auto factory = mgr_->CreateTemplateFactory("k");
  auto templ = host::SceneObject::Create("t");
  // The "_newMesh" ending sets a merged mesh apart from the shared "body" used further down: this
  // one is destroyed with the template, the other must survive.
  auto merged = host::Mesh::Create("body_newMesh");
  templ->AddComponent<host::SkinnedMeshRenderer>()->SetSharedMesh(merged);
  factory->SetTemplateScenode(templ);
  factory->AddDependResKey({Type::TextureType, "tex"});
  auto pooled = host::SceneObject::Create("instance");
  mgr_->AddInstaceToPool("k", pooled);
  EXPECT_FALSE(pooled->activeSelf());

  mgr_->ImmediateReleaseAllUnUsedFactory();
  // Lets the pending destructions happen before the objects are tested for being alive.
  host::Host::Frame(0);
  EXPECT_FALSE(host::Alive(merged));
  EXPECT_FALSE(host::Alive(templ));
  EXPECT_FALSE(host::Alive(pooled));
  std::shared_ptr<ModelResourceManager::ResValue> value;
  ASSERT_TRUE(cache->FindResValue({Type::TextureType, "tex"}, value));
  EXPECT_EQ(value->refCount, 0);

  // A mesh of its own name stays: the template did not make it.
  auto shared = host::Mesh::Create("body");
  auto templ2 = host::SceneObject::Create("t");
  templ2->AddComponent<host::SkinnedMeshRenderer>()->SetSharedMesh(shared);
  TemplateFactory other("o");
  other.SetTemplateScenode(templ2);
  other.Destroy();
  host::Host::Frame(0);
  EXPECT_TRUE(host::Alive(shared));
}

// An instance given back twice was destroyed while still cached, so the next taker got a dead
// object. It stays cached, once.
TEST_F(TemplateFactoryTest, PoolsIdleInstancesByKey) {
  auto a = host::SceneObject::Create("a");
  mgr_->AddInstaceToPool("k", a);
  mgr_->AddInstaceToPool("k", a);
  host::Host::Frame(0);
  EXPECT_TRUE(host::Alive(a));
  // Given back twice, the instance is held once; a second entry would hand the same object to two
  // takers.
  EXPECT_EQ(mgr_->GetModelInstancePool().GetCacheCountByKey("k"), 1);
  auto b = host::SceneObject::Create("b");
  mgr_->AddInstaceToPool("k", b);
  EXPECT_EQ(b->transform()->parent()->sceneObject()->name(), "ModelInstancePool");
  EXPECT_EQ(mgr_->GetInstaceFromPool("k"), a);  // the oldest goes out first
  auto taken = mgr_->GetInstaceFromPool("k");
  EXPECT_EQ(taken, b);
  // Leaving the pool undoes the parking: the instance is active again and has no parent. Once both
  // are out, the pool answers null instead of making a new one.
  EXPECT_TRUE(b->activeSelf());
  EXPECT_EQ(b->transform()->parent(), nullptr);
  EXPECT_EQ(mgr_->GetInstaceFromPool("k"), nullptr);
}

// Two users give no warning, three do. Id 3 is added twice but counted once, so the message says 3
// and not 4. The summary line shows up once over two calls, so it comes with the warning; it
// counts the single live model, not the users.
TEST_F(TemplateFactoryTest, WarnsAboutFactoriesWithManyUsers) {
  auto factory = mgr_->CreateTemplateFactory("crowd");
  for (int id : {1, 2}) factory->AddRefCount(id);
  AddModel(1);
  mgr_->PrintWarningInfo();
  EXPECT_EQ(Logged("reference count is too big"), 0);
  factory->AddRefCount(3);
  factory->AddRefCount(3);  // once per id
  mgr_->PrintWarningInfo();
  EXPECT_EQ(Logged("TemplateFacotry reference count is too big, may be have object leak, check "
                   "it!! refCount = 3, templateKey = crowd"),
            1);
  EXPECT_EQ(Logged("Currently have 1 ModelData Instance in use."), 1);
}

}  // namespace
}  // namespace orv
