// A model's life through the model manager: the spawn choice, building and installing the
// object, the success callbacks, dummy objects, part changes and destruction with pooling.
#include "engine/models/model_data.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/models/model_hierarchy_manager.h"
#include "engine/models/no_skin_object_spawn.h"
#include "tests/engine/models/model_env.h"

namespace orv {
namespace {

using Kind = ModelData::SpawnKind;

// Runs with a known monster layer. The layer is a global setting, so the old value is saved before
// the change and restored before the base environment goes away.
class ModelDataTest : public test::ModelEnv {
 protected:
  void SetUp() override {
    ModelEnv::SetUp();
    saved_layer_ = CommonConst::MonsterLayer;
    CommonConst::MonsterLayer = 10;
  }
  void TearDown() override {
    CommonConst::MonsterLayer = saved_layer_;
    ModelEnv::TearDown();
  }
  int saved_layer_ = 0;
};

// Covers the order of the spawn rules first, then what happens when the chosen spawn gets a
// description it cannot build from.
TEST_F(ModelDataTest, ChoosesItsSpawnByTheFirstMatchingRule) {
  struct Case {
    const char* name;
    std::string kiton;
    int parts;
    bool scene_article;
    std::string anim;
    EntityType type;
    Kind kind;
  };
  // The first rows also satisfy a later rule, so a changed order shows up: the first has a
  // ready-made name and two parts and must give Kiton, the second has two parts and the article
  // flag and must give MultiSkin.
  const Case cases[] = {
      {"ready-made before parts", "k1", 2, false, "", EntityType::Item, Kind::Kiton},
      {"two parts before the article flag", "", 2, true, "", EntityType::MainRole, Kind::MultiSkin},
      {"article flag before the animation", "", 1, true, "run", EntityType::Monster,
       Kind::SceneArticle},
      {"one part with an animation", "", 1, false, "run", EntityType::Monster, Kind::SingleSkin},
      {"a scene object by its type", "", 0, false, "", EntityType::SceneObject,
       Kind::SceneArticleByType},
      {"a scene article by its type", "", 1, false, "", EntityType::SceneArticle,
       Kind::SceneArticleByType},
      {"anything else", "", 0, false, "", EntityType::Monster, Kind::NoSkin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VisualPropertyInfo vpi;
    vpi.setKitonName(c.kiton);
    for (int i = 0; i < c.parts; ++i) vpi.addPartElement("p" + std::to_string(i), "m", "t");
    vpi.SetUseSceneArticle(c.scene_article);
    vpi.setNomalAnim(c.anim);
    // ChooseSpawn decides from the description and the entity type alone, so no model or bundle is
    // needed here.
    EXPECT_EQ(ModelData::ChooseSpawn(vpi, c.type), c.kind);
  }

  // Invalid descriptions build nothing and call nothing; the models stay registered.
  auto article = Create(7, EntityType::SceneObject, std::make_shared<VisualPropertyInfo>());
  // Both descriptions are empty, so only the entity type differs: scene key 7 goes to the scene
  // article spawn and 8 to the unskinned one, each with its own message.
  auto monster = Create(8, EntityType::Monster, std::make_shared<VisualPropertyInfo>());
  Frames(3);
  EXPECT_EQ(Logged("Create SceneArticleObject failed:invalid VisualPropertyInfo sceneKey = 7"), 1);
  EXPECT_EQ(Logged("Create NoSkinObject failed:invalid VisualPropertyInfo sceneKey = 8"), 1);
  EXPECT_TRUE(called_.empty());
  EXPECT_FALSE(monster->IsCreateSucced());
  EXPECT_EQ(manager_->GetModelDataCount(), 2);
}

TEST_F(ModelDataTest, InstallsTheBuiltObjectAndReportsInCreationOrderOnce) {
  ServeNoSkin("monster", "m1", "m1_mat");
  // All three models share one template key. The first starts the load, and the third is destroyed
  // before anything has arrived, so key 3 must be missing from called_.
  auto first = Create(1, EntityType::Monster, NoSkin("m1", "m1_mat"));
  auto second = Create(2, EntityType::Monster, NoSkin("m1", "m1_mat"));  // waits on the factory
  auto gone = Create(3, EntityType::Monster, NoSkin("m1", "m1_mat"));
  gone->Destroy();

  int frames = 0;
  // The steps are run by hand instead of through Frames, so that the installed state can be read
  // between the update and the late update. The limit of 20 ends the loop if the load never
  // finishes; the check of called_ below then fails.
  while (called_.empty() && frames++ < 20) {
    host::Host::Frame(0.033);
    manager_->OnUpdate();
    const bool installed = first->IsInstanceObjValid();
    manager_->OnLateUpdate();
    // The callback arrives in the first late step after the object is installed, not before.
    EXPECT_EQ(!called_.empty(), installed);
    if (auto* m = BatchManager::instance()) m->OnLateUpdate();
  }
  // Lets the second model finish, and would reveal a success callback that ran twice.
  Frames(3);
  EXPECT_EQ(called_, (std::vector<int>{1, 2}));

  auto obj = first->GetInstanceObj();
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->name(), first->GetTemplateKey() + "_1");
  EXPECT_EQ(obj->transform()->parent(), ModelHierarchyManager::Instance().GetModelInstanceRoot());
  // The value SetUp gave MonsterLayer: the layer follows the entity type.
  EXPECT_EQ(obj->layer(), 10);
  auto collider = obj->GetComponent<host::BoxCollider>();
  ASSERT_NE(collider, nullptr);
  EXPECT_FALSE(collider->isTrigger());
  EXPECT_EQ(obj->GetComponent<host::MeshRenderer>()->sharedMaterial()->name(), "m1");
  // Installing also links the object to its model; picking an object on screen depends on this
  // link.
  EXPECT_EQ(manager_->GetModelDataByObject(obj), first);
  // Models of one template share the loaded resources but never the object itself.
  EXPECT_NE(second->GetInstanceObj(), obj);
  EXPECT_EQ(first->GetVisualInfo(), first->GetVPI()->GetInfo());
}

TEST_F(ModelDataTest, AnUnskinnedObjectIsParkedForTheNextModelOfItsKey) {
  ServeNoSkin("monster", "m1", "m1_mat");
  auto first = Create(1, EntityType::Monster, NoSkin("m1", "m1_mat"));
  ASSERT_TRUE(FramesUntilCreated(first));
  auto obj = first->GetInstanceObj();
  // Destroy without an argument parks the object for reuse, whereas Destroy(false) at the end of
  // the test really destroys it.
  first->Destroy();
  EXPECT_TRUE(host::Alive(obj));
  EXPECT_EQ(manager_->GetModelDataCount(), 0);
  // The link has to go when the object is parked, or a lookup by the reused object would lead to
  // the model that gave it up.
  EXPECT_EQ(manager_->GetModelDataByObject(obj), nullptr);
  // The local pointer keeps the model alive but not its identity: after Destroy it must no longer
  // be used as the entity's model.
  EXPECT_EQ(first->GetId(), -1) << "the pool reset it";

  auto next = Create(2, EntityType::Monster, NoSkin("m1", "m1_mat"));
  ASSERT_TRUE(FramesUntilCreated(next));
  // The same object comes back, so whatever parking changed has to be undone: it is active again,
  // sits under the instance root and carries the new model's name, ending in "_2" where it was
  // "_1".
  EXPECT_EQ(next->GetInstanceObj(), obj);
  EXPECT_TRUE(obj->activeSelf());
  EXPECT_EQ(obj->transform()->parent(), ModelHierarchyManager::Instance().GetModelInstanceRoot());
  EXPECT_EQ(obj->name(), next->GetTemplateKey() + "_2");

  next->Destroy(false);
  EXPECT_FALSE(host::Alive(obj));
}

TEST_F(ModelDataTest, AMissingBundleShowsTheDummyUntilTheDownloadArrives) {
  AddDummy(ObjectSpawn::CircleShadowResPath);
  // A held bundle does not arrive until Deliver is called below, which keeps the model in its
  // waiting state for as long as the test needs.
  ServeNoSkin("monster", "m2", "m2_mat", {}, /*held=*/true);
  auto model = Create(4, EntityType::Monster, NoSkin("m2", "m2_mat"));
  Frames(3);
  // IsCreateSucced is already true for a dummy, so by itself it does not tell that the real object
  // exists. The success callback does wait for the real object here, because the model was not
  // created with the dummy option.
  EXPECT_TRUE(model->IsCreateSucced());
  EXPECT_TRUE(model->IsUsingDummy());
  EXPECT_EQ(model->GetInstanceObj(), nullptr) << "a dummy object is no valid object";
  EXPECT_TRUE(called_.empty());

  // What was attached to the dummy moves to the real object; the skeleton stays behind.
  auto dummy = model->GetInstance()->InstanceObject();
  // The position and scale are unusual on purpose: the move must keep the local values, and
  // default ones would not show a reset.
  auto fx = host::SceneObject::Create("fx");
  fx->transform()->SetParent(dummy->transform(), false);
  fx->transform()->SetLocalPosition(host::Vector3(0, 2, 0));
  fx->transform()->SetLocalScale(host::Vector3(3, 3, 3));
  // Like fx this is a bare child of the dummy; its name is what makes it count as skeleton.
  auto bip = host::SceneObject::Create("BIP_root");
  bip->transform()->SetParent(dummy->transform(), false);

  downloads_->Deliver();
  ASSERT_TRUE(FramesUntilCreated(model));
  Frames(2);
  EXPECT_EQ(called_, std::vector<int>{4});
  auto real = model->GetInstanceObj();
  EXPECT_NE(real, dummy);
  EXPECT_EQ(fx->transform()->parent(), real->transform());
  EXPECT_EQ(fx->transform()->localPosition(), host::Vector3(0, 2, 0));
  EXPECT_EQ(fx->transform()->localScale(), host::Vector3(3, 3, 3));
  // Left on the dummy, the skeleton is destroyed together with it.
  EXPECT_FALSE(host::Alive(bip));
  EXPECT_FALSE(host::Alive(dummy));
}

TEST_F(ModelDataTest, TheDummyOptionReportsOnTheDummyAndSwitchesBackOnRequest) {
  AddDummy(ObjectSpawn::CircleShadowResPath);
  ServeNoSkin("monster", "m3", "m3_mat");
  // With the dummy option the dummy counts as the finished object, so the success callback runs on
  // it and does not wait for the real resources.
  auto model = manager_->CreateModelData(
      5, EntityType::Monster, {}, NoSkin("m3", "m3_mat"), /*useDummy=*/true, {},
      [this](std::shared_ptr<ModelData> m) { called_.push_back(m->GetSceneKey()); });
  EXPECT_TRUE(model->IsCreateSucced()) << "the dummy is there at once";
  // Nothing has been queued: the real resources are not requested until UseBackNormalRes asks for
  // them.
  EXPECT_EQ(BatchManager::instance()->pendingBatchCount(), 0);
  Frames(2);
  EXPECT_EQ(called_, std::vector<int>{5});
  EXPECT_TRUE(model->IsUsingDummy());

  // Parts cannot change on a dummy object.
  model->ChangeElement(NoSkin("m9", "m9_mat"), {});
  EXPECT_EQ(Logged("Model resources not load complete yet, can't start changeElement!!!, "
                   "scenekey=5"),
            1);

  // The model leaves the dummy state at once, while the real object is still loading; the wait
  // below is for that object.
  model->UseBackNormalRes({});
  EXPECT_FALSE(model->IsUsingDummy());
  ASSERT_TRUE(FramesUntilCreated(model));
  Frames(2);
  EXPECT_EQ(called_, std::vector<int>{5}) << "the success callback ran once";
  // Proves that the real resources are in place and not merely that the dummy flag was cleared.
  EXPECT_EQ(model->GetInstanceObj()->GetComponent<host::MeshRenderer>()->sharedMaterial()->name(),
            "m3");
  // Not on the dummy any more: a second request changes nothing.
  model->UseBackNormalRes({});
  EXPECT_FALSE(model->IsUsingDummy());
}

TEST_F(ModelDataTest, APartChangeOfAModelWithoutChangeablePartsIsRefused) {
  ServeNoSkin("monster", "m1", "m1_mat");
  auto model = Create(6, EntityType::Monster, NoSkin("m1", "m1_mat"));
  ASSERT_TRUE(FramesUntilCreated(model));
  // Only the multi-part spawn changes parts: accepting the change would leave it pending for
  // ever and refuse every later one.
  model->ChangeElement(NoSkin("m2", "m2_mat"), {});
  model->ChangeElement(NoSkin("m2", "m2_mat"), {});
  // Both calls are turned down by the same rule. Had the first one been accepted, the second would
  // log the "not finish yet" message instead, which is counted as 0 below.
  EXPECT_EQ(Logged("ChangeElement refused: the model has no changeable parts, scenekey=6"), 2);
  EXPECT_EQ(Logged("The previous changeElement not finish yet"), 0);
  EXPECT_FALSE(model->HaveChangedFashion());
}

// A model whose spawn is a test spawn, for the part-change rules of multi-part models.
class PartModel : public ModelData {
 public:
  // Puts the model straight into the state of a finished multi-part model with scene key 9.
  // Nothing is loaded and the spawn is only stored, not otherwise connected to the model.
  void Prepare(std::shared_ptr<ObjectSpawn> spawn) {
    mObjectSpawn = std::move(spawn);
    mCanChangeFashion = true;
    mCreateSucced = mCompleteCreateRealObject = true;
    mSceneKey = 9;
  }
  using ModelData::OnChangeElementComplete;
};

// Counts the requests and never reports completion itself, so a change stays pending until the
// test raises the event.
class ChangingSpawn : public test::TestSpawn {
 public:
  using TestSpawn::TestSpawn;
  void ChangeElement(const VisualPropertyInfo&) override { ++changes; }
  int changes = 0;
};

TEST_F(ModelDataTest, APendingPartChangeRefusesTheNextUntilItCompletes) {
  auto spawn = std::make_shared<ChangingSpawn>(1, 9, EntityType::MainRole);
  auto model = std::make_shared<PartModel>();
  model->Prepare(spawn);
  auto change = NoSkin("helmet", "helmet_mat");

  // An invalid description is rejected before the model is marked as changing, so the valid change
  // after it is still accepted.
  model->ChangeElement(std::make_shared<VisualPropertyInfo>(), {});
  EXPECT_EQ(Logged("ChangeElement failed:invalid VisualPropertyInfo, scenekey=9"), 1);
  model->ChangeElement(change, {});
  EXPECT_EQ(spawn->changes, 1);
  // Pending even without a Lua callback.
  model->ChangeElement(change, {});
  EXPECT_EQ(Logged("The previous changeElement not finish yet, can't start another "
                   "changeElement!!!, scenekey=9"),
            1);
  EXPECT_EQ(spawn->changes, 1);

  // Prepare did not connect the model to this event, so ChangeElement must have done it. The
  // completion records the changed fashion and clears the pending mark, which lets the next change
  // reach the spawn as number 2.
  spawn->CallLoadPartCompleteEvent();
  EXPECT_TRUE(model->HaveChangedFashion());
  model->ChangeElement(change, {});
  EXPECT_EQ(spawn->changes, 2);
}

TEST_F(ModelDataTest, AFullyCachedUnskinnedModelNeedsNoBatch) {
  // Both resources the model needs are put into the cache beforehand, the holder under "c1" and
  // the material under "c1_mat", so there is nothing left to load.
  auto holder_content = host::SceneObject::CreateTemplate("cached_body");
  holder_content->AddComponent<host::MeshRenderer>();
  auto* cache = ModelResourceManager::GetInstance();
  cache->SetResCache(
      std::make_shared<MeshHolder>("meshHolder", std::vector<std::string>{}, holder_content),
      ModelResourceManager::ResCacheType::ObjectType, "c1", EntityType::Monster);
  auto material = host::Material::Create(host::Shader::Create("Test/Model"), "c1");
  cache->SetResCache(material, ModelResourceManager::ResCacheType::MaterialType, "c1_mat",
                     EntityType::Monster);

  auto model = Create(11, EntityType::Monster, NoSkin("c1", "c1_mat"));
  EXPECT_EQ(BatchManager::instance()->pendingBatchCount(), 0);
  auto factory = factories_->GetTemplateFactory(model->GetTemplateKey());
  ASSERT_NE(factory, nullptr);
  // Ready before any frame has run: the template is built during creation when everything is
  // cached.
  EXPECT_TRUE(factory->IsReady());
  ASSERT_TRUE(FramesUntilCreated(model, 2));
  // Compares the pointers, not the names: the object shares the cached material and has no copy of
  // it.
  EXPECT_EQ(model->GetInstanceObj()->GetComponent<host::MeshRenderer>()->sharedMaterial(),
            material);
  // The template holds its cache entries.
  std::shared_ptr<ModelResourceManager::ResValue> value;
  ASSERT_TRUE(
      cache->FindResValue(ModelResourceManager::ResCacheType::MaterialType, value, "c1_mat"));
  // The one reference belongs to the template; without it the cache would count the material as
  // unused while models still show it.
  EXPECT_EQ(value->refCount, 1);
}

TEST_F(ModelDataTest, AHolderCachedWhileLoadingIsUsedAndItsLoaderSkipped) {
  ServeNoSkin("monster", "m1", "m1_mat");
  // The batch, with loaders for both mesh and material, is set up here, before the holder below
  // gets into the cache.
  auto model = Create(12, EntityType::Monster, NoSkin("m1", "m1_mat"));
  // The holder arrives in the cache (another model's load) before this batch completes.
  auto content = host::SceneObject::CreateTemplate("from_cache");
  content->AddComponent<host::MeshRenderer>();
  // Only the cached content has this child, so finding it on the built object tells which of the
  // two holders was used.
  host::SceneObject::Create("marker")->transform()->SetParent(content->transform(), false);
  ModelResourceManager::GetInstance()->SetResCache(
      std::make_shared<MeshHolder>("meshHolder", std::vector<std::string>{}, content),
      ModelResourceManager::ResCacheType::ObjectType, "m1", EntityType::Monster);
  ASSERT_TRUE(FramesUntilCreated(model));
  auto obj = model->GetInstanceObj();
  EXPECT_NE(obj->transform()->Find("marker"), nullptr);
  // The material still came from its own loader, the one after the skipped mesh loader.
  EXPECT_EQ(obj->GetComponent<host::MeshRenderer>()->sharedMaterial()->name(), "m1");
}

TEST_F(ModelDataTest, BonesMissingFromTheSkeletonTakeItsRootAndKeepTheOthersInPlace) {
  // The mesh names three bones, but the skeleton served next has only the first and the last of
  // them.
  ServeNoSkin("monster", "m5", "m5_mat", {"Bip_Root", "Bip_Lost", "Bip_Spine"});
  ServeSkeleton("monster", "m5_bone", {"Bip_Root", "Bip_Spine"});
  auto model = Create(13, EntityType::Monster, NoSkin("m5", "m5_mat", "m5_bone"));
  ASSERT_TRUE(FramesUntilCreated(model));
  auto obj = model->GetInstanceObj();
  auto skinned = obj->GetComponent<host::SkinnedMeshRenderer>();
  ASSERT_NE(skinned, nullptr);
  const auto bones = skinned->bones();
  // Vertices refer to bones by their index in this list, so a missing bone must keep its slot. If
  // Bip_Lost were dropped, Bip_Spine would move from index 2 to 1 and the vertices would follow
  // the wrong bones.
  ASSERT_EQ(bones.size(), 3u);
  EXPECT_EQ(bones[0]->sceneObject()->name(), "Bip_Root");
  EXPECT_EQ(bones[1]->sceneObject()->name(), "characterbase(Clone)");
  EXPECT_EQ(bones[2]->sceneObject()->name(), "Bip_Spine");
  EXPECT_TRUE(bones[2]->IsChildOf(obj->transform().get())) << "the skeleton joins the mesh";
  EXPECT_EQ(Logged("NoSkinObjectSpawn bone Bip_Lost not found"), 1);
  // The installed renderer skins with the manager's quality, without shadows or probes.
  EXPECT_EQ(skinned->quality(), host::SkinQuality::Bone1);
  EXPECT_EQ(skinned->shadowCastingMode(), host::ShadowCastingMode::Off);
  EXPECT_EQ(skinned->lightProbeUsage(), host::LightProbeUsage::Off);
}

TEST_F(ModelDataTest, AReadyMadeBundleWithoutAMainObjectGivesAnEmptyObject) {
  // The description below gives the path without the "/assetbundle/android/" prefix under which
  // the bundle is served here.
  Serve("/assetbundle/android/model/kiton/k1.assetpk",
        {{"readme", "text", "readme.txt", test::Bytes("not an object")}});
  auto vpi = std::make_shared<VisualPropertyInfo>();
  vpi->setKitonName("model/kiton/k1.assetpk");
  auto model = Create(14, EntityType::Item, vpi);
  ASSERT_TRUE(FramesUntilCreated(model));
  auto obj = model->GetInstanceObj();
  // The creation still succeeds, with a bare object that has neither children nor a renderer, so
  // callers must not count on a renderer being there.
  EXPECT_EQ(obj->transform()->childCount(), 0);
  EXPECT_EQ(obj->GetComponent<host::MeshRenderer>(), nullptr);

  // A bundle that fails to load leaves the factory empty, so the next model loads it again.
  auto missing = std::make_shared<VisualPropertyInfo>();
  missing->setKitonName("model/kiton/none.assetpk");
  // No bundle is served under this path, so the load fails.
  auto lost = Create(15, EntityType::Item, missing);
  Frames(4);
  auto factory = factories_->GetTemplateFactory(lost->GetTemplateKey());
  ASSERT_NE(factory, nullptr);
  // The factory itself stays registered under its key after the failure; only its template is
  // missing.
  EXPECT_TRUE(factory->IsEmpty());
  EXPECT_FALSE(lost->IsCreateSucced());
}

}  // namespace
}  // namespace orv
