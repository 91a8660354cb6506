/*
 * Checks a component that renders through two cameras, one over black and one over white, into two
 * textures that a single material combines for a UI image. Create runs the whole set-up at once,
 * while a component added by itself waits until it has a size and Setup is called again. Setup may
 * run repeatedly, so it fills in what is absent and keeps what exists. The component owns the
 * cameras, textures and material it makes, but not the image it draws into.
 */
#include "engine/effects/render_texture_effect.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/lua_api/vexil_static_funciton.h"
#include "engine/resources/shader_manager.h"
#include "host/lua/stack_guard.h"
#include "host/scene/scene_object.h"
#include "host/ui/raw_image.h"
#include "host/ui/ui_component_types.h"
#include "tests/engine/effects/fx_env.h"
#include "tests/engine/resources/lua_res_env.h"
#include "tests/support/lua_test_state.h"

namespace orv {
namespace {

using host::Vector2;
using host::Vector3;

class RenderTextureEffectTest : public test::FxEnv {
 protected:
  void SetUp() override {
    FxEnv::SetUp();
    host::RegisterUIComponentTypes();
    // Built and registered once for the whole process, so the tests share one shader and can
    // compare the material's shader with it by identity.
    static const auto shader = [] {
      auto s = host::Shader::Create("ImageEffect/RawImageShader");
      ShaderManager::Instance().AddShader(s);
      return s;
    }();
    shader_ = shader;
    image_ = host::SceneObject::Create("image")->AddComponent<host::RawImage>();
  }
  // The textures take their 256 by 256 pixels from the size passed here, and the image receives
  // the result before Create returns.
  std::shared_ptr<RenderTextureEffect> Make() {
    return RenderTextureEffect::Create("capture", Vector3(0, 0, 0), Vector2(256, 256), image_);
  }

  std::shared_ptr<host::Shader> shader_;
  std::shared_ptr<host::RawImage> image_;
};

// Both cameras must match in all but background and target, so that their two pictures line up
// pixel for pixel. Each is a child of the effect object, set back 100 along z.
TEST_F(RenderTextureEffectTest, CreateRendersOverBlackAndWhiteIntoTheImage) {
  auto effect = Make();
  auto go = effect->gameObject();
  EXPECT_EQ(go->name(), "capture");
  struct Case {
    std::shared_ptr<host::Camera> camera;
    std::shared_ptr<host::RenderTexture> texture;
    const char* name;
    host::Color background;
  };
  for (const Case& c :
       {Case{effect->m_BlackCamera, effect->m_BlackTexture, "Black Camera", host::Color::black()},
        Case{effect->m_WhiteCamera, effect->m_WhiteTexture, "White Camera",
             host::Color::white()}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.camera && c.texture);
    EXPECT_EQ(c.camera->gameObject()->name(), c.name);
    EXPECT_EQ(c.camera->transform()->parent(), go->transform());
    EXPECT_EQ(c.camera->transform()->localPosition(), Vector3(0, 0, -100));
    EXPECT_TRUE(c.camera->orthographic());
    EXPECT_FLOAT_EQ(c.camera->orthographicSize(), 3.2f);
    EXPECT_EQ(c.camera->backgroundColor(), c.background);
    // A solid clear is what makes the background colour count: each texture starts its frame as
    // plain black or plain white.
    EXPECT_EQ(c.camera->clearFlags(), host::CameraClearFlags::SolidColor);
    EXPECT_FALSE(c.camera->allowMSAA());
    EXPECT_FALSE(c.camera->allowHDR());
    EXPECT_EQ(c.camera->targetTexture(), c.texture);
    EXPECT_EQ(c.texture->width(), 256);
    EXPECT_EQ(c.texture->height(), 256);
    EXPECT_EQ(c.texture->depth(), 24);
    EXPECT_EQ(c.texture->renderFormat(), host::RenderTextureFormat::ARGB32);
    EXPECT_EQ(c.texture->antiAliasing(), 1);
    EXPECT_EQ(c.texture->filterMode(), host::FilterMode::Bilinear);
    EXPECT_EQ(c.texture->anisoLevel(), 0);
    EXPECT_FALSE(c.texture->useMipMap());
  }
  const auto& m = effect->m_Material;
  ASSERT_TRUE(m);
  EXPECT_EQ(m->shader(), shader_);
  EXPECT_EQ(m->GetTexture("_MainTex"), effect->m_WhiteTexture);
  EXPECT_EQ(m->GetTexture("_BlackTex"), effect->m_BlackTexture);
  // The image shows the white capture as its own texture; the black one reaches it only through
  // the material's "_BlackTex".
  EXPECT_EQ(image_->texture(), effect->m_WhiteTexture);
  EXPECT_EQ(image_->material(), m);
}

// The set-up runs three times here: in Create, at the component's start and by the explicit call.
// Comparing pointers catches a replaced object, and the child count of 2 catches an extra camera
// that no field refers to.
TEST_F(RenderTextureEffectTest, SettingUpAgainMakesNothingNew) {
  auto effect = Make();
  const auto black = effect->m_BlackCamera, white = effect->m_WhiteCamera;
  const auto blackTex = effect->m_BlackTexture, whiteTex = effect->m_WhiteTexture;
  const auto material = effect->m_Material;
  Frame();  // the component's start runs the set-up again
  effect->Setup();
  EXPECT_EQ(effect->m_BlackCamera, black);
  EXPECT_EQ(effect->m_WhiteCamera, white);
  EXPECT_EQ(effect->m_BlackTexture, blackTex);
  EXPECT_EQ(effect->m_WhiteTexture, whiteTex);
  EXPECT_EQ(effect->m_Material, material);
  EXPECT_EQ(effect->transform()->childCount(), 2);
}

TEST_F(RenderTextureEffectTest, SizeAndGreyReachTheCamerasAndTheMaterial) {
  auto effect = Make();
  // Both cameras have to take the new size together, otherwise the black and white pictures would
  // cover different areas.
  effect->SetOrthographicSize(5);
  EXPECT_FLOAT_EQ(effect->orthographicSize(), 5);
  EXPECT_FLOAT_EQ(effect->m_BlackCamera->orthographicSize(), 5);
  EXPECT_FLOAT_EQ(effect->m_WhiteCamera->orthographicSize(), 5);
  effect->SetGrey(true);
  // The shader gets the switch as a float, 1 for on and 0 for off.
  EXPECT_EQ(effect->m_Material->GetFloat("_Grey"), 1);
  effect->SetGrey(false);
  EXPECT_EQ(effect->m_Material->GetFloat("_Grey"), 0);
}

// Pointers to everything the effect made are copied first, because its fields should not be read
// after it is destroyed. These copies keep the C++ objects in memory, so Alive can still be asked
// about each.
TEST_F(RenderTextureEffectTest, DestroyingTheComponentDestroysWhatItMade) {
  auto effect = Make();
  const auto black = effect->m_BlackCamera->gameObject();
  const auto white = effect->m_WhiteCamera->gameObject();
  const auto blackTex = effect->m_BlackTexture, whiteTex = effect->m_WhiteTexture;
  const auto material = effect->m_Material;
  host::Object::Destroy(effect->gameObject());
  Frame();
  // The explicit list type turns the different pointers into one common base type, so that a
  // single loop can check them.
  for (const std::shared_ptr<host::Object>& o :
       std::initializer_list<std::shared_ptr<host::Object>>{black, white, blackTex, whiteTex,
                                                            material})
    EXPECT_FALSE(host::Alive(o)) << o->name();
  // The image was handed in by the caller, so it has to outlive the effect.
  EXPECT_TRUE(host::Alive(image_));
}

// Adding is repeatable: a second call on the same object returns the existing component, and a
// null object gives null.
TEST_F(RenderTextureEffectTest, AnAddedComponentWaitsForASize) {
  auto go = host::SceneObject::Create("holder");
  auto effect = VexilStaticFunciton::AddRenderTextureEffect(go);
  ASSERT_TRUE(effect);
  EXPECT_EQ(VexilStaticFunciton::AddRenderTextureEffect(go), effect);
  EXPECT_EQ(VexilStaticFunciton::AddRenderTextureEffect(nullptr), nullptr);
  Frame();  // starts: cameras, but no textures without a size
  ASSERT_TRUE(effect->m_BlackCamera && effect->m_Material);
  EXPECT_FALSE(effect->m_WhiteTexture);
  EXPECT_EQ(Logged("RenderTextureEffect: no texture size"), 2);
  // The fractions are cut off, not rounded: 64.7 becomes 64, where rounding would give 65. Size
  // and image must both be set before the Setup call below, which reads them.
  effect->m_TextureSize = Vector2(64.7f, 32.2f);
  effect->m_Image = image_;
  effect->Setup();
  ASSERT_TRUE(effect->m_WhiteTexture);
  EXPECT_EQ(effect->m_WhiteTexture->width(), 64);
  EXPECT_EQ(effect->m_WhiteTexture->height(), 32);
  // The cameras already existed from the start without a target, so the later Setup must also
  // connect them, the material and the image to the new textures.
  EXPECT_EQ(effect->m_WhiteCamera->targetTexture(), effect->m_WhiteTexture);
  EXPECT_EQ(effect->m_Material->GetTexture("_MainTex"), effect->m_WhiteTexture);
  EXPECT_EQ(image_->texture(), effect->m_WhiteTexture);
}

// The script drives the same calls through the bindings. AddImage gives a second image the texture
// of the first, so one capture can feed several images.
TEST_F(RenderTextureEffectTest, ScriptsCreateAndDriveACapture) {
  test::LuaTestState lua;
  test::RegisterBindingList(lua.L());
  // Declared after the Lua state, so it is destroyed first, while the state is still open.
  host::lua::StackGuard guard(lua.L());
  lua.Run(R"(
    local img = host.SceneObject.New("lua image"):AddComponent("RawImage")
    local c = RenderTextureEffect.Create("lua capture", Vector3.New(1, 2, 3), Vector2.New(128, 64),
                                         img)
    assert(img.texture.width == 128 and img.texture.height == 64)
    c.orthographicSize = 5
    assert(c.orthographicSize == 5)
    c.grey = true
    assert(c.grey)
    local p = c.Center
    assert(p.x == 1 and p.y == 2 and p.z == 3)
    local other = host.SceneObject.New("other"):AddComponent("RawImage")
    c:AddImage(other)
    assert(other.texture == img.texture)
    local go = host.SceneObject.New("lua holder")
    local added = go:AddRenderTextureEffect()
    assert(added ~= nil and go:AddRenderTextureEffect() == added)
  )");
}

}  // namespace
}  // namespace orv
