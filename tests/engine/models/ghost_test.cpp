// The afterimage components: when the motion ghost takes its snapshots and how they fade, where
// the skill afterimage lays its snapshots and how far into the clip each is posed, what a copy
// of the live model loses, reuse and part changes, the closing paths, and the model's reset.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/effects/attached_fx.h"
#include "engine/effects/particle_instance.h"
#include "engine/models/blink_object.h"
#include "engine/models/model_component_types.h"
#include "engine/models/model_data.h"
#include "engine/models/model_effect_component_types.h"
#include "engine/models/motion_ghost2.h"
#include "engine/models/skill_ghost.h"
#include "engine/resources/shader_manager.h"
#include "host/anim/animation.h"
#include "host/loop/host.h"
#include "host/render/skinned_mesh_renderer.h"
#include "tests/engine/models/spawn_env.h"

namespace orv {
namespace {

using host::Vector3;
using ObjectPtr = std::shared_ptr<host::SceneObject>;

// A model whose spawn and fields the tests set by hand.
class GhostModel : public ModelData {
 public:
  using ModelData::mGhostComponent;
  using ModelData::mHaveChangedFashion;
  using ModelData::mObjectSpawn;
  using ModelData::mSkillGhostComonent;
  using ModelData::mStaticFx;
};

// Opens the template factory so that Model() can hand the spawn a template built in the test, with
// no resource to load.
class GhostSpawn : public test::TestSpawn {
 public:
  using ObjectSpawn::mTemplateFactory;
  using TestSpawn::TestSpawn;
};

// Model() builds a model around Hero(); a test adds a ghost component to the model's object, calls
// SetArg and then Open, and steps time with Frame(dt). What happened is read from snapshots():
// live holds the visible copies with the oldest first, renders their materials in the same order,
// and cache the parked copies.
class GhostTest : public test::SpawnEnv {
 protected:
  void SetUp() override {
    SpawnEnv::SetUp();
    // The reset test adds MotionGhost2 and SkillGhost by their names, which relies on these
    // registrations.
    RegisterModelComponentTypes();
    RegisterModelEffectComponentTypes();
    // The manager is a singleton, so it is dropped here and in TearDown to keep shaders from
    // passing between tests.
    ShaderManager::DestroyInstance();
    // The body wears Test/Ghost. Snapshots change to Test/GhostTransparent, or to the soul shader
    // when the second argument of MotionGhost2::SetArg is true, so all three must be found by
    // name.
    for (const char* name : {"Test/Ghost", "Test/GhostTransparent", "K7/ModelEffect/SoulModel"}) {
      auto shader = host::Shader::Create(name);
      // The fade lives in the alpha of _Color, which Alphas reads back.
      shader->DeclareProperty({"_Color", host::ShaderPropertyType::Color, {}});
      shader->DeclareProperty({"_intensity", host::ShaderPropertyType::Float, {}});
      ShaderManager::Instance().AddShader(shader);
    }
  }
  void TearDown() override {
    ShaderManager::DestroyInstance();
    SpawnEnv::TearDown();
  }

  static ObjectPtr Child(const ObjectPtr& parent, const std::string& name) {
    auto obj = host::SceneObject::Create(name);
    obj->transform()->SetParent(parent->transform(), false);
    return obj;
  }
  // hero: a skinned body, a bone holding bound wings and an effect on the bone, a bound "pf",
  // an effect left on the ground, a blink and the clips "attack" and "idle".
  static ObjectPtr Hero() {
    auto hero = host::SceneObject::Create("hero");
    auto body = Child(hero, "body");
    auto material = host::Material::Create(ShaderManager::Instance().FindShader("Test/Ghost"));
    // Unlike the colours passed to SetArg, so a snapshot still wearing the model's own colour
    // would be noticed.
    material->SetColor("_Color", host::Color(0.5f, 0.6f, 0.7f, 1));
    body->AddComponent<host::SkinnedMeshRenderer>()->SetSharedMaterial(material);
    auto bone = Child(hero, "Bip01");
    Child(bone, "wing");
    Child(bone, "fx_bone");
    Child(hero, "pf");
    Child(hero, "fx_ground");
    hero->AddComponent<BlinkObject>();
    auto animation = hero->AddComponent<host::Animation>();
    // Without automatic play a copy is sampled only when something poses it, which is what
    // SampledAt is used to tell.
    animation->SetPlayAutomatically(false);
    for (const char* clip : {"attack", "idle"})
      animation->AddClip(host::AnimationClip::Create(clip, 1, host::WrapMode::Loop), clip);
    return hero;
  }

  // A model showing `hero`; its spawn copies the live object (`fromLive`) or a clean template.
  std::shared_ptr<GhostModel> Model(bool fromLive, bool playing = true) {
    auto model = std::make_shared<GhostModel>();
    auto hero = Hero();
    // The model and the spawn below get the same object, so a copy of the live object is a copy of
    // what the model shows.
    model->InstallObject(hero);
    auto spawn = std::make_shared<GhostSpawn>(1, 501, EntityType::MainRole);
    spawn->mScenode = hero;
    spawn->mIsChangedElement = fromLive;
    // The template has a body and the one clip the tests play, but no bone, attachments or blink.
    // Snapshots made from it have nothing to strip.
    if (!fromLive) {
      spawn->mTemplateFactory = std::make_shared<TemplateFactory>("hero_tpl");
      auto tpl = host::SceneObject::Create("tpl");
      Child(tpl, "body")
          ->AddComponent<host::SkinnedMeshRenderer>()
          ->SetSharedMaterial(
              host::Material::Create(ShaderManager::Instance().FindShader("Test/Ghost")));
      tpl->AddComponent<host::Animation>()->AddClip(
          host::AnimationClip::Create("attack", 1, host::WrapMode::Loop), "attack");
      spawn->mTemplateFactory->SetTemplateScenode(tpl);
    }
    model->mObjectSpawn = spawn;
    // The names match children made by Hero(). A copy of the live model loses the effect stuck to
    // a bone and keeps the one whose mode is Spawn.
    for (auto [name, mode] :
         {std::pair{"fx_bone", TStickMode::UserBone}, std::pair{"fx_ground", TStickMode::Spawn}}) {
      auto fx = std::make_shared<AttachedFX>();
      fx->FX = std::make_shared<ParticleInstance>();
      fx->FX->SetPSName(name);
      fx->GetStickMode()->Mode = mode;
      model->mStaticFx.push_back(fx);
    }
    // Done once the object with its Animation is installed, and before a clip is asked for.
    model->GetAnimManager()->OnInit(model.get());
    if (playing) model->SetAnimation("attack", host::WrapMode::Loop, EAnimCrossFadeType::False, 0);
    return model;
  }

  // One entry for each material. The hero has a single body with one material, so here that means
  // one entry for each snapshot, oldest first.
  static std::vector<float> Alphas(const GhostSnapshots& s) {
    std::vector<float> out;
    for (const auto& materials : s.renders())
      for (const auto& m : materials) out.push_back(m->GetColor("_Color").a);
    return out;
  }
  // Gives the fraction of the clip the copy was posed at, or -1 if it was never sampled, a value
  // no real pose in these tests has.
  static float SampledAt(const ObjectPtr& ghost) {
    const auto& sample = ghost->GetComponent<host::Animation>()->lastSample();
    return sample.empty() ? -1 : sample.front().normalizedTime;
  }
  static void Frame(float dt) { host::Host::Frame(dt); }
};

// The first four intervals make nothing and the fifth, at 0.625 s, makes the first snapshot; from
// then on there is one each interval.
TEST_F(GhostTest, MotionGhostStartsFiveIntervalsAfterOpenAndFadesByAQuarterPerInterval) {
  auto model = Model(false);
  auto ghost = model->GetInstanceObj()->AddComponent<MotionGhost2>();
  EXPECT_FALSE(ghost->enabled());
  // 0.125 is exact in binary, so the summed frame times meet the interval's multiples without
  // rounding and the counts per frame are certain.
  const float interval = 0.125f;
  ghost->SetArg(model, false, host::Color(1, 0, 0, 1), interval, 3.7f, 1.5f);
  // 3.7 is cut to 3, and the fade step is 1 / (3 + 1) = 0.25.
  EXPECT_EQ(ghost->GetMaxCntGhostObj(), 3);
  EXPECT_FLOAT_EQ(ghost->GetFalloffFactor(), 0.25f);
  ghost->Open();
  EXPECT_TRUE(ghost->enabled());

  const auto& s = ghost->snapshots();
  std::vector<size_t> live;
  // Frames 5 to 12 take eight snapshots. Only four different objects among them means that parked
  // ones were used again.
  std::set<host::SceneObject*> seen;
  for (int i = 0; i < 12; ++i) {
    Frame(interval);
    live.push_back(s.live().size());
    for (const auto& g : s.live()) seen.insert(g.get());
  }
  // Four are visible with a maximum of 3, because a snapshot shows at 1, 0.75, 0.5 and 0.25 and is
  // parked when the next step brings it to 0.
  EXPECT_EQ(live, (std::vector<size_t>{0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4, 4}));
  // Oldest first, one fade step apart; the faded one was parked and taken again.
  EXPECT_EQ(Alphas(s), (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(ghost->GetPerObjRenderCnt(), 1);
  const auto newest = s.live().back();
  const auto& m = s.renders().back().front();
  EXPECT_EQ(m->shader()->name(), "Test/GhostTransparent");
  EXPECT_EQ(m->GetColor("_Color"), host::Color(1, 0, 0, 1));
  // Snapshots hang under a separate root and not under the model, otherwise they would move along
  // with it.
  EXPECT_EQ(newest->transform()->parent()->gameObject()->name(), "TempScenodeRoot");
  // Parking switches the renderer off, so a snapshot taken from the cache needs it switched on
  // again.
  EXPECT_TRUE(newest->GetComponentInChildren<host::SkinnedMeshRenderer>(true)->enabled());
}

TEST_F(GhostTest, MotionGhostFadesOutAfterCloseAndParksEverything) {
  auto model = Model(false);
  auto ghost = model->GetInstanceObj()->AddComponent<MotionGhost2>();
  ghost->SetArg(model, true, host::Color(1, 1, 1, 1), 0.125f, 3, 0.5f);
  ghost->Open();
  // Frames 5, 6 and 7 each take one snapshot, leaving alphas of 0.5, 0.75 and 1 when Close is
  // called.
  for (int i = 0; i < 7; ++i) Frame(0.125f);
  ASSERT_EQ(ghost->snapshots().live().size(), 3u);
  EXPECT_EQ(ghost->snapshots().renders().back().front()->shader()->name(),
            "K7/ModelEffect/SoulModel");
  ghost->Close();
  // Faded every frame from now on, no new snapshot; parked at the close delay.
  std::vector<size_t> live;
  for (int i = 0; i < 3; ++i) {
    Frame(0.125f);
    live.push_back(ghost->snapshots().live().size());
  }
  // Each frame takes off 0.25: first to 0.25, 0.5, 0.75, then the oldest reaches 0 and is parked,
  // then the next.
  EXPECT_EQ(live, (std::vector<size_t>{3, 2, 1}));
  // At 0.375 s the close delay of 0.5 has not passed, so the component must stay enabled to go on
  // fading.
  EXPECT_TRUE(ghost->enabled());
  Frame(0.125f);
  EXPECT_TRUE(ghost->snapshots().live().empty());
  EXPECT_EQ(ghost->snapshots().cache().size(), 3u);
  EXPECT_FALSE(ghost->enabled());
  EXPECT_EQ(ghost->GetModel(), nullptr);
  for (const auto& parked : ghost->snapshots().cache()) {
    // Parked copies are kept for reuse, so they are moved far away and hidden instead of
    // destroyed.
    EXPECT_EQ(parked->transform()->localPosition(), Vector3(-10000, -10000, -10000));
    EXPECT_FALSE(parked->GetComponentInChildren<host::SkinnedMeshRenderer>(true)->enabled());
  }
}

TEST_F(GhostTest, MotionGhostStopsWhenTheModelLosesItsObject) {
  auto model = Model(false);
  auto ghost = model->GetInstanceObj()->AddComponent<MotionGhost2>();
  ghost->SetArg(model, false, host::Color(1, 1, 1, 1), 0.125f, 3, 1.5f);
  ghost->Open();
  // Takes the object from the model but leaves the component alive, so the ghost still gets its
  // frames and has to notice the loss itself.
  model->GetInstance()->UnCast();
  for (int i = 0; i < 5; ++i) Frame(0.125f);
  // A single line over five frames shows that the ghost closed when it found no object and did not
  // try again.
  EXPECT_EQ(Logged("Scenode is null!! Close motion ghost !!"), 1);
  EXPECT_FALSE(ghost->enabled());
  EXPECT_EQ(ghost->GetModel(), nullptr);
}

TEST_F(GhostTest, CopiesOfTheLiveModelLoseTheirAttachmentsAndKeepTheirPose) {
  auto model = Model(true);
  auto ghost = model->GetInstanceObj()->AddComponent<MotionGhost2>();
  ghost->SetArg(model, false, host::Color(1, 1, 1, 1), 0.125f, 3, 1.5f);
  ghost->Open();
  // Six frames give two snapshots: the first copied from the live model, the second from the
  // first.
  for (int i = 0; i < 6; ++i) Frame(0.125f);
  const auto& live = ghost->snapshots().live();
  ASSERT_EQ(live.size(), 2u);
  for (const auto& g : live) {
    SCOPED_TRACE(g->name());
    const auto& t = g->transform();
    EXPECT_EQ(t->Find("Bip01/wing"), nullptr);
    EXPECT_EQ(t->Find("pf"), nullptr);
    EXPECT_EQ(t->Find("Bip01/fx_bone"), nullptr);
    EXPECT_NE(t->Find("Bip01"), nullptr);
    // This effect's mode is Spawn, so it is not among the attachments that are cut.
    EXPECT_NE(t->Find("fx_ground"), nullptr);
    EXPECT_EQ(g->GetComponent<BlinkObject>(), nullptr);
  }
  // The raw copy shows the live pose as it is; the copy of a snapshot is posed.
  EXPECT_EQ(SampledAt(live[0]), -1);
  EXPECT_NE(SampledAt(live[1]), -1);
  // The model itself keeps everything.
  EXPECT_NE(model->GetInstanceObj()->transform()->Find("Bip01/wing"), nullptr);
}

// The model faces +x from (1, 0, 2) and the step is 5, so the snapshots stand at x 6, 11 and 16,
// posed at 0.2, 0.4 and 0.6 of the clip. They stay at alpha 0.75 until the last second of a life
// of 2.
TEST_F(GhostTest, SkillGhostLaysThreeSnapshotsAheadPosedFurtherIntoTheClip) {
  auto model = Model(false);
  const auto& t = model->GetTransform();
  t->SetPosition(Vector3(1, 0, 2));
  t->SetRotation(host::Quaternion::Euler(0, 90, 0));
  // After the yaw of 90 degrees forward is +x, and this tilt turns about the same world axis. The
  // facing direction is unchanged, which is why y is expected to stay 0.
  t->Rotate(Vector3::right(), ModelData::GetAdjustAngleFor2D(), host::Space::World);
  const host::Quaternion rotation = t->rotation();
  auto ghost = model->GetInstanceObj()->AddComponent<SkillGhost>();
  const float dt = 0.05f;
  // SetArg turns the fade time into a step per frame from the last frame's duration, 0.05 / 1 =
  // 0.05, so a frame of known length has to pass first.
  Frame(dt);
  ghost->SetArg(model, 0.75f, 3, 2, 1, 0.2f, 5);
  EXPECT_FLOAT_EQ(ghost->GetFadeOutDeltaAlpha(), 0.05f);
  ghost->Open();
  EXPECT_EQ(ghost->GetAniName(), "attack");
  // The model itself is left as it was.
  EXPECT_NEAR(t->rotation().x, rotation.x, 1e-5);

  std::vector<float> made_at;
  float now = 0;
  for (int i = 0; i < 12; ++i) {
    Frame(dt);
    now += dt;
    // Notes the time whenever the live count grows. One entry a frame is enough, since the
    // snapshots are several frames apart.
    if (ghost->snapshots().live().size() > made_at.size()) made_at.push_back(now);
  }
  ASSERT_EQ(made_at.size(), 3u);
  const float expected_at[] = {dt, 0.2f, 0.4f};
  const auto& live = ghost->snapshots().live();
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // A snapshot can only appear on a frame, so it may be one frame off, plus rounding in the
    // summed time.
    EXPECT_NEAR(made_at[k], expected_at[k], dt + 1e-4);
    const Vector3 p = live[k]->transform()->position();
    EXPECT_NEAR(p.x, 1 + 5.0f * (k + 1), 1e-3);
    EXPECT_NEAR(p.y, 0, 1e-3);
    EXPECT_NEAR(p.z, 2, 1e-3);
    EXPECT_NEAR(live[k]->transform()->rotation().w, rotation.w, 1e-5);
    EXPECT_NEAR(SampledAt(live[k]), (k + 1) / 5.0f, 1e-5);
  }
  // 0.6 s have passed and the fade begins at 2 - 1 = 1 s, so nothing has faded yet.
  EXPECT_EQ(Alphas(ghost->snapshots()), (std::vector<float>{0.75f, 0.75f, 0.75f}));

  // The last second fades by 0.05 a frame; at two seconds everything is parked.
  while (now < 1.5f - 1e-4) {
    Frame(dt);
    now += dt;
  }
  // Ten frames of fading from 1 s to 1.5 s bring 0.75 to about 0.25; the bound of 0.35 leaves room
  // for two frames.
  for (float a : Alphas(ghost->snapshots())) EXPECT_LT(a, 0.75f - 0.4f);
  // The limit of 3 s ends the loop, and fails the check after it, if the ghost never closes.
  while (ghost->IsOpen() && now < 3) {
    Frame(dt);
    now += dt;
  }
  EXPECT_NEAR(now, 2, dt + 1e-4);
  EXPECT_FALSE(ghost->enabled());
  EXPECT_TRUE(ghost->snapshots().live().empty());
  EXPECT_EQ(ghost->snapshots().cache().size(), 3u);
}

TEST_F(GhostTest, SkillGhostWithoutAClipMakesNothingAndClosesAfterItsLife) {
  auto model = Model(false, false);
  auto ghost = model->GetInstanceObj()->AddComponent<SkillGhost>();
  ghost->SetArg(model, 0.75f, 3, 1, 0.5f, 0.2f, 5);
  ghost->Open();
  EXPECT_TRUE(ghost->IsOpen());
  // Nine frames make 1.125 s, just past the life of 1. The life runs out even though no snapshot
  // was ever made.
  for (int i = 0; i < 9; ++i) Frame(0.125f);
  EXPECT_FALSE(ghost->IsOpen());
  EXPECT_FALSE(ghost->enabled());
  EXPECT_TRUE(ghost->snapshots().live().empty());
  EXPECT_TRUE(ghost->snapshots().cache().empty());
}

TEST_F(GhostTest, APartChangeDestroysParkedSnapshotsInsteadOfReusingThem) {
  auto model = Model(false);
  auto ghost = model->GetInstanceObj()->AddComponent<SkillGhost>();
  auto run = [&] {
    ghost->SetArg(model, 0.75f, 3, 1, 0.5f, 0.1f, 5);
    ghost->Open();
    while (ghost->IsOpen()) Frame(0.125f);
  };
  run();
  // A copy of the list, not a reference: it keeps the first run's objects comparable after the
  // cache has changed.
  const auto parked = ghost->snapshots().cache();
  ASSERT_EQ(parked.size(), 3u);
  // Opened again: the parked ones are taken.
  run();
  for (const auto& g : ghost->snapshots().cache())
    EXPECT_NE(std::find(parked.begin(), parked.end(), g), parked.end());

  // The parked copies show the old parts, so after this flag they must be destroyed and three new
  // ones made.
  model->mHaveChangedFashion = true;
  run();
  Frame(0.125f);  // destruction lands at the end of the frame
  for (const auto& g : parked) EXPECT_FALSE(host::Alive(g));
  EXPECT_EQ(ghost->snapshots().cache().size(), 3u);
}

TEST_F(GhostTest, ScriptValuesThatWouldDivideByZeroAreClamped) {
  auto model = Model(false);
  // Fixes the frame time at 0.05, so a fade time of 0.5 gives 0.05 / 0.5 = 0.1. Zero and negative
  // times give 1, a full fade in one frame.
  Frame(0.05f);
  struct Case {
    float fade_time;
    float expected;
  };
  for (const Case& c : {Case{0, 1}, Case{-2, 1}, Case{0.5f, 0.1f}}) {
    SCOPED_TRACE(c.fade_time);
    auto skill = model->GetInstanceObj()->AddComponent<SkillGhost>();
    skill->SetArg(model, 0.75f, 3, 1, c.fade_time, 0.2f, 5);
    EXPECT_FLOAT_EQ(skill->GetFadeOutDeltaAlpha(), c.expected);
    host::Object::DestroyImmediate(skill);
  }
  auto motion = model->GetInstanceObj()->AddComponent<MotionGhost2>();
  motion->SetArg(model, false, host::Color(1, 1, 1, 1), 0.1f, -1, 1);
  // A count of -1 is raised to 0, which keeps the divisor at 0 + 1 and the fade step at 1.
  EXPECT_EQ(motion->GetMaxCntGhostObj(), 0);
  EXPECT_FLOAT_EQ(motion->GetFalloffFactor(), 1);
}

TEST_F(GhostTest, TheModelsResetDestroysBothComponentsAndTheirSnapshots) {
  auto model = Model(false);
  auto obj = model->GetInstanceObj();
  auto motion = std::dynamic_pointer_cast<MotionGhost2>(obj->AddComponent("MotionGhost2"));
  auto skill = std::dynamic_pointer_cast<SkillGhost>(obj->AddComponent("SkillGhost"));
  ASSERT_TRUE(motion && skill);
  // The model's reset reaches the two components through these fields, so the test fills them by
  // hand.
  model->mGhostComponent = motion;
  model->mSkillGhostComonent = skill;
  skill->SetArg(model, 0.75f, 3, 1, 0.5f, 0.1f, 5);
  skill->Open();
  Frame(0.125f);
  // Held here so that its end can be checked once the component that owned it is gone.
  const auto snapshot = skill->snapshots().live().front();
  model->Reset();
  // Destruction takes effect at the end of a frame, so one has to pass before the checks.
  Frame(0.125f);
  EXPECT_FALSE(host::Alive(motion));
  EXPECT_FALSE(host::Alive(skill));
  EXPECT_FALSE(host::Alive(snapshot));
  EXPECT_EQ(model->mGhostComponent, nullptr);
}

}  // namespace
}  // namespace orv
