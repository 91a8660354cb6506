// The model's look switches: weapon trail, blinks, head lights, circle shadow and outline.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/models/blink_object.h"
#include "engine/models/flash_object.h"
#include "engine/models/model_data.h"
#include "engine/models/model_effect_component_types.h"
#include "engine/models/model_hierarchy_manager.h"
#include "engine/models/motion_ghost2.h"
#include "engine/models/skill_ghost.h"
#include "engine/resources/shader_manager.h"
#include "host/render/highlighter.h"
#include "host/render/mesh.h"
#include "host/render/projector.h"
#include "host/render/skinned_mesh_renderer.h"
#include "host/render/weapon_trail.h"
#include "tests/engine/models/spawn_env.h"

namespace orv {
namespace {

using host::Color;
using host::Vector3;

// Compares with a small tolerance, because positions and angles that went through rotations carry
// float rounding.
void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// A model on a skinned object "hero" with the weapon bone "Bip_Prop1"; the trail texture, the
// light textures and the circle-shadow template can be served.
class ModelEffectSwitchesTest : public test::SpawnEnv {
 protected:
  void SetUp() override {
    SpawnEnv::SetUp();
    RegisterModelEffectComponentTypes();
    // Starts from an empty shader manager, so the shaders added next are the only ones a test can
    // find.
    ShaderManager::DestroyInstance();
    for (const char* name : {"Test/Model", "K7/Particles/Additive", "K7/Scene/SpriteAdditiveOrder5",
                             "K7/ModelEffect/ProjectorLight"})
      ShaderManager::Instance().AddShader(host::Shader::Create(name));
    // The texture takes its path as its name, which lets a test check which file was asked for.
    // The function captures the fixture, so TearDown must clear it before the fixture is gone.
    CommonProxy::LoadTextureFromBundleFun = [this](const std::string& path) {
      auto tex = host::Texture2D::Create(4, 4);
      tex->SetName(path);
      textures_.push_back(tex);
      return tex;
    };
    // Saved because the head light tests switch this global setting; TearDown restores it.
    use_2d_ = CommonConst::Use2DHeadLight;
    obj_ = host::SceneObject::Create("hero");
    auto material = host::Material::Create(ShaderManager::Instance().FindShader("Test/Model"));
    material->SetFloat(ShaderManager::IntensityId, 1);
    material->SetColor(ShaderManager::ColorId, Color::white());
    obj_->AddComponent<host::SkinnedMeshRenderer>()->SetSharedMaterials({material});
    bone_ = host::SceneObject::Create("Bip_Prop1")->transform();
    bone_->SetParent(obj_->transform(), false);
    model_ = std::make_shared<ModelData>();
    // The object is installed directly, without the manager or a spawn, so the model has no scene
    // key of its own and messages show sceneKey = 0.
    model_->InstallObject(obj_);
  }
  void TearDown() override {
    CommonConst::Use2DHeadLight = use_2d_;
    CommonProxy::LoadTextureFromBundleFun = nullptr;
    ShaderManager::DestroyInstance();
    SpawnEnv::TearDown();
  }

  // Writes a small white PNG into the test's directory and serves it under the path of the trail
  // texture. It is not part of SetUp because one test needs the texture to be missing.
  void ServeTrailTexture() {
    const std::string file = dir_.str() + "/slash01.png";
    const auto png = test::Png(2, 2, 255, 255, 255);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    source_->files["/misc/textures/slash01.png"] = file;
  }
  // Looks at direct children only and returns null when none has the name.
  static std::shared_ptr<host::Transform> Child(const std::shared_ptr<host::Transform>& t,
                                                const std::string& name) {
    for (const auto& c : t->children())
      if (c->name() == name) return c->transform();
    return nullptr;
  }

  bool use_2d_ = true;
  std::shared_ptr<host::SceneObject> obj_;
  std::shared_ptr<host::Transform> bone_;
  std::shared_ptr<ModelData> model_;
  std::vector<std::shared_ptr<host::Texture2D>> textures_;
};

TEST_F(ModelEffectSwitchesTest, WeaponTrailIsMadeOnceAndReopenedAfterClosing) {
  ServeTrailTexture();
  model_->OpenWeaponTrail();
  model_->OpenWeaponTrail();
  ASSERT_EQ(obj_->GetComponents<host::WeaponTrail>().size(), 1u);
  auto trail = model_->GetTrail();
  ASSERT_TRUE(trail);
  // The two children are the start and end points of the trail; they hang on the weapon bone and
  // so move with it.
  EXPECT_EQ(bone_->children().size(), 2u);
  EXPECT_EQ(trail->startPoint(), Child(bone_, "startP"));
  EXPECT_EQ(trail->endPoint(), Child(bone_, "endP"));
  // The trail is 1.2 units wide: it runs from the bone's origin along the bone's z axis.
  ExpectNear(trail->endPoint()->localPosition(), Vector3(0, 0, 1.2f));
  ExpectNear(trail->startPoint()->localPosition(), Vector3(0, 0, 0));
  ASSERT_TRUE(trail->material());
  EXPECT_EQ(trail->material()->shader()->name(), "K7/Particles/Additive");
  EXPECT_TRUE(trail->material()->GetTexture(ShaderManager::MainTexId));
  EXPECT_TRUE(trail->initialised() && trail->active());

  // Closing only deactivates the trail. The component and both points stay and are used again, so
  // repeated opening must not add children to the bone.
  model_->CloseWeaponTrail();
  EXPECT_FALSE(trail->active());
  model_->OpenWeaponTrail();
  EXPECT_EQ(model_->GetTrail(), trail);
  EXPECT_TRUE(trail->active());
  EXPECT_EQ(bone_->children().size(), 2u);
}

TEST_F(ModelEffectSwitchesTest, WeaponTrailNeedsTextureAndBone) {
  struct Case {
    bool texture;
    bool bone;
  };
  // The order matters, since nothing is undone between the cases: the texture is missing in the
  // first and then stays served, and the bone is destroyed only in the second.
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.texture ? "no bone" : "no texture");
    if (c.texture) ServeTrailTexture();
    if (!c.bone) host::Object::DestroyImmediate(bone_->gameObject());
    // Cleared so that the count below covers this case alone.
    logs_.clear();
    model_->OpenWeaponTrail();
    EXPECT_FALSE(model_->GetTrail());
    // Both requirements are checked before anything is added, so a failed opening leaves no
    // half-made component on the object.
    EXPECT_FALSE(obj_->GetComponent<host::WeaponTrail>());
    EXPECT_EQ(Logged("OpenWeaponTrail failed"), 1);
  }
  // Without an object the call stops earlier and logs a message of its own.
  auto bare = std::make_shared<ModelData>();
  bare->OpenWeaponTrail();
  EXPECT_EQ(Logged("OpenWeaponTrail: Invalid InstanceObj, sceneKey = 0"), 1);
}

TEST_F(ModelEffectSwitchesTest, BlinkNeedsSkinOrOneMeshRenderer) {
  struct Case {
    int meshRenderers;
    bool blinks;
  };
  // Without a skinned renderer, exactly one mesh renderer below the object is accepted; with two
  // the blink is refused.
  for (const Case c : {Case{1, true}, Case{2, false}}) {
    SCOPED_TRACE(c.meshRenderers);
    auto obj = host::SceneObject::Create("article");
    for (int i = 0; i < c.meshRenderers; ++i) {
      auto part = host::SceneObject::Create("part" + std::to_string(i));
      part->transform()->SetParent(obj->transform(), false);
      auto material = host::Material::Create(ShaderManager::Instance().FindShader("Test/Model"));
      material->SetFloat(ShaderManager::IntensityId, 1);
      part->AddComponent<host::MeshRenderer>()->SetSharedMaterial(material);
    }
    auto model = std::make_shared<ModelData>();
    model->InstallObject(obj);
    logs_.clear();
    model->SetBlinkEffect(0.5f, 4);
    model->SetBlinkEffectUseCustomFrame();
    EXPECT_EQ(obj->GetComponent<BlinkObject>() != nullptr, c.blinks);
    // The transform counts as a component, so 1 means nothing was added and 3 is the transform
    // plus the two the blink calls added.
    EXPECT_EQ(obj->GetComponents<host::Component>().size(), c.blinks ? 3u : 1u);
    // The refusal is silent, unlike that of the flash and fade effects, which log a message.
    EXPECT_TRUE(logs_.empty());
  }
  // The second call reuses the component of the first.
  model_->SetBlinkEffect(0.5f, 4);
  model_->SetBlinkEffect(0.5f, 4);
  EXPECT_EQ(obj_->GetComponents<BlinkObject>().size(), 1u);
  EXPECT_TRUE(model_->GetBlinkComponent()->enabled());
}

TEST_F(ModelEffectSwitchesTest, FlashAndFadesNeedASkinnedRenderer) {
  auto obj = host::SceneObject::Create("article");
  // One mesh renderer is enough for a blink but not for these effects, which need a skinned one.
  obj->AddComponent<host::MeshRenderer>();
  auto model = std::make_shared<ModelData>();
  model->InstallObject(obj);
  model->OpenFlashEffect(Color::white(), Color::red(), 2);
  model->SetFadeOutEffect(1, 0, 1, {});
  model->SetWaveFadeEffect(1, 1, 1, {});
  for (const char* what : {"FlashEffect", "FadeOutEffect", "WaveFadeEffect"})
    EXPECT_EQ(Logged(std::string("no SkinMeshRender, not support ") + what + "!!!"), 1) << what;
  // Only the transform and the mesh renderer: the refused effects added nothing.
  EXPECT_EQ(obj->GetComponents<host::Component>().size(), 2u);

  model_->OpenFlashEffect(Color::white(), Color::red(), 2);
  ASSERT_TRUE(model_->GetFlashComponent());
  EXPECT_TRUE(model_->GetFlashComponent()->enabled());
  // Closing disables the component and leaves it on the object for the next opening.
  model_->CloseFlashEffect();
  EXPECT_FALSE(model_->GetFlashComponent()->enabled());
}

TEST_F(ModelEffectSwitchesTest, HeadLight2DShowsAtTheNextPosition) {
  CommonConst::Use2DHeadLight = true;
  model_->SetPosition(Vector3(5, 1, 7));
  model_->OpenHeadLight(4, 2, 30, 0, Color::red(), 2, Vector3(0, 3, 0));
  auto light = model_->GetHeadLight();
  ASSERT_TRUE(light);
  EXPECT_EQ(light->name(), "HeadLight2D");
  // The light is a root object and does not follow the model through a parent; SetPosition has to
  // move it.
  EXPECT_FALSE(light->transform()->parent());
  // Opening does not place the light. It stays at the origin, although the model already stands at
  // (5, 1, 7), until the next SetPosition.
  ExpectNear(light->transform()->position(), Vector3(0, 0, 0));
  ExpectNear(light->transform()->localScale(), Vector3(1, 1, 0.5f));
  auto material = light->GetComponent<host::MeshRenderer>()->sharedMaterial();
  EXPECT_EQ(material->shader()->name(), "K7/Scene/SpriteAdditiveOrder5");
  EXPECT_EQ(material->GetTexture(ShaderManager::MainTexId)->name(),
            "model/auxTexture/commonTexture/Light_png.assetpk");
  EXPECT_FLOAT_EQ(material->GetFloat(ShaderManager::IntensityId), 2);

  model_->SetPosition(Vector3(6, 1, 8));
  // The light lands exactly on the model: the offset (0, 3, 0) passed on opening is not used in
  // 2D.
  ExpectNear(light->transform()->position(), Vector3(6, 1, 8));

  model_->CloseHeadLight();
  EXPECT_FALSE(light->activeSelf());
  // Opening again shows the same object and updates its intensity and colour. The size is not
  // applied again: 9 is passed instead of 4 and the scale stays as it was.
  model_->OpenHeadLight(9, 5, 30, 0, Color::blue(), 1, Vector3());
  EXPECT_EQ(model_->GetHeadLight(), light);
  EXPECT_TRUE(light->activeSelf());
  EXPECT_FLOAT_EQ(material->GetFloat(ShaderManager::IntensityId), 5);
  EXPECT_EQ(material->GetColor(ShaderManager::ColorId), Color::blue());
  ExpectNear(light->transform()->localScale(), Vector3(1, 1, 0.5f));
}

TEST_F(ModelEffectSwitchesTest, HeadLight3DProjectsDownFromTheOffset) {
  CommonConst::Use2DHeadLight = false;
  model_->SetPosition(Vector3(5, 1, 7));
  model_->OpenHeadLight(4, 2, 30, 1 << 5, Color::red(), 2, Vector3(0, 3, 0));
  auto light = model_->GetHeadLight();
  ASSERT_TRUE(light);
  EXPECT_EQ(light->name(), "HeadLight3D");
  // Unlike the 2D light, this one is placed on opening and uses the offset: 1 + 3 gives the height
  // 4.
  ExpectNear(light->transform()->position(), Vector3(5, 4, 7));
  // The light's forward axis is turned to point straight down, so the projector shines onto the
  // ground below the model.
  ExpectNear(light->transform()->rotation() * Vector3(0, 0, 1), Vector3(0, -1, 0));
  auto projector = light->GetComponent<host::Projector>();
  ASSERT_TRUE(projector && projector->material());
  EXPECT_FLOAT_EQ(projector->nearClipPlane(), 0.1f);
  EXPECT_FLOAT_EQ(projector->farClipPlane(), 30);
  EXPECT_TRUE(projector->orthographic());
  EXPECT_FLOAT_EQ(projector->orthographicSize(), 4);
  EXPECT_FLOAT_EQ(projector->aspectRatio(), 2);
  // The layer argument is a bit mask of what the projector leaves out, so 1 << 5 excludes layer 5
  // only.
  EXPECT_EQ(projector->ignoreLayers(), 1 << 5);
  // Held by reference, so the intensity check after the second opening also proves that the same
  // material was changed and not replaced.
  const auto& material = *projector->material();
  EXPECT_EQ(material.shader()->name(), "K7/ModelEffect/ProjectorLight");
  // A projector also covers points outside the texture's range; with a repeating texture the light
  // spot would be tiled over the ground there.
  for (const char* slot : {"_FalloffTex", "_ShadowTex"})
    EXPECT_EQ(material.GetTexture(host::Shader::PropertyToID(slot))->wrapMode(),
              host::TextureWrapMode::Clamp)
        << slot;

  // The second opening updates the range, the aspect ratio, the intensity and the offset. The size
  // and the ignored layers keep their first values, 4 and 1 << 5, although 8 and 0 are passed.
  model_->OpenHeadLight(8, 3, 40, 0, Color::blue(), 1, Vector3(0, 5, 0));
  EXPECT_FLOAT_EQ(projector->farClipPlane(), 40);
  EXPECT_FLOAT_EQ(projector->aspectRatio(), 1);
  EXPECT_FLOAT_EQ(projector->orthographicSize(), 4);
  EXPECT_EQ(projector->ignoreLayers(), 1 << 5);
  EXPECT_FLOAT_EQ(material.GetFloat(ShaderManager::IntensityId), 3);
  // The same position as before, yet the light moves: the new offset is applied with this call,
  // and 1 + 5 gives 6.
  model_->SetPosition(Vector3(5, 1, 7));
  ExpectNear(light->transform()->position(), Vector3(5, 6, 7));
}

TEST_F(ModelEffectSwitchesTest, DummyModelGetsACircleShadowButNoHeadLight) {
  AddDummy(ObjectSpawn::CircleShadowResPath);
  auto dummy = std::make_shared<ModelData>();
  // Passing false installs the object as a dummy: it is there, but it does not count as a valid
  // instance object.
  dummy->GetInstance()->Cast(host::SceneObject::Create("dummy"), false);
  ASSERT_FALSE(dummy->IsInstanceObjValid());
  dummy->OpenHeadLight(4, 2, 30, 0, Color::red(), 2, Vector3());
  EXPECT_FALSE(dummy->GetHeadLight());
  EXPECT_EQ(Logged("OpenHeadLight: Invalid InstanceObj"), 1);

  dummy->SetPosition(Vector3(3, 2, 1));
  // A circle shadow needs only some object, so the dummy is enough; the head light above insists
  // on a real one.
  EXPECT_TRUE(dummy->OpenCircleShadow(true));
  auto shadow = dummy->GetCircleShadowObject();
  ASSERT_TRUE(shadow);
  EXPECT_EQ(shadow->name(), "circleShadow_0");
  // The shadow sits beside the model under the common instance root, not below the model's object,
  // so the model has to place it itself.
  EXPECT_EQ(shadow->transform()->parent(),
            ModelHierarchyManager::Instance().GetModelInstanceRoot());
  ExpectNear(shadow->transform()->position(), Vector3(3, 2, 1));
  // The shadow is tilted around x by the global 2D angle.
  ExpectNear(shadow->transform()->eulerAngles(), Vector3(ModelData::GetAdjustAngleFor2D(), 0, 0));
  // The loaded template now serves through a factory that its fixed user keeps.
  auto factory = factories_->GetTemplateFactory(ObjectSpawn::CircleShadowResPath);
  ASSERT_TRUE(factory);
  EXPECT_EQ(factory->GetRefCount(), 1);
  EXPECT_TRUE(model_->OpenCircleShadow(true));
  // The second model's shadow came from the factory: the template was loaded from its resource
  // path only once for both.
  EXPECT_EQ(sync_loads_[ObjectSpawn::CircleShadowResPath], 1);

  // Switching off hides the shadow and keeps it, so switching on again must return the same
  // object.
  EXPECT_TRUE(dummy->OpenCircleShadow(false));
  EXPECT_FALSE(shadow->activeSelf());
  EXPECT_TRUE(dummy->OpenCircleShadow(true));
  EXPECT_EQ(dummy->GetCircleShadowObject(), shadow);
  EXPECT_TRUE(shadow->activeSelf());

  // The reset parks the shadow; the next model takes it from the pool.
  dummy->Reset();
  auto next = std::make_shared<ModelData>();
  next->InstallObject(host::SceneObject::Create("next"));
  EXPECT_TRUE(next->OpenCircleShadow(true));
  // The very object the first model used, handed over through the pool.
  EXPECT_EQ(next->GetCircleShadowObject(), shadow);
}

TEST_F(ModelEffectSwitchesTest, CircleShadowResults) {
  // Never opened: off changes nothing.
  EXPECT_TRUE(model_->OpenCircleShadow(false));
  // Turning off a shadow that was never opened must not create one just to hide it.
  EXPECT_FALSE(model_->GetCircleShadowObject());
  EXPECT_FALSE(model_->IsOpenCircleShadow());
  // No template anywhere: no shadow, and the answer says so; the switch stays on.
  EXPECT_FALSE(model_->OpenCircleShadow(true));
  EXPECT_FALSE(model_->GetCircleShadowObject());
  EXPECT_TRUE(model_->IsOpenCircleShadow());
  // No object at all.
  auto bare = std::make_shared<ModelData>();
  // Without an object the request is dropped and the switch stays off, unlike the case above where
  // only the template was missing.
  EXPECT_FALSE(bare->OpenCircleShadow(true));
  EXPECT_FALSE(bare->IsOpenCircleShadow());
}

TEST_F(ModelEffectSwitchesTest, OutlineSwitches) {
  // The outline component is made by the first call that needs it, here the one-shot; the later
  // calls share it.
  model_->OnceHighLight(Color::red());
  auto outline = model_->GetHighlighter();
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->onceCount(), 1);

  model_->ConstantHighLightOn(Color::green());
  EXPECT_TRUE(outline->constant() && outline->enabled());
  model_->ConstantHighLightOff();
  // Switching the constant outline off also disables the component, as nothing else is using it.
  EXPECT_FALSE(outline->constant() || outline->enabled());
  model_->OnceHighLight(Color::blue());
  EXPECT_EQ(outline->onceCount(), 2);
  // A one-shot is only counted and does not enable the outline, so there is nothing to switch off
  // after it.
  EXPECT_FALSE(outline->enabled());

  model_->FlashHighLightOn(Color::red(), Color::blue(), 3);
  EXPECT_TRUE(outline->flashing() && outline->enabled());
  EXPECT_FLOAT_EQ(outline->flashFrequency(), 3);
  model_->FlashHighLightOff();
  EXPECT_FALSE(outline->flashing() || outline->enabled());
  // One component has served the one-shot, constant and flashing outlines.
  EXPECT_EQ(obj_->GetComponents<host::Highlighter>().size(), 1u);
}

TEST_F(ModelEffectSwitchesTest, GhostSwitchesKeepOneComponentEach) {
  auto bare = std::make_shared<ModelData>();
  bare->OpenMotionGhost(false, Color::white(), 0.1f, 3, 0.5f);
  bare->OpenSkillGhost(0.5f, 3, 1, 0.5f, 0.2f, 1);
  EXPECT_EQ(Logged("OpenMotionGhost: Invalid InstanceObj, sceneKey = 0"), 1);
  // Only the motion ghost reports the missing object; the skill ghost returns without a message,
  // so the log holds one entry for two calls.
  EXPECT_EQ(logs_.size(), 1u);
  EXPECT_FALSE(bare->GetMotionGhost() || bare->GetSkillGhost());

  // Each ghost is opened twice, and the second round must find the component of the first.
  for (int i = 0; i < 2; ++i) {
    model_->OpenMotionGhost(false, Color::white(), 0.1f, 3, 0.5f);
    model_->OpenSkillGhost(0.5f, 3, 1, 0.5f, 0.2f, 1);
  }
  EXPECT_EQ(obj_->GetComponents<MotionGhost2>().size(), 1u);
  EXPECT_EQ(obj_->GetComponents<SkillGhost>().size(), 1u);
  EXPECT_EQ(model_->GetMotionGhost(), obj_->GetComponent<MotionGhost2>());
  model_->CloseMotionGhost();
  // Runs one frame with the ghosts' components still on the object after the motion ghost has been
  // closed.
  host::Host::Frame(0.033);
}

TEST_F(ModelEffectSwitchesTest, ResetTakesTheEffectsAway) {
  ServeTrailTexture();
  model_->OpenWeaponTrail();
  model_->ConstantHighLightOn(Color::green());
  model_->OpenFlashEffect(Color::white(), Color::red(), 2);
  model_->SetBlinkEffect(0.5f, 4);
  model_->OpenHeadLight(4, 2, 30, 0, Color::red(), 2, Vector3());
  model_->OpenMotionGhost(false, Color::white(), 0.1f, 3, 0.5f);
  auto ghost = model_->GetMotionGhost();
  // The pointers are taken before the reset, because the getters checked below return null
  // afterwards.
  auto trail = model_->GetTrail();
  auto outline = model_->GetHighlighter();
  auto flash = model_->GetFlashComponent();
  auto blink = model_->GetBlinkComponent();
  auto light = model_->GetHeadLight();
  model_->Reset();
  // Destruction is completed by the frame, so destroyed() is read only after it.
  host::Host::Frame(0.033);
  for (const std::shared_ptr<host::Object>& o :
       {std::shared_ptr<host::Object>(trail), std::shared_ptr<host::Object>(outline),
        std::shared_ptr<host::Object>(flash), std::shared_ptr<host::Object>(light)})
    EXPECT_TRUE(o->destroyed()) << o->name();
  EXPECT_FALSE(outline->enabled());
  // The blink component is the exception: the reset only disables it, and it stays on the object
  // while the other effects checked here are destroyed.
  EXPECT_FALSE(blink->destroyed());
  EXPECT_FALSE(blink->enabled());
  EXPECT_FALSE(model_->GetTrail() || model_->GetHighlighter() || model_->GetHeadLight());
}

}  // namespace
}  // namespace orv
