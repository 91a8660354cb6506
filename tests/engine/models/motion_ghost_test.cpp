// The screen-space motion ghost: its textures whatever the screen, the size it only logs, the
// ghost camera it makes, one ghost render per sample interval, the support checks, and the close
// path giving the textures back.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/foundation/common_const.h"
#include "engine/log/q_log.h"
#include "engine/models/model_data.h"
#include "engine/models/motion_ghost.h"
#include "engine/platform/hard_ware_quality.h"
#include "engine/resources/shader_manager.h"
#include "host/loop/host.h"
#include "host/render/camera.h"
#include "host/render/draw_log.h"
#include "host/render/shader.h"
#include "host/screen/screen.h"

namespace orv {
namespace {

// Gives each test a reset host, a shader manager holding just the motion ghost's shader, and a
// tagged main camera for the ghost component to sit on. Log text is gathered in logs_, since the
// computed size and the reason for a refusal are checked through the log.
class MotionGhostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::Host::Reset();
    ShaderManager::DestroyInstance();
    // Kept as a member so that the support test can mark it unsupported after it has been
    // registered.
    shader_ = host::Shader::Create("K7/ModelEffect/MotionGhost");
    ShaderManager::Instance().AddShader(shader_);
    main_obj_ = host::SceneObject::Create("Main Camera");
    main_obj_->SetTag("MainCamera");
    main_ = main_obj_->AddComponent<host::Camera>();
    main_->SetDepth(3);
    observer_ = QLog::AddObserver([this](int, std::string_view text) { logs_ += text; });
  }
  void TearDown() override {
    // The observer writes into logs_ through this, so it goes first: a message logged while the
    // rest is torn down must not depend on the fixture.
    QLog::RemoveObserver(observer_);
    host::Object::DestroyImmediate(main_obj_);
    // This static flag outlives the fixture; left at false, it would make the ghosts of later
    // tests refuse to open.
    HardWareQuality::supportImageEffects = true;
    ShaderManager::DestroyInstance();
    host::Host::Reset();
  }
  std::shared_ptr<MotionGhost> Add() { return main_obj_->AddComponent<MotionGhost>(); }

  std::shared_ptr<host::Shader> shader_;
  std::shared_ptr<host::SceneObject> main_obj_;
  std::shared_ptr<host::Camera> main_;
  std::shared_ptr<ModelData> model_ = std::make_shared<ModelData>();
  std::string logs_;
  int observer_ = 0;
};

TEST_F(MotionGhostTest, RendersInto1024By512TexturesWhateverTheScreen) {
  struct Case {
    int w, h, scale;
    const char* logged;
  };
  // The longer logged side is 512, 512, 1024 and 256, and the shorter one keeps the screen's ratio
  // with the fraction cut off: 512 * 1080 / 1920 = 288, and 256 * 200 / 300 = 170.67 gives 170.
  // The textures stay 1024 by 512 in all four cases.
  const Case cases[] = {
      {1920, 1080, 2, "width = 512, height = 288"},
      {800, 1280, 2, "width = 320, height = 512"},
      {4096, 2048, 2, "width = 1024, height = 512"},
      {300, 200, 2, "width = 256, height = 170"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    host::Screen::SetResolution(c.w, c.h, true);
    logs_.clear();
    auto ghost = Add();
    ghost->SetArg(model_, host::Color(1, 1, 1, 1), 0.15f, c.scale, 0.97f, 2);
    ghost->Open();
    for (const auto& t :
         {ghost->GetAccumulationTex(), ghost->GetGhostTex(), ghost->GetPreGhostTex()}) {
      ASSERT_TRUE(t);
      EXPECT_EQ(t->width(), 1024);
      EXPECT_EQ(t->height(), 512);
      EXPECT_EQ(t->depth(), 0);
      EXPECT_EQ(t->renderFormat(), host::RenderTextureFormat::ARGB32);
      EXPECT_EQ(t->wrapMode(), host::TextureWrapMode::Clamp);
      // A flag on the texture and not a measurement: 1024 and 512 are both powers of two, yet
      // false is expected.
      EXPECT_FALSE(t->isPowerOfTwo());
    }
    EXPECT_NE(logs_.find(std::string("Motion Ghost RenderTexture size ") + c.logged),
              std::string::npos)
        << logs_;
    // Every round puts a new ghost on the same camera object, so the old one is disabled and
    // destroyed first. The count after the loop fails if a round keeps a temporary texture.
    ghost->SetDisable();
    host::Object::DestroyImmediate(ghost);
  }
  EXPECT_EQ(host::RenderTexture::temporaryInUse(), 0);
}

TEST_F(MotionGhostTest, TheGhostCameraRendersTheUserLayerOncePerSampleInterval) {
  auto ghost = Add();
  EXPECT_TRUE(ghost->IsSupported());
  EXPECT_FALSE(ghost->enabled());
  const auto& cam = ghost->GetGhostCamera();
  ASSERT_TRUE(cam);
  EXPECT_EQ(cam->gameObject()->name(), "motionGhostCamera");
  // One below the main camera's depth of 3, which SetUp assigns before the ghost is added.
  EXPECT_EQ(cam->depth(), 2);
  EXPECT_EQ(cam->cullingMask(), 1 << CommonConst::UserLayer);
  EXPECT_EQ(cam->backgroundColor(), host::Color(0, 0, 0, 0));
  EXPECT_NEAR(cam->transform()->eulerAngles().x, 90, 1e-3);

  ghost->SetArg(model_, host::Color(1, 0, 0, 1), 0.25f, 2, 0.9f, 0.5f);
  ghost->Open();
  EXPECT_EQ(ghost->GetMaterial()->GetFloat("_FallOffFactor"), 0.9f);
  EXPECT_EQ(ghost->GetMaterial()->GetTexture("_PreviousTex"), ghost->GetPreGhostTex());
  EXPECT_EQ(cam->targetTexture(), ghost->GetGhostTex());
  // Moved after Open, so the position check after the loop shows that the ghost camera follows the
  // main camera while frames run.
  main_obj_->transform()->SetPosition(host::Vector3(4, 5, 6));
  int renders = 0;
  // Eight frames of 0.125 s make 1 s, and an interval of 0.25 s gives 1 / 0.25 = 4 renders. Both
  // steps are exact in binary, so no rounding drift can shift a render into another frame.
  for (int i = 0; i < 8; ++i) {
    // Without clearing, the operations of earlier frames would be counted again.
    host::DrawLog::Clear();
    host::Host::Frame(0.125f);
    for (const auto& op : host::DrawLog::ops())
      if (op.kind == host::DrawOpKind::Render && op.camera == cam) ++renders;
    EXPECT_FALSE(cam->enabled());  // back off after the image was processed
  }
  EXPECT_EQ(renders, 4);
  EXPECT_EQ(cam->transform()->position(), host::Vector3(4, 5, 6));

  // Closing takes effect in two stages: the camera loses its target at once, while the component's
  // own shutdown and the return of its textures are checked only after four more frames.
  ghost->Close();
  EXPECT_EQ(cam->targetTexture(), nullptr);
  for (int i = 0; i < 4; ++i) host::Host::Frame(0.125f);
  EXPECT_FALSE(ghost->enabled());
  EXPECT_EQ(ghost->GetGhostTex(), nullptr);
  EXPECT_EQ(host::RenderTexture::temporaryInUse(), 0);
}

TEST_F(MotionGhostTest, StaysOffWithoutImageEffectsOrItsShader) {
  struct Case {
    bool effects, shader;
    const char* warning;
  };
  // Each case breaks one condition and keeps the other intact, so the warning tells which check
  // stopped the ghost.
  const Case cases[] = {
      {false, true, "Disabling the Motion Ghost. Image effects are not supported !!"},
      {true, false, "Disabling the Motion Ghost. MotionGhost shader are not supported !!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    // Both conditions are set before the ghost is added, and Open is still called afterwards: it
    // must neither enable the component nor take a ghost texture.
    HardWareQuality::supportImageEffects = c.effects;
    shader_->SetSupported(c.shader);
    logs_.clear();
    auto ghost = Add();
    ghost->SetArg(model_, host::Color(1, 1, 1, 1), 0.15f, 2, 0.97f, 2);
    ghost->Open();
    EXPECT_FALSE(ghost->IsSupported());
    EXPECT_FALSE(ghost->enabled());
    EXPECT_EQ(ghost->GetGhostTex(), nullptr);
    EXPECT_NE(logs_.find(c.warning), std::string::npos);
    host::Object::DestroyImmediate(ghost);
  }
}

}  // namespace
}  // namespace orv
