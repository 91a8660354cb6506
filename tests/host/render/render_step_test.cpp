// The frame's render step: cameras in depth order with their before- and after-render moments,
// the image-effect chain through temporary textures, targets and replacement shaders; and what a
// camera copies from another.
#include "host/render/render_step.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/render/camera.h"
#include "host/render/draw_log.h"
#include "host/render/graphics.h"
#include "host/render/material.h"
#include "host/render/mesh.h"
#include "host/render/render_image_handler.h"
#include "host/render/render_texture.h"
#include "host/render/shader.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"

namespace orv::host {
namespace {

// One list shared by the recorders of all objects, so it shows the order of calls across cameras.
// It is built on first use and outlives the test; the host knows nothing of it, so SetUp has to
// clear it.
std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

// Records its moments as "<object>:<moment>"; hooks act in them.
class Moments : public Component {
 public:
  // Both are optional. They are tested before the call because calling an empty std::function
  // throws, and they run after the moment has been recorded.
  std::function<void()> pre, post;
  void LateUpdate() override { Events().push_back(name() + ":late"); }
  void OnPreRender() override {
    Events().push_back(name() + ":pre");
    if (pre) pre();
  }
  void OnPostRender() override {
    Events().push_back(name() + ":post");
    if (post) post();
  }
};

// An image effect: records what it was handed and copies the source through.
class Effect : public Component, public RenderImageHandler {
 public:
  // Holds the textures by shared pointer, so they can still be compared after the render step has
  // given them back to the pool.
  struct Call {
    std::shared_ptr<RenderTexture> source, destination;
  };
  std::vector<Call> calls;
  bool fail = false;
  void OnRenderImage(const std::shared_ptr<RenderTexture>& source,
                     const std::shared_ptr<RenderTexture>& destination) override {
    calls.push_back({source, destination});
    // Throws after the call is recorded but before the copy, so a failed effect shows up in calls
    // and leaves no copy of its own in the draw log.
    if (fail) throw std::runtime_error("effect failed");
    Graphics::Blit(source, destination);
  }
};

class RenderStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    Events().clear();
    // A fixed screen size, because the texture a camera renders into for its effects takes its
    // size from the screen when the camera has no target.
    Screen::SetResolution(640, 360, true);
  }
  void TearDown() override {
    Host::Reset();
    // The screen has its own reset, called beside the host's.
    Screen::Reset();
  }
  // Puts each camera on a new object of its own, so components added to one do not take part in
  // another's rendering.
  static std::shared_ptr<Camera> MakeCamera(const std::string& name, float depth) {
    auto cam = SceneObject::Create(name)->AddComponent<Camera>();
    cam->SetDepth(depth);
    return cam;
  }
  // Asks the log again at each call. Tests call it after each frame instead of keeping the result,
  // since the next frame drops the operations it points to.
  static std::vector<const DrawOp*> Renders() { return DrawLog::OfKind(DrawOpKind::Render); }
};

TEST_F(RenderStepTest, CamerasRenderInDepthOrderAfterTheLateCallbacks) {
  auto front = MakeCamera("front", 1);
  front->gameObject()->AddComponent<Moments>();
  auto back = MakeCamera("back", 0);
  back->gameObject()->AddComponent<Moments>();
  // The disabled camera and the one on an inactive object have the lowest depths, -1 and -2. If
  // either were rendered it would come first and shift the records below.
  auto off = MakeCamera("off", -1);
  off->SetEnabled(false);
  auto hidden = MakeCamera("hidden", -2);
  hidden->gameObject()->SetActive(false);
  Host::Frame(0.02);

  // The late callbacks follow the order of creation, front before back, and all come before any
  // rendering. The cameras then follow depth, so back at 0 renders before front at 1.
  EXPECT_EQ(Events(), (std::vector<std::string>{"front:late", "back:late", "back:pre", "back:post",
                                                "front:pre", "front:post"}));
  const auto renders = Renders();
  ASSERT_EQ(renders.size(), 2u);
  EXPECT_EQ(renders[0]->camera, back);
  EXPECT_EQ(renders[1]->camera, front);
  EXPECT_EQ(renders[1]->target, nullptr);  // the screen
  // The default mask of -1 has every bit set, so it includes every layer.
  EXPECT_EQ(renders[1]->cullingMask, -1);
  EXPECT_EQ(renders[1]->frame, 1);

  // Raised above the other, a camera renders after it from the next frame on.
  back->SetDepth(5);
  // Back now has depth 5 against front's 1, so the order turns round.
  Host::Frame(0.02);
  ASSERT_EQ(Renders().size(), 2u);  // the previous frame's operations are gone
  EXPECT_EQ(Renders()[0]->camera, front);
}

TEST_F(RenderStepTest, TheChainPassesTheFrameThroughTemporariesToTheScreen) {
  auto cam = MakeCamera("main", 0);
  auto object = cam->gameObject();
  auto first = object->AddComponent<Effect>();
  object->AddComponent<Moments>();  // takes no frame: not part of the chain
  // A disabled effect between two enabled ones: the chain has to link its neighbours directly and
  // never call it.
  auto off = object->AddComponent<Effect>();
  off->SetEnabled(false);
  auto last = object->AddComponent<Effect>();
  Host::Frame(0.02);

  ASSERT_EQ(Renders().size(), 1u);
  // With effects on the object the camera does not draw to the screen but into a temporary texture
  // of the screen's size, which becomes the first effect's source.
  const auto frame = Renders()[0]->target;
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isTemporary());
  EXPECT_EQ(frame->width(), 640);
  EXPECT_EQ(frame->height(), 360);
  EXPECT_EQ(frame->depth(), 24);
  ASSERT_EQ(first->calls.size(), 1u);
  ASSERT_EQ(last->calls.size(), 1u);
  EXPECT_TRUE(off->calls.empty());
  EXPECT_EQ(first->calls[0].source, frame);
  const auto middle = first->calls[0].destination;
  ASSERT_NE(middle, nullptr);
  EXPECT_NE(middle, frame);
  // What the first effect wrote is what the last one reads. Only the last gets the camera's own
  // target, here null for the screen.
  EXPECT_EQ(last->calls[0].source, middle);
  EXPECT_EQ(last->calls[0].destination, nullptr);
  // Both temporaries, the frame and the one between the effects, are back in the pool when the
  // frame ends, and no target is left active.
  EXPECT_EQ(RenderTexture::temporaryInUse(), 0);
  EXPECT_EQ(RenderTexture::active(), nullptr);
}

TEST_F(RenderStepTest, ACameraWithATargetRendersIntoItAndItsChainEndsThere) {
  auto target = RenderTexture::Create(256, 128, 24, RenderTextureFormat::ARGB32);
  auto cam = MakeCamera("capture", 0);
  cam->SetTargetTexture(target);
  Host::Frame(0.02);
  ASSERT_EQ(Renders().size(), 1u);
  // Without effects the camera draws straight into its target and no temporary is needed; drawing
  // also creates the target's surface.
  EXPECT_EQ(Renders()[0]->target, target);
  EXPECT_TRUE(target->IsCreated());

  auto effect = cam->gameObject()->AddComponent<Effect>();
  Host::Frame(0.02);
  ASSERT_EQ(effect->calls.size(), 1u);
  // The temporary takes the size of the camera's target, 256 by 128, and not the screen's 640 by
  // 360. The effect then writes the result into the target itself.
  EXPECT_EQ(effect->calls[0].source->width(), 256);
  EXPECT_EQ(effect->calls[0].source->height(), 128);
  EXPECT_EQ(effect->calls[0].destination, target);
  EXPECT_EQ(RenderTexture::temporaryInUse(), 0);
}

TEST_F(RenderStepTest, EffectsSwitchedOnAndOffKeepThePoolBalanced) {
  auto cam = MakeCamera("main", 0);
  auto a = cam->gameObject()->AddComponent<Effect>();
  auto b = cam->gameObject()->AddComponent<Effect>();
  // The two conditions repeat every six frames: a alone, b alone, both, neither, both, b alone.
  // Thirty frames run through that five times, so chains of length 0, 1 and 2 follow each other.
  for (int frame = 0; frame < 30; ++frame) {
    a->SetEnabled(frame % 2 == 0);
    b->SetEnabled(frame % 3 != 0);
    Host::Frame(0.02);
    ASSERT_EQ(RenderTexture::temporaryInUse(), 0) << "frame " << frame;
  }
  // The frame and one intermediate texture serve every frame.
  EXPECT_LE(RenderTexture::temporaryPooled(), 2);

  // An effect that throws is logged; its source still goes back.
  a->SetEnabled(true);
  // Both effects are on here: b was left on by frame 29, and a, which that odd frame had switched
  // off, has just been switched on again.
  a->fail = true;
  Host::Frame(0.02);
  EXPECT_EQ(RenderTexture::temporaryInUse(), 0);
  // The chain goes on after the failure: b is still called and, being last, still writes to the
  // screen.
  EXPECT_EQ(b->calls.back().destination, nullptr);

  // Effects switched off before the frame is handed on: the frame is copied to the target.
  a->fail = false;
  auto moments = cam->gameObject()->AddComponent<Moments>();
  // After-render hooks run when the camera has already drawn into the temporary but before the
  // effects are called. Switching both off here leaves a frame with no effect to hand it on.
  moments->post = [&] {
    a->SetEnabled(false);
    b->SetEnabled(false);
  };
  Host::Frame(0.02);
  const auto blits = DrawLog::OfKind(DrawOpKind::Blit);
  // Neither effect ran, so this single copy was made by the render step itself; without it the
  // frame would never reach the screen.
  ASSERT_EQ(blits.size(), 1u);
  EXPECT_EQ(blits[0]->source, Renders()[0]->target);
  EXPECT_EQ(blits[0]->target, nullptr);
  EXPECT_EQ(RenderTexture::temporaryInUse(), 0);
}

// The screen effects drawn on a mesh: the camera is redirected before it renders and the texture
// is drawn to the screen after.
TEST_F(RenderStepTest, BeforeAndAfterRenderRedirectTheCameraAndDrawToTheScreen) {
  auto cam = MakeCamera("main", 0);
  auto moments = cam->gameObject()->AddComponent<Moments>();
  auto material = Material::Create(Shader::Create("Test/Wave"));
  auto mesh = Mesh::Create("PolygonMesh");
  // Declared outside the hooks because the first one takes the texture and the second one draws
  // and releases it.
  std::shared_ptr<RenderTexture> rt;
  moments->pre = [&] {
    rt = RenderTexture::GetTemporary(320, 180, 16);
    // The target is read after the before-render hooks, so this redirection already holds for the
    // render that is about to start.
    cam->SetTargetTexture(rt);
  };
  moments->post = [&] {
    cam->SetTargetTexture(nullptr);
    // Has to come before the mesh draw, which goes to the active target; otherwise it would not be
    // certain to land on the screen.
    RenderTexture::SetActive(nullptr);
    material->SetTexture("_MainTex", rt);
    // Selects the material for the draw below, which takes none itself. The texture is bound first
    // so that the pass is selected with it in place.
    material->SetPass(0);
    Graphics::DrawMeshNow(mesh, Vector3::zero(), Quaternion::identity());
    RenderTexture::ReleaseTemporary(rt);
  };
  Host::Frame(0.02);
  ASSERT_EQ(Renders().size(), 1u);
  EXPECT_EQ(Renders()[0]->target, rt);
  const auto draws = DrawLog::OfKind(DrawOpKind::DrawMesh);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->target, nullptr);
  EXPECT_EQ(draws[0]->mesh, mesh);
  EXPECT_EQ(draws[0]->material->GetTexture("_MainTex"), rt);
  EXPECT_EQ(RenderTexture::temporaryInUse(), 0);
}

TEST_F(RenderStepTest, ReplacementShadersAreRecordedUntilReset) {
  auto cam = MakeCamera("shadow", 0);
  // A mask with a single bit, for layer 9 alone.
  cam->SetCullingMask(1 << 9);
  auto shader = Shader::Create("K7/ModelEffect/ScenePlaneShadow");
  cam->SetReplacementShader(shader, "Queue");
  Host::Frame(0.02);
  ASSERT_EQ(Renders().size(), 1u);
  // Shader and tag are stored with each render, so the record shows what was in force for that
  // frame.
  EXPECT_EQ(Renders()[0]->replacementShader, shader);
  EXPECT_EQ(Renders()[0]->replacementTag, "Queue");
  EXPECT_EQ(Renders()[0]->cullingMask, 1 << 9);

  cam->ResetReplacementShader();
  Host::Frame(0.02);
  EXPECT_EQ(Renders()[0]->replacementShader, nullptr);
  EXPECT_EQ(Renders()[0]->replacementTag, "");

  // Rendered by hand while disabled (a camera that renders once into an effect's texture): the
  // caller's active target is kept.
  cam->SetEnabled(false);
  auto once = RenderTexture::GetTemporary(64, 64);
  cam->SetTargetTexture(once);
  auto active = RenderTexture::GetTemporary(8, 8);
  RenderTexture::SetActive(active);
  // Render works on a disabled camera, which the frame itself would skip.
  cam->Render();
  // The first record is the frame's own render from before the camera was disabled; the call by
  // hand adds a second one in the same frame.
  ASSERT_EQ(Renders().size(), 2u);
  EXPECT_EQ(Renders()[1]->target, once);
  // Unlike a copy, which leaves its destination active, a render by hand puts the caller's target
  // back.
  EXPECT_EQ(RenderTexture::active(), active);
  RenderTexture::ReleaseTemporary(once);
  RenderTexture::ReleaseTemporary(active);
}

TEST_F(RenderStepTest, CopyingACameraCopiesEverySetting) {
  auto main = MakeCamera("main", 3);
  main->transform()->SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(10, 20, 30));
  main->SetClearFlags(CameraClearFlags::SolidColor);
  main->SetBackgroundColor({0.1f, 0.2f, 0.3f, 1});
  main->SetCullingMask(0x55);
  main->SetOrthographic(true);
  main->SetOrthographicSize(3.2f);
  main->SetFieldOfView(45);
  // Set by hand to a ratio that neither the square target nor the 16:9 screen would give, so the
  // copy cannot arrive at 1.5 by working it out.
  main->SetAspect(1.5f);
  main->SetNearClipPlane(0.5f);
  main->SetFarClipPlane(300);
  main->SetRenderingPath(RenderingPath::Forward);
  main->SetAllowHDR(false);
  main->SetUseOcclusionCulling(false);
  main->SetAllowMSAA(false);
  // The braces set every layer's distance to 0, so layer 9 is the only one with a value of its
  // own.
  Camera::LayerDistances distances{};
  distances[9] = 40;
  main->SetLayerCullDistances(distances);
  main->SetRect({0, 0, 0.5f, 1});
  auto target = RenderTexture::Create(32, 32, 0, RenderTextureFormat::ARGB32);
  main->SetTargetTexture(target);
  auto shader = Shader::Create("Replace");
  main->SetReplacementShader(shader, "RenderType");

  // Starts at depth 0, so the 3 checked below can only come from the copying.
  auto copy = MakeCamera("copy", 0);
  copy->CopyFrom(*main);
  EXPECT_EQ(copy->clearFlags(), CameraClearFlags::SolidColor);
  EXPECT_EQ(copy->backgroundColor(), main->backgroundColor());
  EXPECT_EQ(copy->cullingMask(), 0x55);
  EXPECT_TRUE(copy->orthographic());
  EXPECT_FLOAT_EQ(copy->orthographicSize(), 3.2f);
  EXPECT_FLOAT_EQ(copy->fieldOfView(), 45);
  EXPECT_FLOAT_EQ(copy->aspect(), 1.5f);
  EXPECT_FLOAT_EQ(copy->nearClipPlane(), 0.5f);
  EXPECT_FLOAT_EQ(copy->farClipPlane(), 300);
  EXPECT_FLOAT_EQ(copy->depth(), 3);
  EXPECT_EQ(copy->renderingPath(), RenderingPath::Forward);
  EXPECT_FALSE(copy->allowHDR());
  EXPECT_FALSE(copy->useOcclusionCulling());
  EXPECT_FALSE(copy->allowMSAA());
  EXPECT_FLOAT_EQ(copy->layerCullDistances()[9], 40);
  EXPECT_EQ(copy->rect().width, 0.5f);
  EXPECT_EQ(copy->targetTexture(), target);
  EXPECT_EQ(copy->replacementShader(), shader);
  EXPECT_EQ(copy->replacementTag(), "RenderType");
  EXPECT_EQ(copy->transform()->position(), Vector3(1, 2, 3));
  EXPECT_EQ(copy->transform()->rotation(), main->transform()->rotation());
  // What the copy shows is the same point for point.
  EXPECT_EQ(copy->WorldToScreenPoint({4, 5, 6}), main->WorldToScreenPoint({4, 5, 6}));
}

}  // namespace
}  // namespace orv::host
