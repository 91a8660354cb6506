/*
 * Checks how long a cache of model resources keeps its entries and what happens to them when they
 * go. Entries enter through SetResCache under a key of type and name, references hold them, and a
 * pass removes an entry that has none and whose keep time is over. Time moves in two ways: whole
 * frames, in which the manager runs its own passes, or the clock alone, followed by a Tick called
 * by hand. The manager, its keep time constant and the time scale are global, so they are put back
 * after each test.
 */
#include "engine/models/model_resource_manager.h"

#include "engine/foundation/common_const.h"
#include "host/anim/animation_clip.h"
#include "host/loop/time.h"
#include "tests/engine/models/models_env.h"

namespace orv::test {
namespace {

using Type = ModelResourceManager::ResCacheType;

// The manager is fetched after the base has reset it, so a test starts with an empty cache and a
// keep time copied from the constant.
class ModelResourceManagerTest : public ModelsEnv {
 protected:
  void SetUp() override {
    ModelsEnv::SetUp();
    mgr_ = ModelResourceManager::GetInstance();
    ASSERT_TRUE(mgr_);
  }
  // The constant must be 60 again before the next manager is made, since that one copies it. The
  // time scale would otherwise stay at zero and stop later passes.
  void TearDown() override {
    host::Time::SetTimeScale(1);
    CommonConst::ModelResCacheTime = 60;
    ModelsEnv::TearDown();
  }
  // With the default step a frame is one second, so frame counts in the tests can be read as
  // seconds.
  static void Frames(int n, double dt = 1.0) {
    for (int i = 0; i < n; ++i) host::Host::Frame(dt);
  }
  // Moves the clock without running a frame, so no pass happens until the test calls Tick.
  static void Advance(double seconds) { host::Host::steppedClock()->Advance(seconds); }
  std::shared_ptr<host::Texture2D> CacheTexture(const std::string& name) {
    auto t = host::Texture2D::Create(2, 2, host::TextureFormat::RGBA32, false, name);
    mgr_->SetResCache(t, Type::TextureType, name, EntityType::Monster);
    return t;
  }
  std::shared_ptr<host::Material> CacheMaterial(const std::string& name,
                                                EntityType e = EntityType::Monster) {
    auto m = host::Material::Create(host::Shader::Create("Test/Model"), name);
    mgr_->SetResCache(m, Type::MaterialType, name, e);
    return m;
  }
  // Type and name must both match: a texture and a material of the same name are two entries.
  bool Cached(Type t, const std::string& name) const {
    return mgr_->Contains(ModelResourceManager::ResKey{t, name});
  }
  ModelResourceManager* mgr_ = nullptr;
};

TEST_F(ModelResourceManagerTest, KeepTimesFollowTheEntityTypeWhenTheEntryIsMade) {
  struct Case {
    EntityType entity;
    Type type;
    float keep;
  };
  // The base time is 60 s and the entity type adds to it, as the main role's 180 shows. A texture
  // is kept for 0 s even for the main role.
  const Case cases[] = {
      {EntityType::MainRole, Type::MaterialType, 180},
      {EntityType::OtherRole, Type::AnimationType, 150},
      {EntityType::Pet, Type::ScenodeType, 100},
      {EntityType::Mount, Type::MaterialType, 120},
      {EntityType::Wing, Type::MaterialType, 120},
      {EntityType::Monster, Type::MaterialType, 60},
      {EntityType::Item, Type::MaterialType, 60},
      {EntityType::MainRole, Type::TextureType, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.entity));
    // The name is used again in each case, which works because the case before it ended with its
    // entry removed. The stored object is a texture throughout; the type given here decides the
    // keep time.
    mgr_->SetResCache(host::Texture2D::Create(1, 1), c.type, "res", c.entity);
    if (c.keep > 0) {
      // One second short of the limit the entry must still be there, and at exactly the limit it
      // must go. The texture with 0 goes at its first pass.
      Advance(c.keep - 1);
      // Five seconds is the interval between passes, so each such Tick is enough to start one.
      mgr_->Tick(5);
      ASSERT_TRUE(Cached(c.type, "res"));
      Advance(1);
    }
    mgr_->Tick(5);
    EXPECT_FALSE(Cached(c.type, "res"));
  }

  // The manager's keep time was copied when it was made: a halving later shortens only the
  // textures cached afterwards, to 30 s.
  CommonConst::ModelResCacheTime = 30;
  EXPECT_FLOAT_EQ(mgr_->GetCacheUnUsedTime(), 60);
  CacheTexture("late");
  CacheMaterial("mat");
  // The texture is 29 s old here and goes at 30, while the material still follows the manager's
  // 60.
  Advance(29);
  mgr_->Tick(5);
  EXPECT_TRUE(Cached(Type::TextureType, "late"));
  Advance(1);
  mgr_->Tick(5);
  EXPECT_FALSE(Cached(Type::TextureType, "late"));
  // The material is now 59 s old, past the new 30 but short of 60.
  Advance(29);
  mgr_->Tick(5);
  EXPECT_TRUE(Cached(Type::MaterialType, "mat"));
}

TEST_F(ModelResourceManagerTest, OneDueEntryAFrameThenPassesEveryFiveSeconds) {
  // Textures have no keep time, so all five are due at once and the pace of the passes alone
  // decides when they go.
  for (int i = 0; i < 5; ++i) CacheTexture("t" + std::to_string(i));
  Frames(4);  // 4 s of frame time: no pass yet
  EXPECT_EQ(mgr_->GetResMap().size(), 5u);
  // The first pass is in the fifth second. As long as a pass removes something, the next one comes
  // a frame later, so the size falls 4, 3, 2, 1, 0.
  for (size_t left = 4;; --left) {
    Frames(1);
    EXPECT_EQ(mgr_->GetResMap().size(), left);
    if (left == 0) break;
  }
  Frames(1);  // the sixth pass finds nothing due
  // Due at once, yet it waits: the empty pass before it put the interval back to five seconds.
  CacheTexture("late");
  Frames(4);
  EXPECT_TRUE(Cached(Type::TextureType, "late"));
  Frames(1);
  EXPECT_FALSE(Cached(Type::TextureType, "late"));
}

TEST_F(ModelResourceManagerTest, ATextureGoesAtThePassAfterItsMaterial) {
  // Links the material's texture slot to hero_tex by name, which is how the release of the
  // material finds the texture to let go of.
  auto desc = ReadMaterialDates(R"({"materialAttributes": [
      {"attributeTex": {"Item1": "_MainTex", "Item2": 4, "Item3": {"textureName": "hero_tex"}},
       "attribute": {"Item1": "_MainTex", "Item2": 4, "Item3": {"x": 1, "y": 1}}}]})");
  auto tex = CacheTexture("hero_tex");
  auto mat = CacheMaterial("hero_mat");
  mat->SetTexture("_MainTex", tex);
  ModelResourceManager::AddMaterialTextureProperty("hero_mat", desc);
  // This is the reference held for the material. Without it the texture, with a keep time of 0,
  // would go at the first pass.
  ASSERT_TRUE(mgr_->AddResRefCount({Type::TextureType, "hero_tex"}));

  Frames(59);
  EXPECT_TRUE(Cached(Type::MaterialType, "hero_mat"));
  Frames(1);  // 60 s: the pass at this frame releases the material
  EXPECT_FALSE(Cached(Type::MaterialType, "hero_mat"));
  EXPECT_TRUE(mat->destroyed());
  EXPECT_FALSE(ModelResourceManager::GetMaterialTextureProperty("hero_mat"));
  EXPECT_TRUE(Cached(Type::TextureType, "hero_tex"));
  EXPECT_FALSE(tex->destroyed());
  // The test drops no reference itself: releasing the material did. The texture was then due, and
  // the next pass came a frame later because the last one had removed something.
  Frames(1);
  EXPECT_FALSE(Cached(Type::TextureType, "hero_tex"));
  EXPECT_TRUE(tex->destroyed());
}

TEST_F(ModelResourceManagerTest, TimeScaleZeroStopsPassesButNotTheImmediateRelease) {
  host::Time::SetTimeScale(0);
  CacheTexture("idle_tex");
  auto used = CacheMaterial("used_mat", EntityType::MainRole);
  // One reference is enough to keep this material through the immediate release.
  mgr_->AddResRefCount(Type::MaterialType, "used_mat");
  CacheMaterial("fresh_mat", EntityType::MainRole);
  auto holder = std::make_shared<MeshHolder>("meshHolder", std::vector<std::string>{}, nullptr);
  mgr_->SetResCache(holder, Type::ObjectType, "body_mesh", EntityType::MainRole);
  Frames(30);
  // Thirty seconds would have been enough to remove the idle texture, but at time scale zero no
  // pass ran.
  EXPECT_EQ(mgr_->GetResMap().size(), 4u);

  mgr_->ImmediateReleaseAllUnUsedCache();
  EXPECT_FALSE(Cached(Type::TextureType, "idle_tex"));
  // Had no reference and went, although its 180 s were far from over: the immediate release does
  // not wait for keep times.
  EXPECT_FALSE(Cached(Type::MaterialType, "fresh_mat"));
  EXPECT_TRUE(Cached(Type::MaterialType, "used_mat"));
  EXPECT_FALSE(used->destroyed());
  // Mesh holders stay even without a reference; they have a release of their own.
  EXPECT_EQ(mgr_->TryGetCacheMesh("body_mesh"), holder);
  // The release leaves the manager's keep time as it was.
  EXPECT_FLOAT_EQ(mgr_->GetCacheUnUsedTime(), 60);
}

TEST_F(ModelResourceManagerTest, MaterialsWithoutADescriptionAreDroppedNotUnloaded) {
  auto plain = CacheMaterial("plain_mat");
  auto described = CacheMaterial("described_mat");
  // The description decides what happens at the release. Both materials leave the cache, but the
  // one registered here is also destroyed, while the plain one lives on for whoever holds it.
  ModelResourceManager::AddMaterialTextureProperty("described_mat",
                                                   ReadMaterialDates(R"({"shader": "S"})"));
  Advance(60);
  mgr_->ImmediateReleaseAllUnUsedCache();
  EXPECT_TRUE(mgr_->GetResMap().empty());
  EXPECT_FALSE(plain->destroyed());
  EXPECT_TRUE(described->destroyed());
}

TEST_F(ModelResourceManagerTest, MeshHoldersStayUntilTheirOwnRelease) {
  auto idle = std::make_shared<MeshHolder>("meshHolder", std::vector<std::string>{"Bip"}, nullptr);
  auto used = std::make_shared<MeshHolder>("meshHolder", std::vector<std::string>{}, nullptr);
  mgr_->SetResCache(idle, Type::ObjectType, "idle_mesh", EntityType::Monster);
  mgr_->SetResCache(used, Type::ObjectType, "used_mesh", EntityType::Monster);
  mgr_->AddResRefCount(Type::ObjectType, "used_mesh");
  // Ten times the keep time of a monster's entry, so age alone does not remove a holder.
  Frames(600);
  mgr_->ImmediateReleaseAllUnUsedCache();
  EXPECT_EQ(mgr_->TryGetCacheMesh("idle_mesh"), idle);

  mgr_->ReleaseAllIdleMeshHolder();
  EXPECT_FALSE(mgr_->TryGetCacheMesh("idle_mesh"));
  // The cache let go of the holder without destroying it, so the test's own pointer stays usable.
  EXPECT_FALSE(idle->destroyed());
  EXPECT_EQ(mgr_->TryGetCacheMesh("used_mesh"), used);
}

TEST_F(ModelResourceManagerTest, BonesComeOutAsFreshActiveCopies) {
  auto bone = host::SceneObject::Create("characterbase");
  bone->transform()->SetLocalPosition({1, 1, 1});
  // The cached object becomes a template: it is renamed to its key, switched off and moved under
  // the pool object, so callers must not go on using it as their own.
  mgr_->SetResCache(bone, Type::ScenodeType, "hero_bone", EntityType::MainRole);
  EXPECT_EQ(bone->name(), "hero_bone");
  EXPECT_FALSE(bone->activeSelf());
  EXPECT_EQ(bone->transform()->parent()->sceneObject()->name(), "BoneTemplatePool");

  auto a = mgr_->TryGetCacheBone("hero_bone");
  auto b = mgr_->TryGetCacheBone("hero_bone");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_NE(a, bone);
  EXPECT_TRUE(a->activeSelf());
  // Copies belong to the caller. Destroying one leaves the template able to give another.
  host::Object::DestroyImmediate(a);
  EXPECT_TRUE(mgr_->TryGetCacheBone("hero_bone"));
  EXPECT_FALSE(mgr_->TryGetCacheBone("other_bone"));
  // Lookups take no reference.
  std::shared_ptr<ModelResourceManager::ResValue> v;
  ASSERT_TRUE(mgr_->FindResValue(Type::ScenodeType, v, "hero_bone"));
  // Three copies were handed out and the count is still 0; users have to add their reference
  // themselves.
  EXPECT_EQ(v->refCount, 0);
  // A destroyed template answers none.
  host::Object::DestroyImmediate(bone);
  EXPECT_FALSE(mgr_->TryGetCacheBone("hero_bone"));
}

TEST_F(ModelResourceManagerTest, CountsAndRepeatedCaching) {
  auto first = CacheTexture("tex");
  // Puts 30 s between the two cachings, so a refreshed time would show.
  Advance(30);
  auto second = host::Texture2D::Create(1, 1, host::TextureFormat::RGBA32, false, "tex");
  mgr_->SetResCache(second, Type::TextureType, "tex", EntityType::MainRole);
  // The first object stays under the name; caching again replaces neither it nor its times.
  EXPECT_EQ(mgr_->TryGetCacheTexture2D("tex"), first);
  std::shared_ptr<ModelResourceManager::ResValue> v;
  ASSERT_TRUE(mgr_->FindResValue({Type::TextureType, "tex"}, v));
  EXPECT_FLOAT_EQ(v->lastUseTime, 0);  // not refreshed
  // The 60 s of the manager less this 60 make the texture's keep time of 0.
  EXPECT_FLOAT_EQ(v->extraCacheTime, -60);
  // A texture is not a material, and the same name of another type is another key.
  EXPECT_FALSE(mgr_->TryGetCacheMaterial("tex"));
  EXPECT_FALSE(Cached(Type::MaterialType, "tex"));

  mgr_->AddResRefCount(Type::TextureType, "tex");
  mgr_->SubResRefCount(Type::TextureType, "tex");
  // One more release than there were references: the count stops at 0 and does not go negative.
  mgr_->SubResRefCount(Type::TextureType, "tex");
  EXPECT_EQ(v->refCount, 0);
  // The test holds the live entry, so it sees the change: the release set the last use to the
  // clock's 30, and the keep time starts again from there.
  EXPECT_FLOAT_EQ(v->lastUseTime, 30);

  EXPECT_FALSE(mgr_->AddResRefCount({Type::MaterialType, "missing"}));
  EXPECT_EQ(Logged("ModelResourceManager AddResRefCount failed, reskey not in cache nor resvalue "
                   "is null, resType=MaterialType, resName=missing, resValue="),
            1);
  mgr_->SubResRefCount(Type::MaterialType, "missing");
  // A reference to a missing entry must not create one. This second call comes after the log line
  // was counted, so it does not disturb that check.
  mgr_->AddResRefCount(Type::MaterialType, "missing");
  EXPECT_FALSE(Cached(Type::MaterialType, "missing"));

  // Null objects and empty names are not cached.
  mgr_->SetResCache(nullptr, Type::MaterialType, "none", EntityType::Monster);
  mgr_->SetResCache(host::Texture2D::Create(1, 1), Type::TextureType, "", EntityType::Monster);
  // What remains is the texture cached at the start.
  EXPECT_EQ(mgr_->GetResMap().size(), 1u);
}

TEST_F(ModelResourceManagerTest, AnUnreferencedEntryInUseIsReleasedAndClipSetsAreUnloaded) {
  auto run = host::AnimationClip::Create("run", 1.0f);
  auto idle = host::AnimationClip::Create("idle", 2.0f);
  // The clips are one entry under one name, so they are kept and released together.
  mgr_->SetResCache(std::vector<std::shared_ptr<host::Object>>{run, idle}, Type::AnimationType,
                    "hero_anim", EntityType::Monster);
  // Holding the result does not count as use; what protects an entry is AddResRefCount.
  auto clips = mgr_->TryGetCacheAnim("hero_anim");
  ASSERT_TRUE(clips);
  EXPECT_EQ(clips->size(), 2u);
  Frames(60);  // shown by a model all along, but nobody took a reference
  EXPECT_FALSE(mgr_->TryGetCacheAnim("hero_anim"));
  EXPECT_TRUE(run->destroyed() && idle->destroyed());
}

TEST_F(ModelResourceManagerTest, ASceneChangeMakesUnreferencedEntriesDueSooner) {
  CacheMaterial("idle_mat");
  CacheMaterial("used_mat");
  mgr_->AddResRefCount(Type::MaterialType, "used_mat");
  // Five seconds short of the 60, so the idle material goes below only because the scene change
  // brought its end forward.
  Advance(55);
  mgr_->SubCacheTimeAfterChangeScene();
  mgr_->Tick(5);
  EXPECT_FALSE(Cached(Type::MaterialType, "idle_mat"));
  // Dropping the reference starts the keep time anew at 55 s, so the pass that follows directly
  // finds this material not yet due.
  mgr_->SubResRefCount(Type::MaterialType, "used_mat");
  mgr_->Tick(5);
  EXPECT_TRUE(Cached(Type::MaterialType, "used_mat"));
}

TEST_F(ModelResourceManagerTest, SharedTexturesAndTheEndOfTheManager) {
  auto t = host::Texture2D::Create(1, 1);
  mgr_->AddCommTexture2D("white", t);
  // The first texture under a shared name stays, and a later one is ignored.
  mgr_->AddCommTexture2D("white", host::Texture2D::Create(1, 1));
  mgr_->AddCommTexture2D("none", nullptr);
  EXPECT_EQ(mgr_->GetCommTexture2D("white"), t);
  EXPECT_FALSE(mgr_->GetCommTexture2D("none"));

  auto obj = host::SceneObject::Find("ModelResourceManager");
  ASSERT_TRUE(obj);
  EXPECT_TRUE(obj->keptAcrossScenes());
  EXPECT_EQ(ModelResourceManager::GetInstance(), mgr_);
  // Destroying the object ends the manager, so mgr_ must not be used after this. GetInstance then
  // answers null and makes no new one; the Reset in SetUp gives the next test its own.
  host::Object::DestroyImmediate(obj);
  EXPECT_EQ(ModelResourceManager::GetInstance(), nullptr);
  EXPECT_FALSE(host::SceneObject::Find("ModelResourceManager"));
}

}  // namespace
}  // namespace orv::test
