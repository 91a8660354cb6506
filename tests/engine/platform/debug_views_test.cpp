/*
 * Exercises two debug views attached to the main camera: one that counts how often each pixel is
 * drawn, and one that paints mip levels in distinct colours. Each test adds the view as a
 * component, steps whole frames through the host and then inspects the draw log, the last GUI pass
 * and the scene's materials. Host, shader manager and log observers are process-wide, so the
 * fixture resets them on both sides of a test. Changes made to a view show up only after the next
 * frame.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/effects/mipmap_visualization.h"
#include "engine/effects/over_draw.h"
#include "engine/log/q_log.h"
#include "engine/resources/shader_manager.h"
#include "host/gui/gui.h"
#include "host/loop/host.h"
#include "host/render/camera.h"
#include "host/render/draw_log.h"
#include "host/render/material.h"
#include "host/render/mesh.h"
#include "host/render/render_texture.h"
#include "host/render/shader.h"
#include "host/render/texture.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "host/screen/screen_pixels.h"

namespace orv {
namespace {

using host::DrawLog;
using host::DrawOpKind;
using host::Gui;
using host::GuiElementKind;

class DebugViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::Host::Reset();
    ShaderManager::DestroyInstance();
    camera_object_ = host::SceneObject::Create("Main Camera");
    // The tag, not the object's name, is what marks a camera as the main one.
    camera_object_->SetTag("MainCamera");
    camera_ = camera_object_->AddComponent<host::Camera>();
    // The callback captures this fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    observer_ = QLog::AddObserver(
        [this](int, std::string_view text) { logs_.emplace_back(std::string(text)); });
  }
  void TearDown() override {
    QLog::RemoveObserver(observer_);
    ShaderManager::DestroyInstance();
    host::Host::Reset();
  }
  // The order is relied on: the tests take shaders_[0] as the counting shader. Without this call
  // the overdraw view finds no shader and refuses to switch on.
  void MakeOverDrawShaders() {
    shaders_.push_back(host::Shader::Create(OverDraw::kCalcOverDrawShader));
    shaders_.push_back(host::Shader::Create(OverDraw::kBlitScreenShader));
  }
  static void Frame() { host::Host::Frame(0.02); }
  // Matches the whole line, not a part of it.
  bool Logged(const std::string& text) const {
    for (const auto& l : logs_)
      if (l == text) return true;
    return false;
  }
  // The camera's renders in the last frame.
  static std::vector<const host::DrawOp*> Renders() { return DrawLog::OfKind(DrawOpKind::Render); }

  std::shared_ptr<host::SceneObject> camera_object_;
  std::shared_ptr<host::Camera> camera_;
  std::vector<std::shared_ptr<host::Shader>> shaders_;
  std::vector<std::string> logs_;
  int observer_ = 0;
};

TEST_F(DebugViewsTest, OverDrawOnThenOffLeavesTheCameraAsItWas) {
  MakeOverDrawShaders();
  auto view = camera_object_->AddComponent<OverDraw>();
  view->SetEnableOverDraw(true);
  EXPECT_TRUE(view->enabled());
  // Each layer adds this much to the picture, so a pixel's brightness divided by 0.05 gives its
  // number of layers.
  EXPECT_FLOAT_EQ(host::Shader::GetGlobalFloat("overBaseValue"), 0.05f);
  Frame();
  // The first frame is measured: counted into a temporary, drawn to the screen, given back.
  auto renders = Renders();
  ASSERT_EQ(renders.size(), 1u);
  EXPECT_EQ(renders[0]->replacementShader, shaders_[0]);
  EXPECT_EQ(renders[0]->replacementTag, "Queue");
  ASSERT_NE(renders[0]->target, nullptr);
  auto blits = DrawLog::OfKind(DrawOpKind::Blit);
  ASSERT_EQ(blits.size(), 1u);
  EXPECT_EQ(blits[0]->target, nullptr);
  // The texture the camera rendered into is the one copied to the screen; a null target on the
  // blit means the screen.
  EXPECT_EQ(blits[0]->source, renders[0]->target);
  EXPECT_EQ(blits[0]->material, view->mBlitScreenMat);
  EXPECT_EQ(blits[0]->pass, 0);
  // A temporary that was not given back would add up with every measured frame.
  EXPECT_EQ(host::RenderTexture::temporaryInUse(), 0);
  EXPECT_EQ(camera_->targetTexture(), nullptr);

  // Between measures the counted view goes straight to the screen; one frame in 30 is measured.
  int measured = 0;
  // The window is exactly one measuring period long, so it holds one measured frame wherever in
  // the period it starts. A render target marks that frame.
  for (int i = 0; i < OverDraw::kMeasureEveryFrames; ++i) {
    Frame();
    for (const auto* r : Renders()) {
      EXPECT_EQ(r->replacementShader, shaders_[0]);
      if (r->target) ++measured;
    }
  }
  EXPECT_EQ(measured, 1);

  view->SetEnableOverDraw(false);
  EXPECT_FALSE(view->enabled());
  EXPECT_EQ(camera_->replacementShader(), nullptr);
  EXPECT_EQ(camera_->targetTexture(), nullptr);
  EXPECT_EQ(host::RenderTexture::active(), nullptr);
  // One more frame shows that the camera really draws with its own shaders again, beyond having
  // its settings cleared.
  Frame();
  renders = Renders();
  ASSERT_EQ(renders.size(), 1u);
  EXPECT_EQ(renders[0]->replacementShader, nullptr);
  EXPECT_EQ(renders[0]->target, nullptr);
  EXPECT_EQ(host::RenderTexture::temporaryInUse(), 0);
}

TEST_F(DebugViewsTest, OverDrawWithoutItsShaderStaysOff) {
  auto view = camera_object_->AddComponent<OverDraw>();
  // Switching on without the shader must leave both the flag and the component off, and the camera
  // renders as usual.
  view->SetEnableOverDraw(true);
  EXPECT_TRUE(Logged("mCalcOverDrawShader is null, cann't open overdraw !!"));
  EXPECT_FALSE(view->mEnableCalcOverDraw);
  EXPECT_FALSE(view->enabled());
  Frame();
  EXPECT_EQ(Renders().at(0)->replacementShader, nullptr);
}

TEST_F(DebugViewsTest, OverDrawMeasuresTheReadBackAndShowsIt) {
  MakeOverDrawShaders();
  // The colour bytes 51 and 102 are 0.2 and 0.4 of 255. The 9s in green and blue would shift the
  // average if anything but red were counted.
  ASSERT_TRUE(host::Screen::SetResolution(4, 2, true));
  // Red 0.2 is four layers of 0.05, red 0.4 eight: half and half average six.
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y)
      host::ScreenPixels::SetPixel(x, y, host::Color32(x < 2 ? 51 : 102, 9, 9, 255));
  EXPECT_NEAR(OverDraw::MeasureScreen(4, 2, 0.05f), 6.0f, 1e-4);
  // An empty area has no average, and -1 marks that instead of a division by zero.
  EXPECT_EQ(OverDraw::MeasureScreen(0, 2, 0.05f), -1);

  auto view = camera_object_->AddComponent<OverDraw>();
  Frame();
  EXPECT_EQ(Gui::lastPass().elements.size(), 0u);  // off: no label
  // The pixels set above stand in for the rendered frame, so the view reads back the same average
  // of six and prints it in its label.
  view->SetEnableOverDraw(true);
  Frame();
  EXPECT_NEAR(view->mOverDrawRatio, 6.0f, 1e-4);
  const auto& elements = Gui::lastPass().elements;
  ASSERT_EQ(elements.size(), 1u);
  EXPECT_EQ(elements[0].text, "width: 4, height:2, overDraw:6");
  EXPECT_EQ(elements[0].rect, host::Rect(0, 100, 400, 200));
  // The view holds no texture between measures.
  EXPECT_EQ(view->mOverDrawTexture, nullptr);
}

TEST_F(DebugViewsTest, MipTextureHoldsOneColourPerLevel) {
  auto view = camera_object_->AddComponent<MipmapVisualization>();
  Frame();
  const auto& tex = view->m_MipmapVisTex;
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->width(), 4096);
  EXPECT_EQ(tex->height(), 4096);
  // 4096 is 2 to the 12th, so halving down to 1 gives 12 further levels after the full-size one.
  EXPECT_EQ(tex->mipmapCount(), 13);
  EXPECT_EQ(tex->format(), host::TextureFormat::RGB24);
  // The pixels cannot be read through the texture itself, which is why the checks below look at
  // the device copy.
  EXPECT_FALSE(tex->isReadable());
  // Level 0 stays with the device: magenta everywhere.
  const auto& device = tex->devicePixels();
  // The device copy uses four bytes per pixel although the texture's format has three channels.
  ASSERT_EQ(device.size(), size_t{4096} * 4096 * 4);
  // Samples the first, a middle and the last pixel; all three offsets are multiples of four, so i
  // is the red byte.
  for (size_t i : {size_t{0}, device.size() / 2, device.size() - 4}) {
    EXPECT_EQ(device[i], 255);
    EXPECT_EQ(device[i + 1], 0);
    EXPECT_EQ(device[i + 2], 255);
  }
  struct Case {
    int level;
    host::Color colour;
  };
  // Levels 8 and 12 share black: the small levels at the end of the chain are not told apart.
  for (Case c : {Case{1, {1, 0.92f, 0.016f, 1}}, Case{5, host::Color::white()},
                 Case{7, {0.5f, 0.5f, 0.5f, 1}}, Case{8, host::Color::black()},
                 Case{12, host::Color::black()}}) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(view->LevelColor(c.level), c.colour);
  }
  host::Object::DestroyImmediate(view);
  EXPECT_FALSE(host::Alive(tex));
  EXPECT_EQ(view->m_MipmapVisTex, nullptr);
}

TEST_F(DebugViewsTest, MipButtonReplacesAndRestoresMaterials) {
  auto shader = host::Shader::Create(MipmapVisualization::kExampleShader);
  ShaderManager::Instance().AddShader(shader);
  auto own = host::Material::Create(host::Shader::Create("K7/Scene/Diffuse"), "stone");
  std::vector<std::shared_ptr<host::MeshRenderer>> renderers;
  for (const char* name : {"rock", "tree", "gone"}) {
    auto renderer = host::SceneObject::Create(name)->AddComponent<host::MeshRenderer>();
    renderer->SetSharedMaterial(own);
    renderers.push_back(renderer);
  }
  auto view = camera_object_->AddComponent<MipmapVisualization>();
  // The first frame lets the view record the renderers' materials and draw its button, so the
  // renderers have to exist by now.
  Frame();
  ASSERT_NE(Gui::lastPass().Find(GuiElementKind::Label, "Mipmap Visualization Demo"), nullptr);
  const auto* button = Gui::lastPass().Find(GuiElementKind::Button, "Replace All");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->rect, host::Rect(10, 45, 180, 30));
  // Each renderer was recorded with its own copy of the shared material.
  std::vector<std::shared_ptr<host::Material>> recorded;
  for (auto& r : renderers) {
    recorded.push_back(r->sharedMaterial());
    EXPECT_NE(recorded.back(), own);
  }

  // A press is only queued here; the view acts on it while drawing its GUI in the next frame.
  Gui::InjectPress("Replace All");
  Frame();
  EXPECT_TRUE(view->m_FullReplace);
  for (auto& r : renderers) {
    EXPECT_EQ(r->sharedMaterial(), view->m_ExampleMaterial);
    EXPECT_EQ(r->sharedMaterial()->shader(), shader);
  }
  EXPECT_EQ(view->m_ExampleMaterial->GetTexture("_MainTex"), view->m_MipmapVisTex);
  // The press was handled during the previous frame, so the button's new text is looked for one
  // frame later.
  Frame();
  ASSERT_NE(Gui::lastPass().Find(GuiElementKind::Button, "Replace Single"), nullptr);

  // Destroyed while its material is replaced: restoring has to cope with a recorded renderer that
  // is gone and still serve the other two.
  host::Object::DestroyImmediate(renderers[2]->gameObject());
  Gui::InjectPress("Replace Single");
  Frame();
  EXPECT_FALSE(view->m_FullReplace);
  // What comes back is the recorded copy, not the material first assigned to all three.
  EXPECT_EQ(renderers[0]->sharedMaterial(), recorded[0]);
  EXPECT_EQ(renderers[1]->sharedMaterial(), recorded[1]);
  Frame();
  EXPECT_NE(Gui::lastPass().Find(GuiElementKind::Button, "Replace All"), nullptr);

  // Disabled: no button, and the materials stay as they are.
  Gui::InjectPress("Replace All");
  // The press is already queued when the view is disabled, so a view that still drew its GUI would
  // replace the materials.
  view->SetEnabled(false);
  Frame();
  EXPECT_EQ(Gui::lastPass().Find(GuiElementKind::Button, "Replace All"), nullptr);
  EXPECT_EQ(renderers[0]->sharedMaterial(), recorded[0]);
}

}  // namespace
}  // namespace orv
