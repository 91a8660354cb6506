// Skinned models through the model manager: single-part builds (the part key, the skeleton's
// clips, sub-animation sets, material changes, the bone bind) and multi-part builds (the merge,
// cached builds, part changes and in-place rebuilds), over small bundles written on the spot.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/common_const.h"
#include "tests/engine/models/skin_env.h"

namespace orv {
namespace {

using test::PartSpec;

// Checks how skinned models are put together and changed, by comparing what the spawn, the
// instance and the resource cache report with what the bundles contain. Each model test first
// serves its bundles in the directory its entity type reads, "monster" or "characters", then
// creates a model from a part description and steps frames until the object exists. Assertions
// then read the renderer's mesh, bones and materials, the clip count, the cache's reference counts
// and the number of bundles loaded. Frames matter throughout, because loads and the destruction of
// part copies finish only as frames pass, so a check made before a frame step tests something
// different from one made after it.
class SkinSpawnTest : public test::SkinEnv {};

// --- Single part ---

TEST_F(SkinSpawnTest, ASinglePartIsStoredAsBodyAndSkinnedToTheSkeleton) {
  ServeHeroBones("monster", "m_bone");
  ServeClips("monster", "m_anim", {"idle", "run"});
  // The holder lists Bip_Spine before its parent Bip_Root on purpose. The renderer's bones must
  // follow the holder's order, since the mesh refers to bones by index, and the reversed pair
  // would expose a build that used the skeleton's order instead.
  ServePart("monster", "m_armor", {"Bip_Spine", "Bip_Root"});
  ServeMat("monster", "m_armor_mat");
  auto model = Create(1, EntityType::Monster,
                      Parts("m_bone", "m_anim", {{"Armor", "m_armor", "m_armor_mat"}}));
  auto* spawn = dynamic_cast<SingleSkinObjectSpawn*>(model->GetObjectSpawn());
  ASSERT_NE(spawn, nullptr);
  ASSERT_TRUE(FramesUntilCreated(model));
  EXPECT_EQ(called_, std::vector<int>{1});
  ASSERT_EQ(spawn->CurrentConfiguration()->size(), 1u);
  EXPECT_NE(spawn->FindPart("body"), nullptr);
  // The description calls the part Armor, yet a lookup under that name finds nothing. Code that
  // addresses the part of a single-part model later has to ask for body.
  EXPECT_EQ(spawn->FindPart("armor"), nullptr);

  auto skin = SkinOf(model);
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->sharedMesh()->name(), "m_armor_mesh");
  EXPECT_EQ(BoneNames(*skin), (std::vector<std::string>{"Bip_Spine", "Bip_Root"}));
  // The material carries the name of the asset inside the bundle, which ServeMat makes by dropping
  // the "_mat" suffix: bundle m_armor_mat holds asset m_armor. Cache entries, in contrast, go by
  // the bundle name with its suffix.
  EXPECT_EQ(MaterialNames(*skin), std::vector<std::string>{"m_armor"});
  auto animation = model->GetInstanceObj()->GetComponent<host::Animation>();
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->GetClipCount(), 2);
  // The skeleton is never cached by the single-part kind; the clip set is, with one reference.
  EXPECT_EQ(Refs(Cache::ScenodeType, "m_bone"), -1);
  EXPECT_EQ(Refs(Cache::AnimationType, "m_anim"), 1);
  // The part's copy is gone at the end of the frame.
  Frame();
  EXPECT_EQ(model->GetInstanceObj()->transform()->Find("m_armor(Clone)"), nullptr);
}

TEST_F(SkinSpawnTest, ASkeletonThatHoldsClipsGetsNoneFromTheSetAndTakesNoReference) {
  ServeHeroBones("monster", "m_bone", /*ownClip=*/true);
  ServeClips("monster", "m_anim", {"idle", "run"});
  ServePart("monster", "m_body", {"Bip_Root"});
  ServeMat("monster", "m_body_mat");
  auto model =
      Create(2, EntityType::Monster, Parts("m_bone", "m_anim", {{"body", "m_body", "m_body_mat"}}));
  ASSERT_TRUE(FramesUntilCreated(model));
  auto animation = model->GetInstanceObj()->GetComponent<host::Animation>();
  ASSERT_NE(animation, nullptr);
  // Only the skeleton's own clip is there. Had the set been added as well, the count would be 3:
  // own, idle and run.
  EXPECT_EQ(animation->GetClipCount(), 1);
  EXPECT_NE(animation->GetClip("own"), nullptr);
  // Zero differs from the -1 that Refs gives for an absent entry: the clip set was loaded and
  // cached, but no one holds it. Counting a reference here would keep the set in the cache for a
  // model that does not use it.
  EXPECT_EQ(Refs(Cache::AnimationType, "m_anim"), 0);
}

TEST_F(SkinSpawnTest, ASubAnimationSetKeepsTheListedClipsUnderItsOwnName) {
  ServeHeroBones("monster", "m_bone");
  // Four clips go in and only idle and stat are expected to come out, in their original order;
  // attack and die are filtered away.
  ServeClips("monster", "run", {"idle", "attack", "stat", "die"});
  ServePart("monster", "m_body", {"Bip_Root"});
  ServeMat("monster", "m_body_mat");
  auto vpi = Parts("m_bone", "run", {{"body", "m_body", "m_body_mat"}});
  vpi->setUseSubAnimRes();
  for (bool async : {true, false}) {
    SCOPED_TRACE(async ? "asynchronous clip load" : "synchronous clip load");
    CommonConst::OpenAsyncLoadAnimation = async;
    // Both passes ask for the same clip set. Dropping unused entries first makes the second pass
    // load it again; otherwise it could be served the run_subAnim entry of the first pass and the
    // synchronous path would go untested.
    ModelResourceManager::GetInstance()->ImmediateReleaseAllUnUsedCache();
    auto model = Create(async ? 3 : 4, EntityType::Monster, vpi);
    ASSERT_TRUE(FramesUntilCreated(model));
    auto cached = ModelResourceManager::GetInstance()->TryGetCacheAnim("run_subAnim");
    ASSERT_TRUE(cached.has_value());
    std::vector<std::string> names;
    for (const auto& clip : *cached) names.push_back(clip->name());
    EXPECT_EQ(names, (std::vector<std::string>{"idle", "stat"}));
    // The filtered list must not be filed under the plain name, or a model that wants the whole
    // run set would find two clips where it expects four.
    EXPECT_FALSE(ModelResourceManager::GetInstance()->TryGetCacheAnim("run").has_value());
    EXPECT_EQ(model->GetInstanceObj()->GetComponent<host::Animation>()->GetClipCount(), 2);
    EXPECT_EQ(Refs(Cache::AnimationType, "run_subAnim"), 1);
    // Gives up the model's hold on run_subAnim, which the release at the top of the next pass
    // needs, as it clears only what is unused.
    model->Destroy(false);
  }
  // The switch is static and the loop leaves it false. Tests further down count on the
  // asynchronous load, above all the frame-by-frame trace, whose clip step takes a fixed number of
  // frames.
  CommonConst::OpenAsyncLoadAnimation = true;
}

TEST_F(SkinSpawnTest, AMaterialChangeAnswersFalseOnTheDummyAndAppliesACachedMaterialAtOnce) {
  // A spawn built directly as a dummy, with no model or bundles behind it, so the refusal comes
  // from the spawn itself and not from a missing resource.
  SingleSkinObjectSpawn dummy(1, 1, EntityType::Monster, /*useDummy=*/true, false);
  EXPECT_FALSE(dummy.ChangeMaterial("m_gold_mat"));

  ServeHeroBones("monster", "m_bone");
  ServeClips("monster", "m_anim", {"idle"});
  ServePart("monster", "m_body", {"Bip_Root"});
  ServeMat("monster", "m_body_mat");
  ServeMat("monster", "m_gold_mat", "Test/Other");
  auto model =
      Create(5, EntityType::Monster, Parts("m_bone", "m_anim", {{"body", "m_body", "m_body_mat"}}));
  ASSERT_TRUE(FramesUntilCreated(model));
  auto* spawn = model->GetObjectSpawn();
  // From its bundle, then (cached) at once.
  EXPECT_TRUE(spawn->ChangeMaterial("m_gold_mat"));
  // The return value of ChangeMaterial only says that the request was accepted. On the first use
  // of m_gold_mat the bundle still has to load, so the renderer is looked at a few frames later.
  Frames(3);
  EXPECT_EQ(MaterialNames(*SkinOf(model)), std::vector<std::string>{"m_gold"});
  EXPECT_EQ(Refs(Cache::MaterialType, "m_gold_mat"), 1);
  EXPECT_TRUE(spawn->ChangeMaterial("m_body_mat"));
  // No frame runs between the call and this check. The body material is still cached from the
  // build, so the swap has to be done by the time ChangeMaterial returns.
  EXPECT_EQ(MaterialNames(*SkinOf(model)), std::vector<std::string>{"m_body"});
}

// --- Bone binding ---

TEST_F(SkinSpawnTest, TwinBonesBindTheFirstInASinglePartAndTheLastInAMerge) {
  // Two transforms named Bip_Hand: under Bip_Spine first, under Bip_Weapon later.
  const std::string twins = R"([{"name": "Bip_Root", "children": [
      {"name": "Bip_Spine", "children": [{"name": "Bip_Hand"}]},
      {"name": "Bip_Weapon", "children": [{"name": "Bip_Hand"}]}]}])";
  // The same skeleton is served twice because the two cases read different directories: Monster
  // takes "monster" and MainRole takes "characters".
  ServeBones("monster", "twin_bone", twins);
  ServeBones("characters", "twin_bone", twins);
  for (const char* dir : {"monster", "characters"}) {
    ServeClips(dir, "twin_anim", {"idle"});
    ServePart(dir, "twin_body", {"Bip_Hand"});
    ServeMat(dir, "twin_body_mat");
    // The cape exists only to give the second case two parts, which turns the build into a merge.
    // It binds Bip_Root, so it adds no further use of the doubled name.
    ServePart(dir, "twin_cape", {"Bip_Root"});
    ServeMat(dir, "twin_cape_mat");
  }
  struct Case {
    const char* name;
    EntityType type;
    std::vector<PartSpec> parts;
    const char* parent;
  } cases[] = {
      {"single part", EntityType::Monster, {{"body", "twin_body", "twin_body_mat"}}, "Bip_Spine"},
      {"merge",
       EntityType::MainRole,
       {{"body", "twin_body", "twin_body_mat"}, {"cape", "twin_cape", "twin_cape_mat"}},
       "Bip_Weapon"},
  };
  int key = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = Create(++key, c.type, Parts("twin_bone", "twin_anim", c.parts));
    ASSERT_TRUE(FramesUntilCreated(model));
    auto bones = SkinOf(model)->bones();
    ASSERT_FALSE(bones.empty());
    EXPECT_EQ(bones[0]->sceneObject()->name(), "Bip_Hand");
    // Both candidates are called Bip_Hand, so the name check above cannot tell them apart; only
    // the parent shows which one was bound. Changing the search order of either path would move
    // skin to another limb on skeletons with repeated names.
    EXPECT_EQ(bones[0]->parent()->sceneObject()->name(), c.parent);
  }
}

// A bone name the skeleton lacks used to be skipped, so every later bone shifted and the skin
// bound to the wrong bones.
TEST_F(SkinSpawnTest, ABoneMissingFromTheSkeletonTakesTheRootAndKeepsTheOthersInPlace) {
  ServeHero();
  ServePart("characters", "tail", {"Bip_Root", "Bip_Tail", "Bip_Hand"});
  ServeMat("characters", "tail_mat");
  auto model =
      Create(20, EntityType::MainRole,
             Parts("hero_bone", "hero_anim",
                   {{"body", "hero_body", "hero_body_mat"}, {"tail", "tail", "tail_mat"}}));
  ASSERT_TRUE(FramesUntilCreated(model));
  auto skin = SkinOf(model);
  // The merged list is the parts' lists joined end to end, with repeats kept: two bones from the
  // body, then three from the tail. Bip_Tail is the tail's index 1, so it lands at 2 + 1 = 3 and
  // Bip_Hand stays at 4. Skipping it would pull Bip_Hand down to 3.
  EXPECT_EQ(BoneNames(*skin),
            (std::vector<std::string>{"Bip_Root", "Bip_Spine", "Bip_Root",
                                      model->GetInstanceObj()->name(), "Bip_Hand"}));
  // Compares the transform itself, since a name alone could also belong to another object.
  EXPECT_EQ(skin->bones()[3], model->GetInstanceObj()->transform());
  EXPECT_EQ(Logged("SkinObjectSpawn bone Bip_Tail not found"), 1);
}

// --- Multi part ---

TEST_F(SkinSpawnTest, AMergeDrawsEverySubMeshWithItsOwnMaterialAndWarnsOnShadersOnlyForRoles) {
  struct Case {
    const char* name;
    EntityType type;
    const char* dir;
    int warnings;
  } cases[] = {
      {"main role", EntityType::MainRole, "characters", 1},
      {"monster", EntityType::Monster, "monster", 0},
  };
  int key = 30;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Logged counts over everything collected so far, so the first case's warning would otherwise
    // be counted again in the second.
    logs_.clear();
    ServeHeroBones(c.dir, "mix_bone");
    ServeClips(c.dir, "mix_anim", {"idle"});
    ServePart(c.dir, "mix_body", {"Bip_Root"}, /*subMeshes=*/2);
    ServeMat(c.dir, "mix_body_mat");
    ServePart(c.dir, "mix_glow", {"Bip_Spine"});
    ServeMat(c.dir, "mix_glow_mat", "Test/Other");
    auto model =
        Create(++key, c.type,
               Parts("mix_bone", "mix_anim",
                     {{"body", "mix_body", "mix_body_mat"}, {"glow", "mix_glow", "mix_glow_mat"}}));
    ASSERT_TRUE(FramesUntilCreated(model));
    EXPECT_EQ(Logged("不一样的材质无法合并"), c.warnings);
    // Combining is off in both cases; the entity type decides only whether the difference in
    // shaders is reported.
    EXPECT_FALSE(MultiOf(model)->CombineEnabled());
    auto skin = SkinOf(model);
    // Two sub-meshes of the body plus one of the glow. They stay separate because the parts'
    // materials use different shaders.
    ASSERT_EQ(skin->sharedMesh()->subMeshCount(), 3);
    // The body's two sub-meshes have one material, so only the first two sub-meshes are drawn
    // with the body's and glow's materials: the k-th sub-mesh takes the k-th material.
    EXPECT_EQ(MaterialNames(*skin), (std::vector<std::string>{"mix_body", "mix_glow"}));
    // Each sub-mesh entry brings its mesh's vertices along: 2 x 6 + 3.
    EXPECT_EQ(skin->sharedMesh()->vertices().size(), 15u);
    EXPECT_TRUE(skin->sharedMesh()->name().ends_with("_newMesh"));
    // The check runs once: a later merge of the same spawn says nothing more.
    MultiOf(model)->CombineScenode(model->GetInstanceObj(), true);
    EXPECT_EQ(Logged("不一样的材质无法合并"), c.warnings);
  }
}

// A part whose skinned renderer sits on a child of its mesh object used to leave the copy's root
// behind on every merge: only the renderer's own object was destroyed.
TEST_F(SkinSpawnTest, APartWithItsRendererOnAChildLeavesNoCopyBehind) {
  // Serves the same three assets as ServePart, except that the template's root has no renderer and
  // a child named skin carries it. The copy's root and the renderer's object are therefore two
  // different objects, and both have to go.
  auto serve_nested = [&](const std::string& mesh, const std::string& bone) {
    Serve(
        PathOf("monster", mesh),
        {{mesh + "_mesh", "mesh", "mesh.json",
          test::Bytes(R"({"vertices": [0, 0, 0, 1, 0, 0, 0, 1, 0], "subMeshes": [[0, 1, 2]]})")},
         {mesh, "template", "part.json",
          test::Bytes(
              R"({"name": ")" + mesh + R"(", "children": [{"name": "skin", "components": [)" +
              R"({"type": "SkinnedMeshRenderer", "data": {"mesh": ")" + mesh + R"(_mesh"}}]}]})")},
         {"meshHolder", "meshholder", "holder.json",
          test::Bytes(R"({"BoneContent": [")" + bone + R"("], "MeshContent": ")" + mesh +
                      R"("})")}});
    ServeMat("monster", mesh + "_mat");
  };
  ServeHeroBones("monster", "n_bone");
  ServeClips("monster", "n_anim", {"idle"});
  serve_nested("n_cape", "Bip_Spine");
  serve_nested("n_hood", "Bip_Root");
  struct Case {
    const char* what;
    std::vector<PartSpec> parts;
  };
  int id = 70;
  for (const Case& c :
       {Case{"single part", {{"cape", "n_cape", "n_cape_mat"}}},
        Case{"merge", {{"cape", "n_cape", "n_cape_mat"}, {"hood", "n_hood", "n_hood_mat"}}}}) {
    SCOPED_TRACE(c.what);
    auto model = Create(++id, EntityType::Monster, Parts("n_bone", "n_anim", c.parts));
    ASSERT_TRUE(FramesUntilCreated(model));
    auto skin = SkinOf(model);
    ASSERT_NE(skin, nullptr);
    // Each part is one triangle, so the single part gives 3 vertices and the merge gives 6.
    EXPECT_EQ(skin->sharedMesh()->vertices().size(), 3 * c.parts.size());
    // Destruction takes effect at the end of a frame, so the copies may still be found before this
    // step.
    Frame();
    EXPECT_EQ(host::SceneObject::Find("n_cape(Clone)"), nullptr);
    EXPECT_EQ(host::SceneObject::Find("n_hood(Clone)"), nullptr);
    // Looks for the child that held the renderer, while the two checks above look for the roots of
    // the copies. Together they show that the whole copy went, not just one end of it.
    EXPECT_EQ(host::SceneObject::Find("skin"), nullptr);
    EXPECT_TRUE(host::Alive(model->GetInstanceObj()));
  }
}

TEST_F(SkinSpawnTest, AFullyCachedMultiPartModelIsReadyInsideItsCreation) {
  ServeHero();
  auto first = Create(40, EntityType::MainRole, Hero());
  ASSERT_TRUE(FramesUntilCreated(first));
  // Taken once the first model is complete, so any later rise would come from the second model
  // alone.
  const int loaded = BundlesLoaded();
  // Other parts order, other key: a build of its own, from the cache alone.
  auto second =
      Create(41, EntityType::MainRole,
             Parts("hero_bone", "hero_anim",
                   {{"weapon", "sword", "sword_mat"}, {"body", "hero_body", "hero_body_mat"}}));
  ASSERT_NE(second->GetTemplateKey(), first->GetTemplateKey());
  auto factory = factories_->GetTemplateFactory(second->GetTemplateKey());
  ASSERT_NE(factory, nullptr);
  // No frame has run since Create, so the factory must have gone through its whole build inside
  // that call. The empty batch queue below confirms that nothing was left to load.
  EXPECT_TRUE(factory->IsReady());
  EXPECT_EQ(BatchManager::instance()->pendingBatchCount(), 0);
  ASSERT_TRUE(FramesUntilCreated(second, 2));
  EXPECT_EQ(BundlesLoaded(), loaded);
  EXPECT_EQ(second->GetInstanceObj()->GetComponent<host::Animation>()->GetClipCount(), 2);
  EXPECT_EQ(SkinOf(second)->sharedMesh()->subMeshCount(), 2);
  // Each template holds one reference on the shared skeleton and clips.
  EXPECT_EQ(Refs(Cache::ScenodeType, "hero_bone"), 2);
  EXPECT_EQ(Refs(Cache::AnimationType, "hero_anim"), 2);
}

TEST_F(SkinSpawnTest, APartChangeLoadsOnlyWhatChangedAndRemovesAPartNamedEmpty) {
  ServeHero();
  auto model = Create(50, EntityType::MainRole,
                      Parts("hero_bone", "hero_anim",
                            {{"body", "hero_body", "hero_body_mat"},
                             {"weapon", "sword", "sword_mat"},
                             {"helmet", "helmet", "helmet_mat"}}));
  ASSERT_TRUE(FramesUntilCreated(model));
  auto* spawn = MultiOf(model);
  const auto root = model->GetInstanceObj();
  ASSERT_EQ(SkinOf(model)->sharedMesh()->subMeshCount(), 3);
  const int loaded = BundlesLoaded();

  auto change = std::make_shared<VisualPropertyInfo>();
  // The two entries use empty names differently. An empty material with a mesh keeps the material
  // the part already has, while an empty mesh and material remove the part. The capital in Weapon
  // must not matter: a separate entry would leave three parts after the change instead of two.
  change->addPartElement("Weapon", "axe", "");
  change->addPartElement("helmet", "", "");
  model->ChangeElement(change, {});
  // The axe's mesh is not cached yet, so the change cannot be complete when the call returns.
  EXPECT_FALSE(model->HaveChangedFashion());
  Frames(4);
  ASSERT_TRUE(model->HaveChangedFashion());
  // Only the axe's mesh bundle is new. The sword's material, the body, the skeleton and the clips
  // are all reused.
  EXPECT_EQ(BundlesLoaded(), loaded + 1);
  EXPECT_EQ(spawn->CurrentConfiguration()->size(), 2u);
  EXPECT_EQ(spawn->FindPart("helmet"), nullptr);
  // The weapon kept its material; the rebuild happened on the same root.
  EXPECT_EQ(model->GetInstanceObj(), root);
  auto skin = SkinOf(model);
  EXPECT_EQ(MaterialNames(*skin), (std::vector<std::string>{"hero_body", "sword"}));
  EXPECT_EQ(BoneNames(*skin),
            (std::vector<std::string>{"Bip_Root", "Bip_Spine", "Bip_Hand", "Bip_Weapon"}));
}

// An in-place rebuild used to merge the previous merge's mesh into the new one and destroy the
// root among the part objects; merged meshes had no name, so no clean-up ever released them.
TEST_F(SkinSpawnTest, AnInPlaceRebuildKeepsItsRootAndReleasesTheMeshItMadeBefore) {
  ServeHero();
  auto model = Create(60, EntityType::MainRole, Hero());
  ASSERT_TRUE(FramesUntilCreated(model));
  const auto root = model->GetInstanceObj();
  const auto renderer = SkinOf(model);
  // Kept so that the end of the test can check that the changes did not destroy it.
  const auto templateMesh = renderer->sharedMesh();

  // Holding the meshes here keeps the pointers valid after the engine destroys a mesh, so
  // host::Alive can be asked about each of them at the end.
  std::vector<std::shared_ptr<host::Mesh>> meshes;
  // Two rounds are needed: the first replaces the template's mesh, which must survive, and only
  // the second replaces a mesh that a change made, which must be released.
  for (const char* weapon : {"axe", "sword"}) {
    auto change = std::make_shared<VisualPropertyInfo>();
    change->addPartElement("weapon", weapon, std::string(weapon) + "_mat");
    model->ChangeElement(change, {});
    Frames(4);
    ASSERT_TRUE(model->HaveChangedFashion());
    ASSERT_TRUE(host::Alive(root));
    EXPECT_EQ(model->GetInstanceObj(), root);
    // The renderer is rebuilt, not merged into itself.
    EXPECT_EQ(SkinOf(model), renderer);
    // Two parts with one sub-mesh each give 2 in both rounds. A count that grew from round to
    // round would mean the earlier merge had been fed into the new one.
    EXPECT_EQ(renderer->sharedMesh()->subMeshCount(), 2);
    EXPECT_TRUE(renderer->sharedMesh()->name().ends_with("_changeElement"));
    meshes.push_back(renderer->sharedMesh());
  }
  // The template's mesh stays with the template; the first change's mesh belonged to the model.
  EXPECT_TRUE(host::Alive(templateMesh));
  EXPECT_FALSE(host::Alive(meshes[0]));
  EXPECT_TRUE(host::Alive(meshes[1]));
}

TEST_F(SkinSpawnTest, ACachedChangeCompletesInsideTheCall) {
  ServeHero();
  auto model = Create(70, EntityType::MainRole, Hero());
  ASSERT_TRUE(FramesUntilCreated(model));
  // The axe's bundles enter the cache through another model.
  auto other =
      Create(71, EntityType::MainRole,
             Parts("hero_bone", "hero_anim",
                   {{"body", "hero_body", "hero_body_mat"}, {"weapon", "axe", "axe_mat"}}));
  ASSERT_TRUE(FramesUntilCreated(other));
  const int loaded = BundlesLoaded();
  auto change = std::make_shared<VisualPropertyInfo>();
  change->addPartElement("weapon", "axe", "axe_mat");
  model->ChangeElement(change, {});
  // Checked without stepping a frame: with mesh and material both cached, the rebuild runs within
  // ChangeElement. Callers must therefore be ready for the change to be finished as soon as the
  // call returns.
  EXPECT_TRUE(model->HaveChangedFashion());
  EXPECT_EQ(BundlesLoaded(), loaded);
  EXPECT_EQ(MaterialNames(*SkinOf(model)), (std::vector<std::string>{"hero_body", "axe"}));
}

TEST_F(SkinSpawnTest, AChangeWhoseBundleMustBeDownloadedWaitsForIt) {
  ServeHero();
  // The held bundle is not available until the downloads are delivered. The change pairs it with
  // sword_mat, which the model already uses, so the mesh is the only thing it waits for.
  ServePart("characters", "spear", {"Bip_Hand"}, 1, /*held=*/true);
  auto model = Create(75, EntityType::MainRole, Hero());
  ASSERT_TRUE(FramesUntilCreated(model));
  auto change = std::make_shared<VisualPropertyInfo>();
  change->addPartElement("weapon", "spear", "sword_mat");
  model->ChangeElement(change, {});
  Frames(6);
  // Exactly one message after six frames: the wait is reported once, not on each frame that finds
  // the bundle still absent.
  EXPECT_EQ(Logged("ChangeElement Resource not found !!! Wait for download!! ChangeElementSpawn"),
            1);
  EXPECT_FALSE(model->HaveChangedFashion());
  // While it waits, the model goes on showing its finished object and does not fall back to the
  // dummy.
  EXPECT_FALSE(model->IsUsingDummy());
  downloads_->Deliver();
  Frames(6);
  ASSERT_TRUE(model->HaveChangedFashion());
  EXPECT_EQ(SkinOf(model)->sharedMesh()->subMeshCount(), 2);
}

TEST_F(SkinSpawnTest, TheFirstChangeAfterAReusedTemplateBringsTheOldSkeletonClipsAndParts) {
  ServeHero();
  auto builder = Create(80, EntityType::MainRole, Hero());
  ASSERT_TRUE(FramesUntilCreated(builder));
  auto reuser = Create(81, EntityType::MainRole, Hero());
  ASSERT_TRUE(FramesUntilCreated(reuser));
  auto* spawn = MultiOf(reuser);
  // The second model has the same description, so it takes its object from the template the first
  // one built. Its own spawn has done no work and knows no parts, which is why the change has to
  // bring the old description along.
  ASSERT_FALSE(spawn->HaveCreatedRes());
  EXPECT_EQ(spawn->CurrentConfiguration()->size(), 0u);
  const auto before = reuser->GetInstanceObj();

  auto change = std::make_shared<VisualPropertyInfo>();
  change->addPartElement("weapon", "axe", "axe_mat");
  reuser->ChangeElement(change, {});
  Frames(4);
  ASSERT_TRUE(reuser->HaveChangedFashion());
  EXPECT_TRUE(spawn->HaveCreatedRes());
  EXPECT_EQ(spawn->BoneName(), "hero_bone");
  EXPECT_EQ(spawn->AnimName(), "hero_anim");
  EXPECT_NE(spawn->FindPart("body"), nullptr);
  const auto after = reuser->GetInstanceObj();
  ASSERT_NE(after, nullptr);
  // Here the change yields a new object, unlike a change on a model whose own spawn did the build,
  // which keeps its root. References to the old instance must be fetched again.
  EXPECT_NE(after, before);
  EXPECT_EQ(after->GetComponent<host::Animation>()->GetClipCount(), 2);
  // The changed weapon comes first and the body taken from the old description follows, the
  // reverse of the order in the original build.
  EXPECT_EQ(MaterialNames(*SkinOf(reuser)), (std::vector<std::string>{"axe", "hero_body"}));
  EXPECT_TRUE(SkinOf(reuser)->sharedMesh()->name().ends_with("_changeElement"));
  // The builder's object is untouched.
  EXPECT_EQ(MaterialNames(*SkinOf(builder)), (std::vector<std::string>{"hero_body", "sword"}));
}

// --- Order of events ---

TEST_F(SkinSpawnTest, ABuildThroughItsFactoryGoesFrameByFrameInTheOrderOfItsSteps) {
  ServeHero();
  auto model = Create(90, EntityType::MainRole, Hero());
  auto factory = factories_->GetTemplateFactory(model->GetTemplateKey());
  ASSERT_NE(factory, nullptr);
  auto* spawn = MultiOf(model);
  // Each change of state, with the frame it was first seen in.
  std::vector<std::pair<int, std::string>> trace;
  // Frame 0 records the state right after Create, before any step. The last expected entry lies
  // six frames after the walk starts, so the walk must start by frame 6 for the loop to see it.
  for (int frame = 0; frame <= 12; ++frame) {
    if (frame > 0) Frame();
    std::string line = FactoryStatusName(factory->GetFactoryStatus());
    int materials = 0;
    // An element has its material only once the walk has handled it, so this count works as a
    // progress meter.
    for (const auto& [part, element] : *spawn->CurrentConfiguration())
      materials += element->material != nullptr;
    line += " materials=" + std::to_string(materials);
    // There is no template object until the skeleton step installs one, so the clip count joins
    // the line only from then on.
    if (const auto& t = factory->GetTemplateScenode()) {
      line +=
          " skeleton clips=" + std::to_string(t->GetComponent<host::Animation>()->GetClipCount());
    }
    if (model->IsCompleteCreateRealObject()) line += " installed";
    if (!called_.empty()) line += " called";
    // Stores a line only when it differs from the last one, so each entry marks the frame in which
    // a state began. The gap between entries 2 and 4 means the clips took two frames.
    if (trace.empty() || trace.back().second != line) trace.emplace_back(frame, line);
  }
  // Must come before trace[1] is read below, and stops the test if a step was merged with another
  // or split.
  ASSERT_EQ(trace.size(), 7u);
  // The walk starts in the frame the batch completes: one frame per material, the skeleton
  // (installed as the template) right after, the clips through the asynchronous load; then the
  // factory becomes ready, and in the next frame the template is finished, the model installed
  // and its callback made in the late step.
  const int start = trace[1].first;
  // Frames are counted from the start of the walk, so the time the batch takes to load does not
  // matter. If the walk began in frame 3, the entries for frames 0, 3 and 5 would become -3, 0 and
  // 2.
  std::vector<std::pair<int, std::string>> relative;
  for (const auto& [frame, line] : trace) relative.emplace_back(frame - start, line);
  EXPECT_EQ(relative, (std::vector<std::pair<int, std::string>>{
                          {-start, "LOADING materials=0"},
                          {0, "LOADING materials=1"},
                          {1, "LOADING materials=2"},
                          {2, "LOADING materials=2 skeleton clips=0"},
                          {4, "LOADING materials=2 skeleton clips=2"},
                          {5, "READY materials=2 skeleton clips=2"},
                          {6, "Created materials=2 skeleton clips=2 installed called"},
                      }));
}

TEST_F(SkinSpawnTest, ARapidModelWalksItsWholeBatchInOneCall) {
  ServeHero();
  auto vpi = Hero();
  vpi->setRapidCreate(true);
  auto model = Create(91, EntityType::MainRole, vpi);
  auto factory = factories_->GetTemplateFactory(model->GetTemplateKey());
  auto* spawn = MultiOf(model);
  // Looks between frames for any of the half-built states the previous test lists. Until the
  // factory is ready there must be no materials and no template; a walk spread over frames would
  // show one or the other here.
  for (int frame = 0; frame < 12 && !factory->IsReadyOrCreated(); ++frame) {
    int materials = 0;
    for (const auto& [part, element] : *spawn->CurrentConfiguration())
      materials += element->material != nullptr;
    EXPECT_EQ(materials, 0) << "frame " << frame << ": the walk is never seen half done";
    EXPECT_EQ(factory->GetTemplateScenode(), nullptr);
    Frame();
  }
  // The loop also ends when its twelve frames run out, so this makes sure it ended because the
  // build was done.
  ASSERT_TRUE(factory->IsReadyOrCreated());
  ASSERT_TRUE(FramesUntilCreated(model, 2));
  EXPECT_EQ(SkinOf(model)->sharedMesh()->subMeshCount(), 2);
}

}  // namespace
}  // namespace orv
