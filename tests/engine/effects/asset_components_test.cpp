// The behaviours effect and cinematic assets carry: the n-way fan, the light fade keys, the
// curve-driven material values, the ripple, the dissolve and the cinematic motion blur.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/effects/cinema_disolve_effect.h"
#include "engine/effects/cinema_motion_blur.h"
#include "engine/effects/effect_control_parameters.h"
#include "engine/effects/effect_lights_fade.h"
#include "engine/effects/effect_n_way_motion.h"
#include "engine/effects/scene_ripple_effect.h"
#include "engine/resources/shader_manager.h"
#include "host/render/camera.h"
#include "host/render/draw_log.h"
#include "host/render/mesh.h"
#include "host/render/render_texture.h"
#include "host/render/shader.h"
#include "host/screen/screen.h"
#include "tests/engine/effects/fx_env.h"

namespace orv {
namespace {

using host::Vector3;
using Obj = std::shared_ptr<host::SceneObject>;

// Drives effect components by hand or through rendered frames, then reads back what they leave on
// scene objects, materials, clips and the draw log. Where activation starts a component, its
// object is kept inactive until the fields are set. FanYaws and FadeKeys are checked as plain
// functions without a scene. The blur's sizes and the shader manager are static and outlive a
// test, so the tests that change them reset them before and after. Expected numbers follow from
// the inputs: a step per way, a slope per fade, an amount per Update.
class AssetComponentsTest : public test::FxEnv {};

// A camera drawing into its own target with a cinematic blur on it (its built-in shader made
// first so that the blur finds it).
class CinemaBlurTest : public test::FxEnv {
 protected:
  void SetUp() override {
    FxEnv::SetUp();
    // The reduced size is static and shared by all blurs, so a size left by another test would be
    // reused here; zero makes it be worked out afresh.
    CinemaMotionBlur::mWidth = CinemaMotionBlur::mHeight = 0;
    shader_ = host::Shader::Create("K7/ScreenEffect/MotionBlurScreen_Effect_Shader");
    auto obj = host::SceneObject::Create("cinema camera");
    camera_ = obj->AddComponent<host::Camera>();
    target_ = host::RenderTexture::Create(640, 360, 24, host::RenderTextureFormat::ARGB32);
    camera_->SetTargetTexture(target_);
    blur_ = obj->AddComponent<CinemaMotionBlur>();
  }
  void TearDown() override {
    CinemaMotionBlur::mWidth = CinemaMotionBlur::mHeight = 0;
    FxEnv::TearDown();
  }
  static std::vector<const host::DrawOp*> Blits() {
    // These point into the draw log, which holds just the last frame's operations, so read them
    // before rendering another frame.
    return host::DrawLog::OfKind(host::DrawOpKind::Blit);
  }
  // The camera's frame of the last render.
  static std::shared_ptr<host::RenderTexture> CameraFrame() {
    // While the blur is on this is an intermediate texture; once it is off it is the camera's own
    // target. Null means nothing was rendered.
    auto renders = host::DrawLog::OfKind(host::DrawOpKind::Render);
    return renders.empty() ? nullptr : renders.back()->target;
  }

  std::shared_ptr<host::Shader> shader_;
  std::shared_ptr<host::Camera> camera_;
  std::shared_ptr<host::RenderTexture> target_;
  std::shared_ptr<CinemaMotionBlur> blur_;
};

TEST(EffectNWayMotion, FanYaws) {
  struct Case {
    int n;
    bool spread;
    std::vector<float> yaws;  // around y = 10
  };
  // A circle steps by 360 / n and leaves out the original's own yaw, so 8 ways give seven yaws
  // from 10 + 45 = 55 up to 325. A spread lists every way and steps by 120 / n in whole degrees:
  // two ways lie 30 either side of 10, three start 60 below it and step by 40.
  for (const Case& c : {
           Case{8, false, {55, 100, 145, 190, 235, 280, 325}},
           Case{3, true, {-50, -10, 30}},
           Case{2, true, {-20, 40}},
           Case{7, true, {-49.5f, -32.5f, -15.5f, 1.5f, 18.5f, 35.5f, 52.5f}},  // step 17
           Case{1, false, {}},
           Case{0, false, {}},  // used to divide by zero
           Case{0, true, {}},
       }) {
    SCOPED_TRACE(testing::Message() << c.n << (c.spread ? " spread" : " circle"));
    EXPECT_EQ(EffectNWayMotion::FanYaws(10, c.n, c.spread, 120), c.yaws);
  }
  // A huge count is cut to kMaxWays before the list is built; the one less is the original, which
  // a circle does not list.
  EXPECT_EQ(EffectNWayMotion::FanYaws(0, 1 << 30, false, 120).size(),
            static_cast<size_t>(EffectNWayMotion::kMaxWays - 1));
}

TEST_F(AssetComponentsTest, TheFanMakesOneCopyAFrame) {
  auto root = host::SceneObject::Create("fx");
  // Activation builds the template from WayChild and DirectionWay, so both must be set while the
  // root is still inactive.
  root->SetActive(false);
  auto ray = host::SceneObject::Create("ray");
  ray->transform()->SetParent(root->transform(), false);
  ray->transform()->SetLocalPosition(Vector3(0, 1, 0));
  auto way = root->AddComponent<EffectNWayMotion>();
  way->DirectionWay = 4;
  way->WayChild = ray->transform();
  root->SetActive(true);
  ASSERT_TRUE(way->m_IsCreated);
  auto copies = [&] {
    int n = 0;
    for (const auto& child : root->transform()->children())
      if (child->name() == "rayTemplateGO" && child->activeSelf()) ++n;
    return n;
  };
  // Four ways need three copies beside the original. One appears per frame, and the fourth frame
  // shows that the fan then stops.
  for (int frame = 1; frame <= 4; ++frame) {
    Frame();
    EXPECT_EQ(copies(), std::min(frame, 3)) << frame;
  }
  // The template itself stays inactive; the copies carry the fan's yaws.
  auto tmpl = root->transform()->Find("rayTemplateGO");
  ASSERT_TRUE(tmpl);
  std::vector<float> yaws;
  // The yaws are read back from a rotation, so they are rounded to whole degrees before the exact
  // comparison. With 360 / 4 = 90 they come out as 90, 180 and 270, in the order the copies were
  // made.
  for (const auto& child : root->transform()->children())
    if (child->name() == "rayTemplateGO" && child->activeSelf())
      yaws.push_back(std::round(child->transform()->localEulerAngles().y));
  EXPECT_EQ(yaws, (std::vector<float>{90, 180, 270}));
}

TEST_F(AssetComponentsTest, AFanWithoutItsChildLogsAndMakesNothing) {
  auto root = host::SceneObject::Create("fx");
  root->SetActive(false);
  root->AddComponent<EffectNWayMotion>();
  root->SetActive(true);
  EXPECT_EQ(Logged("WayChild is Null!"), 1);
}

TEST(EffectLightsFade, FadeKeys) {
  // Fade-in and fade-out meet at 0.3: three keys, the middle one leaving on the fade-out slope.
  auto keys = EffectLightsFade::FadeKeys(2, 1, 0.3f, 0.7f);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_FLOAT_EQ(keys[0].time, 0);
  EXPECT_FLOAT_EQ(keys[1].time, 0.3f);
  EXPECT_FLOAT_EQ(keys[1].value, 2);
  EXPECT_FLOAT_EQ(keys[1].inTangent, 2 / 0.3f);
  EXPECT_FLOAT_EQ(keys[1].outTangent, -2 / 0.7f);
  EXPECT_FLOAT_EQ(keys[2].time, 1);
  EXPECT_FLOAT_EQ(keys[2].value, 0);
  EXPECT_FLOAT_EQ(keys[2].inTangent, -2 / 0.7f);
  // Too long together: the fade-in is dropped.
  keys = EffectLightsFade::FadeKeys(2, 1, 0.8f, 0.5f);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_FLOAT_EQ(keys[0].time, 0.5f);
  EXPECT_FLOAT_EQ(keys[0].value, 2);
  EXPECT_FLOAT_EQ(keys[1].time, 1);
  EXPECT_FLOAT_EQ(keys[1].value, 0);
}

TEST_F(AssetComponentsTest, ALightFadeBuildsAndPlaysItsClip) {
  auto obj = host::SceneObject::Create("light");
  obj->SetActive(false);
  obj->AddComponent<host::Light>()->SetIntensity(3);
  auto fade = obj->AddComponent<EffectLightsFade>();
  fade->fadeInTime = 0.5f;
  fade->fadeOutTime = 0.5f;
  // Activation adds the Animation and its clip, named after the object, so the intensity and both
  // times have to be in place by now.
  obj->SetActive(true);
  auto anim = obj->GetComponent<host::Animation>();
  ASSERT_TRUE(anim);
  ASSERT_TRUE(anim->clip());
  EXPECT_EQ(anim->clip()->name(), "light_fade");
  ASSERT_EQ(anim->clip()->curves().size(), 1u);
  EXPECT_EQ(anim->clip()->curves()[0].propertyName, "m_Intensity");
}

TEST_F(AssetComponentsTest, CurvesReachTheMaterialFromTheTimeEnabled) {
  auto obj = host::SceneObject::Create("fx");
  obj->SetActive(false);
  auto shader = host::Shader::Create("Test/Heat");
  auto mat = host::Material::Create(shader);
  obj->AddComponent<host::MeshRenderer>()->SetSharedMaterial(mat);
  auto ctl = obj->AddComponent<EffectControlParameters>();
  ctl->QiangDu = host::AnimationCurve({{0, 0}, {1, 10}});
  // The object stays inactive, so Start and Update are called by hand, and Frame serves just to
  // move the clock.
  ctl->Start();
  ctl->Update();  // the first frame is time 0
  EXPECT_FLOAT_EQ(mat->GetFloat("_QiangDu"), 0);
  Frame(0.5);
  ctl->Update();
  EXPECT_NEAR(mat->GetFloat("_QiangDu"), ctl->QiangDu->Evaluate(0.5f), 1e-5);
  EXPECT_GT(mat->GetFloat("_QiangDu"), 0);
  // Enabling again restarts the curve's clock, so the next Update reads time 0 although half a
  // second has passed.
  ctl->OnEnable();
  ctl->Update();
  EXPECT_FLOAT_EQ(mat->GetFloat("_QiangDu"), 0);
  EXPECT_FALSE(mat->HasProperty("_HeatTime"));
}

TEST_F(AssetComponentsTest, ARippleSpreadsAndEndsRestoringItsShader) {
  // The ripple finds its shader through this singleton, so the test starts with a fresh one and
  // drops it at the end, leaving no registered shader for later tests.
  ShaderManager::DestroyInstance();
  ShaderManager::Instance().AddShader(host::Shader::Create("K7/Scene/RippleEffect"));
  auto water = host::Shader::Create("Test/Water");
  auto mat = host::Material::Create(water);
  auto obj = host::SceneObject::Create("lake");
  obj->SetActive(false);
  obj->AddComponent<host::MeshRenderer>()->SetSharedMaterial(mat);
  auto ripple = obj->AddComponent<SceneRippleEffect>();
  ripple->Init(1, 2, 0.5f, 0.1f, 0.2f, 0.1f, 0.01f, 0.0015f);
  EXPECT_EQ(mat->shader()->name(), "K7/Scene/RippleEffect");
  EXPECT_EQ(ripple->endDistance, 0.3f);
  int frames = 0;
  // The limit of 100 ends the test with a failure, not a hang, should the ripple never switch
  // itself off.
  while (ripple->enabled() && frames < 100) {
    ripple->Update();
    ++frames;
  }
  EXPECT_FALSE(ripple->enabled());
  // The step starts at 0.1 and loses 0.0015 before each use. Three steps add up to 0.291, still
  // short of 0.3; the fourth brings 0.385.
  EXPECT_EQ(frames, 4);  // 0.0985 + 0.097 + 0.0955 + 0.094 passes 0.3
  EXPECT_EQ(mat->shader(), water);
  ShaderManager::DestroyInstance();
}

TEST_F(AssetComponentsTest, ARippleWithoutAMaterialDisablesItself) {
  auto obj = host::SceneObject::Create("bare");
  obj->SetActive(false);
  auto ripple = obj->AddComponent<SceneRippleEffect>();
  ripple->Init(0, 0, 1, 1, 1, 1, 0.01f, 0.0015f);
  EXPECT_FALSE(ripple->enabled());
}

TEST_F(AssetComponentsTest, ADissolveOverTwoSecondsPassesOneAfterSixtyTicks) {
  auto obj = host::SceneObject::Create("hero");
  obj->SetActive(false);
  auto dissolve = obj->AddComponent<CinemaDisolveEffect>();
  auto mat = host::Material::Create(host::Shader::Create("Test/Skin"));
  dissolve->materials = {mat};
  // A step of 1/60 over 2 seconds means 30 steps a second, so sixty steps add up to 1.
  dissolve->SetArg(2);
  EXPECT_FLOAT_EQ(dissolve->detla, 1.0f / 60);
  dissolve->timer = 0;
  Frame(0.034);
  for (int i = 0; i < 60; ++i) dissolve->Update();
  EXPECT_NEAR(dissolve->dissolveFactor, 1, 1e-4);
  // The factor stops only after it has gone past 1: this Update takes it to about 61/60, and the
  // one after leaves both it and the material's threshold alone.
  dissolve->Update();
  const float past = dissolve->dissolveFactor;
  EXPECT_GT(past, 1);
  dissolve->Update();
  EXPECT_EQ(dissolve->dissolveFactor, past);
  EXPECT_EQ(mat->GetFloat("_DissolveThreshold"), past);
}

TEST_F(AssetComponentsTest, TheCinematicBlurRampsAndSizesItsTextures) {
  auto obj = host::SceneObject::Create("camera");
  obj->SetActive(false);
  auto blur = obj->AddComponent<CinemaMotionBlur>();
  // This fixture does not clear the shared sizes, so the test does it here and again at its end.
  CinemaMotionBlur::mWidth = CinemaMotionBlur::mHeight = 0;
  // Before init: the screen over the default count.
  EXPECT_EQ(blur->ReducedWidth(), host::Screen::width() / 4);
  EXPECT_EQ(blur->ReducedHeight(), host::Screen::height() / 4);
  blur->shader = host::Shader::Create("Test/Blur");
  blur->init(0, 0.26f, 2, 10, 0);  // a count of 0 counts as 1
  EXPECT_EQ(blur->ReducedWidth(), host::Screen::width());
  // Each Update adds a twentieth of the strength: 2 / 20 = 0.1, which makes 0.3 after the three
  // Updates below.
  EXPECT_FLOAT_EQ(blur->strengthAddend, 0.1f);
  Frame();
  for (int i = 1; i <= 3; ++i) {
    blur->Update();
    EXPECT_NEAR(blur->nowStrength, 0.1f * static_cast<float>(i), 1e-5) << i;
  }
  EXPECT_NEAR(blur->material()->GetFloat("_SampleStrength"), 0.3f, 1e-5);
  CinemaMotionBlur::mWidth = CinemaMotionBlur::mHeight = 0;
}

TEST_F(CinemaBlurTest, BlursTheCameraFrameThroughTwoReducedTextures) {
  blur_->init(4, 0.26f, 2.94f, 10, 0);
  Frame();
  ASSERT_TRUE(blur_->enabled());
  // Keep the frame in a local, since the log that names it is replaced by the next render.
  const auto frame = CameraFrame();
  ASSERT_TRUE(frame);
  ASSERT_NE(frame, target_);
  const auto blits = Blits();
  ASSERT_EQ(blits.size(), 3u);
  const auto& m = blur_->material();
  ASSERT_TRUE(m);
  // A plain copy of the frame into A, A into B with pass 0, the frame into the target with pass 1.
  const auto reduced = blits[0]->target;
  const auto blurred = blits[1]->target;
  EXPECT_EQ(blits[0]->source, frame);
  EXPECT_EQ(blits[0]->material, nullptr);
  EXPECT_EQ(blits[1]->source, reduced);
  EXPECT_EQ(blits[1]->material, m);
  EXPECT_EQ(blits[1]->pass, 0);
  EXPECT_EQ(blits[2]->source, frame);
  EXPECT_EQ(blits[2]->target, target_);
  EXPECT_EQ(blits[2]->material, m);
  EXPECT_EQ(blits[2]->pass, 1);
  for (const auto& t : {reduced, blurred}) {
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->isTemporary());
    // The reduced size comes from the screen, not from the camera's 640 by 360 target.
    EXPECT_EQ(t->width(), host::Screen::width() / 4);
    EXPECT_EQ(t->height(), host::Screen::height() / 4);
    EXPECT_EQ(t->depth(), 0);
    EXPECT_EQ(t->renderFormat(), host::RenderTextureFormat::Default);
    EXPECT_EQ(t->filterMode(), host::FilterMode::Bilinear);
  }
  EXPECT_NE(reduced, blurred);
  EXPECT_FLOAT_EQ(m->GetFloat("_SampleDist"), 0.26f);
  // One frame has run, so the strength is a single step of 2.94 / 20 = 0.147.
  EXPECT_NEAR(m->GetFloat("_SampleStrength"), 0.147f, 1e-5);
  EXPECT_EQ(m->GetTexture("_MainTex"), frame);
  EXPECT_EQ(m->GetTexture("_BlurTex"), blurred);
  EXPECT_EQ(host::RenderTexture::temporaryInUse(), 0);
  // Fading: each frame's distance reaches the material before it blurs.
  blur_->mPassTime = 11;
  Frame();
  EXPECT_NEAR(m->GetFloat("_SampleDist"), 0.24f, 1e-5);
  EXPECT_EQ(host::RenderTexture::temporaryInUse(), 0);
}

TEST_F(CinemaBlurTest, CopiesTheFrameUnchangedWhenNotBlurring) {
  // With no sample distance the blur copies its frame; once faded out it is off and the camera
  // draws straight into its target.
  blur_->init(4, 0, 2.94f, 0.2f, 0);
  Frame();
  ASSERT_TRUE(blur_->enabled());
  auto blits = Blits();
  ASSERT_EQ(blits.size(), 1u);
  EXPECT_EQ(blits[0]->source, CameraFrame());
  EXPECT_EQ(blits[0]->target, target_);
  EXPECT_EQ(blits[0]->material, nullptr);
  EXPECT_EQ(host::RenderTexture::temporaryInUse(), 0);

  // A second init starts the same component over, with its passed time back at the beginning. At
  // 0.02 a frame, 0.26 lasts 13 fading frames; after 12 of them 0.02 is left, which still needs
  // all three blits.
  blur_->init(4, 0.26f, 2.94f, 0.2f, 0);
  Frames(6 + 12);  // 0.2 s held, then 12 fading frames
  EXPECT_TRUE(blur_->enabled());
  EXPECT_EQ(Blits().size(), 3u);
  Frame();  // the 13th
  EXPECT_FALSE(blur_->enabled());
  // Switching off puts the distance back to its initial value, so it cannot be used to tell that
  // the fade has ended.
  EXPECT_FLOAT_EQ(blur_->mSampleDist, 0.26f);
  EXPECT_EQ(CameraFrame(), target_);
  EXPECT_TRUE(Blits().empty());
  EXPECT_EQ(host::RenderTexture::temporaryInUse(), 0);
}

TEST_F(CinemaBlurTest, WithoutAShaderCopiesTheFrameAndSaysSoOnce) {
  blur_->shader = nullptr;
  auto source = host::RenderTexture::Create(64, 64, 0, host::RenderTextureFormat::ARGB32);
  // Called directly, without a frame between, so the blits of both calls stay in the log together.
  // The message comes once for the component, not once per call.
  for (int i = 0; i < 2; ++i) blur_->OnRenderImage(source, target_);
  const auto blits = Blits();
  ASSERT_EQ(blits.size(), 2u);
  EXPECT_EQ(blits[1]->source, source);
  EXPECT_EQ(blits[1]->material, nullptr);
  EXPECT_EQ(Logged("no shader to blur with"), 1);
  EXPECT_EQ(host::RenderTexture::temporaryInUse(), 0);
}

}  // namespace
}  // namespace orv
