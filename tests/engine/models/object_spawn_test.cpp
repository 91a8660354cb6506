/*
 * Walks a model spawn through its life by calling its steps directly: choosing a bundle path,
 * showing a dummy, generating an object from a template, reporting completion, holding cached
 * resources and being destroyed. A spawn meets its template factory through the template key, so
 * several tests create the factory, set its status by hand and give the spawn the same key. That
 * status decides what Generate does, while mIsChangedElement moves resource references and raw
 * copies from the factory over to the spawn itself.
 */
#include "engine/models/object_spawn.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/models/template_factory_manager.h"
#include "host/render/mesh.h"
#include "host/render/shader.h"
#include "tests/engine/models/spawn_env.h"

namespace orv {
namespace {

using test::TestSpawn;

using ObjectSpawnTest = test::SpawnEnv;

TEST_F(ObjectSpawnTest, BuildsBundlePathsByEntityType) {
  struct Case {
    EntityType type;
    bool absolute;
    std::string name, path;
  };
  // An absolute path puts the name right under the platform folder, with neither a type folder nor
  // an extension. Soldier has no registered pattern at this point, so its path drops the model
  // name altogether and uses a fixed fallback; weapons share the characters folder.
  const Case cases[] = {
      {EntityType::Wing, false, "m1", "/assetbundle/android/model/wing/m1.assetpk"},
      {EntityType::Wing, true, "m1", "/assetbundle/android/m1"},
      {EntityType::Soldier, false, "m1", "/assetbundle/android/UnknowEntityType.assetpk"},
      {EntityType::Monster, false, "m101", "/assetbundle/android/model/monster/m101.assetpk"},
      {EntityType::Weapon, false, "w", "/assetbundle/android/model/characters/w.assetpk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TestSpawn spawn(1, 1, c.type);
    VisualPropertyInfo description;
    description.setUseAbsolutePath(c.absolute);
    // GetResPath takes only a name, so this call is how the absolute-path option of the
    // description reaches the spawn. It returns false because no dummy was asked for.
    EXPECT_FALSE(spawn.TryUseDummyRes(description));
    EXPECT_EQ(spawn.GetResPath(c.name), c.path);
  }
  // Registers the pattern for the whole type, with {0} standing for the model name, so "s" becomes
  // model/soldier/s.assetpk. The dummy path is a separate setting: it is still the circle shadow
  // afterwards.
  ObjectSpawn::SetResPath(EntityType::Soldier, "model/soldier/{0}.assetpk");
  EXPECT_EQ(TestSpawn(1, 1, EntityType::Soldier).GetResPath("s"),
            "/assetbundle/android/model/soldier/s.assetpk");
  EXPECT_EQ(ObjectSpawn::GetDefaultDummyResPath(EntityType::Soldier),
            ObjectSpawn::CircleShadowResPath);
}

TEST_F(ObjectSpawnTest, TheDummyOptionShowsTheDummyWithoutABatch) {
  AddDummy(ObjectSpawn::CircleShadowResPath);
  auto first = Model(1, EntityType::Monster, /*dummy=*/true);
  int calls = 0;
  first->RegisterLoadCompleteEvent([&] { ++calls; });
  first->CreateWithConfig(VisualPropertyInfo());
  // The callback has already run when CreateWithConfig returns: the dummy is loaded synchronously,
  // so no frame and no pending batch is involved.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(BatchManager::instance()->pendingBatchCount(), 0);
  EXPECT_EQ(sync_loads_[ObjectSpawn::CircleShadowResPath], 1);
  auto factory = factories_->GetTemplateFactory(ObjectSpawn::CircleShadowResPath);
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->GetRefCount(), 1);  // user 0 keeps it
  // A release of unused factories must pass this one by, because the reference counted above keeps
  // it in use; otherwise the next dummy would have to load its bundle again.
  factories_->ImmediateReleaseAllUnUsedFactory();
  EXPECT_EQ(factories_->GetTemplateFactory(ObjectSpawn::CircleShadowResPath), factory);

  // Still on the dummy: the callback stays for the real object, and the dummy stands tilted.
  first->CallLoadCompleteEvent();
  EXPECT_EQ(calls, 2);
  auto shown = first->Generate(false);
  EXPECT_EQ(shown, first->GetObject());
  EXPECT_NEAR(shown->transform()->eulerAngles().x, 60, 1e-3);

  // The next dummy of the path is a copy of that template: no second load.
  auto second = Model(2, EntityType::Monster, true);
  second->CreateWithConfig(VisualPropertyInfo());
  EXPECT_EQ(sync_loads_[ObjectSpawn::CircleShadowResPath], 1);
  ASSERT_NE(second->GetObject(), nullptr);
  EXPECT_NE(second->GetObject(), first->GetObject());

  // A bundle to download first: the dummy stands in meanwhile.
  auto waiting = Model(4, EntityType::Monster);
  int waiting_calls = 0;
  waiting->RegisterLoadCompleteEvent([&] { ++waiting_calls; });
  // This spawn was not created with the dummy option; the missing asset alone switches it to the
  // dummy and fires its callback. The scene key in the log is 504 for entity 4, just as entity 1
  // has 501 in the names below.
  waiting->AssetNotFoundHandle(nullptr, "/assetbundle/android/model/monster/m9.assetpk");
  EXPECT_TRUE(waiting->IsUsingDummy());
  EXPECT_EQ(waiting_calls, 1);
  EXPECT_EQ(Logged("ObjectSpawn asset /assetbundle/android/model/monster/m9.assetpk not found "
                   "handle, using dummy asset instead !!! scenekey = 504"),
            1);

  // Nothing to load: an empty stand-in.
  ObjectSpawn::SetDefaultDummyResPath(EntityType::NPC, "model/none.assetpk");
  // No bundle is served under this path, so even the dummy fails to load, and the spawn must still
  // end up with an object.
  auto third = Model(3, EntityType::NPC, true);
  third->CreateWithConfig(VisualPropertyInfo());
  EXPECT_EQ(third->GetObject()->name(), "Empty_DummyObj");
}

// The first player dummy leaves its path in mPrePlayerDefaultRes. The second one, from another
// path, takes the material found through that record, destroys its own and clears the record, so
// the pairing is used once.
TEST_F(ObjectSpawnTest, TwoPlayerDummiesShareTheFirstDummysMaterial) {
  auto first_material = AddDummy("model/dummy/a.assetpk");
  auto second_material = AddDummy("model/dummy/b.assetpk");
  ObjectSpawn::SetDefaultDummyResPath(EntityType::OtherRole, "model/dummy/a.assetpk");
  Model(1, EntityType::OtherRole, true)->CreateWithConfig(VisualPropertyInfo());
  EXPECT_EQ(ObjectSpawn::mPrePlayerDefaultRes, "model/dummy/a.assetpk");
  ObjectSpawn::SetDefaultDummyResPath(EntityType::OtherRole, "model/dummy/b.assetpk");
  auto second = Model(2, EntityType::OtherRole, true);
  second->CreateWithConfig(VisualPropertyInfo());
  EXPECT_EQ(second->GetObject()->GetComponent<host::MeshRenderer>()->sharedMaterial(),
            first_material);
  EXPECT_FALSE(host::Alive(second_material)) << "the copy's own material goes at once";
  EXPECT_TRUE(ObjectSpawn::mPrePlayerDefaultRes.empty());
}

TEST_F(ObjectSpawnTest, GenerateFollowsTheFactoryState) {
  auto spawn = Model(1, EntityType::Monster);
  auto factory = factories_->CreateTemplateFactory("m1");
  // The template node from which the READY step below builds its object.
  factory->SetTemplateScenode(host::SceneObject::Create("loaded"));

  // Loading: warned, and still an object named after the key and the scene key.
  factory->SetFactoryStatus(FactoryStatus::LOADING);
  spawn->SetTemplateKey("m1");
  auto obj = spawn->Generate(false);
  EXPECT_EQ(Logged("TemplateFactory status invalid, status = LOADING, templateKey = m1"), 1);
  EXPECT_EQ(obj->name(), "m1_501");
  EXPECT_EQ(spawn->GetObject(), obj);

  // Ready: the first object finishes the template.
  factory->SetFactoryStatus(FactoryStatus::READY);
  // Moves the factory from READY to Created. The combine count of 1 also shows that the earlier
  // call, made while LOADING, did not combine anything.
  spawn->Generate(false);
  EXPECT_TRUE(factory->IsCreated());
  EXPECT_EQ(spawn->combines, 1);

  // Created: a pooled instance of the key comes first.
  auto pooled = host::SceneObject::Create("pooled");
  factories_->AddInstaceToPool("m1", pooled);
  // The pooled object is handed out itself, not copied, and is renamed from "pooled" to the key
  // and scene key of its new user.
  EXPECT_EQ(spawn->Generate(false), pooled);
  EXPECT_EQ(pooled->name(), "m1_501");

  // A combine that fails (or throws) empties the factory.
  for (bool throws : {false, true}) {
    // The round before leaves the factory empty, so the status has to be put back for the combine
    // to be tried again.
    factory->SetFactoryStatus(FactoryStatus::READY);
    spawn->combine = [throws](const auto&, bool) -> std::shared_ptr<host::SceneObject> {
      if (throws) throw std::runtime_error("no bones");
      return nullptr;
    };
    // A failed combine still yields an object for the caller; the failure shows in the factory's
    // state and in the log. Both rounds log the general message, hence 2, but only the throwing
    // one adds the exception's text, hence 1.
    EXPECT_NE(spawn->Generate(false), nullptr);
    EXPECT_TRUE(factory->IsEmpty());
  }
  EXPECT_EQ(Logged("TemplateFactory create template failed, templateKey = m1"), 2);
  EXPECT_EQ(Logged("no bones"), 1);
}

TEST_F(ObjectSpawnTest, ADestroyedSpawnStillFinishesALoadingFactory) {
  auto spawn = Model(1, EntityType::Monster);
  auto factory = factories_->CreateTemplateFactory("m1");
  factory->SetFactoryStatus(FactoryStatus::LOADING);
  // Stands for the spawn's own use of the factory; Destroy gives it back, which takes the count to
  // 0 while the load is still running.
  factory->AddRefCount(1);
  spawn->SetTemplateKey("m1");
  auto waiter = Model(2, EntityType::Monster);
  int served = 0;
  waiter->RegisterLoadCompleteEvent([&] { ++served; });
  // The order matters: entity 1 asked first and is the one that disappears, so the factory has to
  // move on to entity 2.
  factory->AddRequestEntityID(1);
  factory->AddRequestEntityID(2);

  spawn->Destroy();
  // Takes the spawn out of the model table as well, so that the factory finds no model for entity
  // 1 when it looks for its first requester.
  models_.spawns.erase(1);
  EXPECT_EQ(factory->GetRefCount(), 0);
  auto batch = BatchManager::instance()->CreateBatchLoader(nullptr, nullptr, false);
  // False tells the handler to carry on: the spawn is gone, but the factory is still LOADING and
  // entity 2 depends on the result.
  ASSERT_FALSE(spawn->CheckAlreadyDestroyed(batch));  // the build goes on
  EXPECT_TRUE(spawn->SetTemplateScenode(host::SceneObject::Create("built")));
  spawn->SetFinishedLoadAsset(true);
  spawn->SetTemplateFactoryReady();
  EXPECT_TRUE(factory->IsReady());
  factories_->UpdateFactory(60);  // the gone first requester hands over to the waiter
  EXPECT_EQ(models_.rebuilt, std::vector<int>{2});

  // Once the factory needs nothing more, the guard stops the handler and drops the batch's count.
  factory->SetFactoryStatus(FactoryStatus::Created);
  // Read before the guard runs, because a guard that returns true also gives up one of the batch's
  // references.
  const int count = batch->BatchRefCount();
  EXPECT_TRUE(spawn->CheckAlreadyDestroyed(batch));
  EXPECT_EQ(batch->BatchRefCount(), count - 1);
  // The hand-over asks for a rebuild of entity 2 and does not fire its completion callback.
  EXPECT_EQ(served, 0);
}

TEST_F(ObjectSpawnTest, AThrowingHandlerKeepsItsCallback) {
  TestSpawn spawn(1, 1, EntityType::Monster);
  int calls = 0;
  bool fail = true;
  spawn.RegisterLoadCompleteEvent([&] {
    ++calls;
    if (fail) throw std::runtime_error("handler broke");
  });
  // The exception stays inside this call and is logged, and the callback is kept. The second call
  // succeeds and clears it, so the third finds nothing to run: three calls, two runs.
  spawn.CallLoadCompleteEvent();
  EXPECT_EQ(Logged("handler broke"), 1);
  fail = false;
  spawn.CallLoadCompleteEvent();
  spawn.CallLoadCompleteEvent();  // cleared after the first success
  EXPECT_EQ(calls, 2);

  // The part-change callback waits for its textures.
  int parts = 0;
  spawn.RegisterPartCompleteEvent([&] { ++parts; });
  EXPECT_TRUE(spawn.IsChangingElement());
  // Set by hand to one expected texture. The first completion call therefore does nothing, and
  // once "t" is counted as arrived, 1 of 1, the next call runs the callback and ends the change.
  spawn.mTotalThreadTextureCount = 1;
  spawn.CallLoadPartCompleteEvent();
  EXPECT_EQ(parts, 0);
  spawn.AddCompleteThreadTextureCount("t");
  spawn.CallLoadPartCompleteEvent();
  EXPECT_EQ(parts, 1);
  EXPECT_FALSE(spawn.IsChangingElement());
}

TEST_F(ObjectSpawnTest, CacheReferencesGoToTheFactoryUntilAChange) {
  auto* cache = ModelResourceManager::GetInstance();
  using Type = ModelResourceManager::ResCacheType;
  cache->SetResCache(host::Texture2D::Create(1, 1), Type::TextureType, "t", EntityType::Monster);
  auto factory = factories_->CreateTemplateFactory("m1");
  auto spawn = Model(1, EntityType::Monster);
  spawn->SetTemplateKey("m1");
  spawn->AddDependResKey(Type::TextureType, "t");
  // A key that the cache does not hold adds no entry, so the factory's list stays at one.
  spawn->AddDependResKey(Type::TextureType, "not cached");
  EXPECT_EQ(factory->GetDependResKeyList().size(), 1u);

  // From here on new keys go to the spawn's own list. "t" is then referenced twice, once through
  // the factory and once through the spawn, and Destroy gives back only the spawn's share: 2
  // becomes 1.
  spawn->mIsChangedElement = true;
  spawn->AddDependResKey(Type::TextureType, "t");
  EXPECT_EQ(spawn->mDependResKeyList.size(), 1u);
  std::shared_ptr<ModelResourceManager::ResValue> value;
  ASSERT_TRUE(cache->FindResValue({Type::TextureType, "t"}, value));
  EXPECT_EQ(value->refCount, 2);
  spawn->Destroy();
  EXPECT_EQ(value->refCount, 1);
  spawn->AddDependResKey(Type::TextureType, "t");  // destroyed: nothing
  EXPECT_EQ(value->refCount, 1);
}

TEST_F(ObjectSpawnTest, RawCopiesComeFromTheFactoryUntilAChange) {
  auto factory = factories_->CreateTemplateFactory("m1");
  factory->SetTemplateScenode(host::SceneObject::Create("t"));
  auto spawn = Model(1, EntityType::Monster);
  spawn->SetTemplateKey("m1");
  // Passed by reference and used as an answer: it stays true when the copy comes from the
  // factory's template and turns false when the changed current object was copied.
  bool raw = true;
  EXPECT_EQ(spawn->GetRawScenodeCopy(raw), nullptr);  // nothing built yet
  spawn->mScenode = host::SceneObject::Create("current");
  // The same 60 degree tilt that a shown dummy has; a copy of the current object must come back
  // upright, at 0.
  spawn->mScenode->transform()->SetEulerAngles(host::Vector3(60, 0, 0));
  EXPECT_NE(spawn->GetRawScenodeCopy(raw), nullptr);
  EXPECT_TRUE(raw);
  spawn->mIsChangedElement = true;
  auto copy = spawn->GetRawScenodeCopy(raw);
  EXPECT_FALSE(raw);
  EXPECT_NE(copy, spawn->mScenode);
  EXPECT_NEAR(copy->transform()->eulerAngles().x, 0, 1e-3);
}

}  // namespace
}  // namespace orv
