/*
 * Exercises the sprite, texture and sprite renderer widgets, first from C++ and then through their
 * Lua bindings. The fixture caches an atlas "common" with sprites "a" and "b" and replaces the
 * loading hooks with fakes that note the request and hold back its completion. A test can so look
 * at a widget while it waits, call Complete, and look again, or destroy the widget in between.
 * WidgetLuaTest adds a Lua state on top and sends scripts through the same fakes.
 */
#include "engine/ui/ugui_sprite.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "engine/resources/shader_manager.h"
#include "engine/ui/component_type.h"
#include "engine/ui/ugui_at_ref_asset_identify.h"
#include "engine/ui/ugui_sprite_renderer.h"
#include "engine/ui/ugui_texture.h"
#include "engine/ui/ugui_tool.h"
#include "host/lua/host_bindings.h"
#include "host/lua/state.h"
#include "host/math/math_lua.h"
#include "host/render/camera.h"
#include "host/render/shader.h"
#include "tests/engine/ui/ui_widget_fixture.h"

namespace orv {

// These have to stay above the unnamed namespace: declared inside it they would be different
// functions with no definition.
void BindUGUITool(host::lua::Binder& b);
void BindRawTextureManager(host::lua::Binder& b);
void BindUGUISprite(host::lua::Binder& b);
void BindUGUITexture(host::lua::Binder& b);
void BindUGUISpriteRenderer(host::lua::Binder& b);
void BindUGUICamera(host::lua::Binder& b);
void BindUGUIRoot(host::lua::Binder& b);

namespace {

class UGUIWidgetTest : public test::UiWidgetFixture {
 protected:
  void SetUp() override {
    UiWidgetFixture::SetUp();
    auto go = host::SceneObject::Create("common");
    atlas_ = go->AddComponent<UGUIAtlas>();
    atlas_->m_AtlasName = "common";
    atlas_->atlasSheet = UIAtlasSheet::Create("sheet");
    for (const char* n : {"a", "b"}) {
      auto d = std::make_shared<UISpriteData>();
      d->sp_name = n;
      // The 20 x 10 here is the size that NativeSize is expected to give a sprite's rectangle.
      d->rect = {0, 0, 20, 10};
      atlas_->atlasSheet->ApendSpriteData(d);
    }
    atlas_->texture = host::Texture2D::Create(64, 64);
    // The atlas is cached from the start, so a completion has nothing to deliver and merely tells
    // the widget to go on.
    UGUIAtlasManager::Instance().CacheAtlasList({atlas_});
    // The fake hook keeps every completion for the test to run.
    UGUIResCommon::Instance().GetAtlas = [this](const auto&, const std::string& name,
                                                voidDelegate done) {
      // The hooks capture this fixture and write to its members, so they must not be called once
      // the test object is gone.
      requests_.push_back(name);
      pending_.push_back(std::move(done));
      return nullptr;
    };
    UGUIResCommon::Instance().GetIcon = [this](const auto&, const std::string& texture,
                                               const std::string& set, voidDelegate done) {
      // The hook receives the texture before the set, but the note is written as set/texture, such
      // as "icons/own".
      requests_.push_back(set + "/" + texture);
      pending_.push_back(std::move(done));
    };
  }
  void TearDown() override {
    // The grey material test stores a lambda here that refers to a local variable. Clearing it in
    // TearDown happens even when that test fails, so no later test can call it.
    findShader = nullptr;
    UiWidgetFixture::TearDown();
  }
  void Complete() {
    // The list is moved out before anything runs, because a completion may start a new request,
    // and growing pending_ during the loop would break the iteration. The move leaves pending_
    // empty, so a second call runs new requests alone.
    auto all = std::move(pending_);
    for (auto& done : all) done();
  }

  std::shared_ptr<UGUIAtlas> atlas_;
  // Kept in request order; the tests compare the whole list, so an unexpected extra request fails
  // them too.
  std::vector<std::string> requests_;
  std::vector<voidDelegate> pending_;
};

TEST_F(UGUIWidgetTest, SpriteWaitsForItsAtlasThenShowsAndCounts) {
  auto s = Widget<UGUISprite>("s");
  s->SetSpriteByAtlas("common", "a");
  EXPECT_EQ(requests_, std::vector<std::string>{"common"});
  EXPECT_FALSE(s->enabled()) << "disabled while the atlas loads";
  Complete();
  EXPECT_TRUE(s->enabled());
  ASSERT_TRUE(s->sprite());
  EXPECT_EQ(s->sprite()->name(), "a");
  s->NativeSize();
  EXPECT_EQ(host::RectTransform::Of(s->transform().get())->sizeDelta(), host::Vector2(20, 10));
  EXPECT_EQ(UGUIAtlasManager::Instance().RefCount("common"), 1);

  // With one name the sprite keeps the atlas of the earlier call. The widget already counts for
  // "common", so a second request leaves the count at 1 even though the sprite is not found.
  s->SetSprite("missing");
  Complete();
  EXPECT_FALSE(s->enabled()) << "a missing sprite leaves the image disabled";
  EXPECT_EQ(UGUIAtlasManager::Instance().RefCount("common"), 1);
}

TEST_F(UGUIWidgetTest, SpriteRequestsNeedBothNames) {
  auto s = Widget<UGUISprite>("s");
  // A new widget has no atlas name yet, so a sprite name alone asks for nothing.
  s->SetSprite("a");
  s->SetSpriteByAtlas("", "a");
  s->SetSpriteByAtlas("common", "");
  EXPECT_TRUE(requests_.empty());
  // The widget must not be disabled before the names are checked, since no completion would come
  // to enable it again.
  EXPECT_TRUE(s->enabled());
}

TEST_F(UGUIWidgetTest, UnknownAtlasWarnsAndLeavesTheImage) {
  auto s = Widget<UGUISprite>("s");
  s->SetSprite("nowhere", "a");
  // The warning comes at once; the test does not need Complete.
  EXPECT_TRUE(Logged("No Find Atlas, maybe no load: nowhere"));
  EXPECT_TRUE(s->enabled());
  EXPECT_FALSE(s->sprite());
}

TEST_F(UGUIWidgetTest, DebugStateStoresNamesWithoutLoading) {
  // A static flag, shared by the sprites of the process, so it is set before the widget makes its
  // request.
  UGUISprite::DebugState = true;
  auto s = Widget<UGUISprite>("s");
  s->SetSpriteByAtlas("common", "b");
  EXPECT_EQ(s->mAtlasName, "common");
  EXPECT_EQ(s->mSpriteName, "b");
  EXPECT_TRUE(s->enabled());
  EXPECT_TRUE(requests_.empty());
}

TEST_F(UGUIWidgetTest, LateCompletionAfterDestroyChangesNothing) {
  auto s = Widget<UGUISprite>("s");
  s->SetSpriteByAtlas("common", "a");
  // The completion is still pending and will run for a destroyed widget. It must not set a sprite,
  // raise the atlas count or add the counting component; `s` keeps the C++ object readable for
  // these checks.
  host::Object::DestroyImmediate(s->gameObject());
  Complete();
  EXPECT_FALSE(s->sprite());
  EXPECT_EQ(UGUIAtlasManager::Instance().RefCount("common"), 0);
  EXPECT_FALSE(s->GetComponent<UGUIATRefAssetIdentify>());
}

TEST_F(UGUIWidgetTest, FillAmountIsClamped) {
  auto s = Widget<UGUISprite>("s");
  // Values outside 0 to 1 go to the nearer end, so 1.7 reads back as 1 and -0.2 as 0, while 0.25
  // passes unchanged.
  for (auto [in, out] : {std::pair{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}}) {
    s->SetFillAmountValue(in);
    EXPECT_EQ(s->FillAmount(), out) << in;
  }
}

// Each switch to grey used to make a new material.
TEST_F(UGUIWidgetTest, GreyMaterialIsMadeOncePerWidget) {
  // Has to exist before the first SetGrey, which looks the shader up by name.
  auto grey_shader = host::Shader::Create("UI/ImageGreyShader");
  auto s = Widget<UGUISprite>("s");
  auto t = Widget<UGUITexture>("t");
  s->SetGrey(true);
  auto grey = s->material();
  EXPECT_EQ(grey->shader()->name(), "UI/ImageGreyShader");
  s->SetGrey(true);
  EXPECT_EQ(s->material(), grey);
  // Going back to normal restores the default material but keeps the grey one for the next switch.
  s->SetGrey(false);
  EXPECT_EQ(s->material(), s->defaultMaterial());
  s->SetGrey(true);
  EXPECT_EQ(s->material(), grey) << "the same grey material again";

  int looked_up = 0;
  // The texture widget has its own grey material, so the one made for the sprite does not serve
  // it. Its first switch does one lookup and the second reuses the result, hence the count of 1.
  findShader = [&](const std::string& name) {
    ++looked_up;
    return host::Shader::Find(name);
  };
  t->SetGray();
  t->SetNormal();
  t->SetGray();
  EXPECT_EQ(looked_up, 1) << "the shader manager's lookup serves, once";
  EXPECT_TRUE(t->Grey());
}

TEST_F(UGUIWidgetTest, ShaderNameIsTheMaterialsName) {
  auto t = Widget<UGUITexture>("t");
  auto other = Widget<UGUITexture>("other");
  EXPECT_EQ(t->ShaderName(), t->defaultMaterial()->name());
  auto shader = host::Shader::Create("UI/Special");
  // The shader goes onto a material of this widget's own. Writing it to the default material would
  // change `other` as well.
  t->SetShaderName("UI/Special");
  EXPECT_EQ(t->material()->shader(), shader);
  EXPECT_EQ(t->ShaderName(), t->defaultMaterial()->name())
      << "the material's name, not the shader's";
  EXPECT_NE(other->material()->shader(), shader) << "the shared default material is not changed";
}

TEST_F(UGUIWidgetTest, RawTextureShowsACachedNameOrLoadsItsOwn) {
  auto cached = host::Texture2D::Create(4, 4, host::TextureFormat::RGBA32, false, "cached");
  RawTextureManager::Instance().Cache("icons", cached);
  auto t = Widget<UGUITexture>("t");
  t->TextureAsset = "icons";
  t->TextureName = "own";
  // A name found in the set is shown at once, and the widget's own TextureName "own" plays no
  // part.
  t->SetRawTexture("cached");
  EXPECT_EQ(t->texture(), cached);
  EXPECT_TRUE(requests_.empty());

  auto u = Widget<UGUITexture>("u");
  u->TextureAsset = "icons";
  u->TextureName = "own";
  u->SetRawTexture("absent");
  // The name that was not found is dropped: the request is for the widget's TextureName, not for
  // "absent".
  EXPECT_EQ(requests_, std::vector<std::string>{"icons/own"});
  EXPECT_FALSE(u->enabled());
  // Stands in for the loader's work. It has to come before Complete, because the completion passes
  // no texture and the widget takes it from the cache.
  RawTextureManager::Instance().Cache(
      "icons", host::Texture2D::Create(4, 4, host::TextureFormat::RGBA32, false, "own"));
  Complete();
  EXPECT_TRUE(u->enabled());
  EXPECT_EQ(u->texture()->name(), "own");
  // One for `t` and one for `u`, which show different textures of the same set.
  EXPECT_EQ(UGUIRefCounter::Instance().RefCount("icons"), 2);
  u->NativeSize();
  EXPECT_EQ(host::RectTransform::Of(u->transform().get())->sizeDelta(), host::Vector2(4, 4));
}

TEST_F(UGUIWidgetTest, TextureNativeSizeWithoutTextureWarns) {
  auto t = Widget<UGUITexture>("plain");
  t->NativeSize();
  // The warning carries the object's name and is looked for in the host's log, not among the
  // engine's lines.
  EXPECT_TRUE(HostLogged("Return NativeSize plain"));
}

TEST_F(UGUIWidgetTest, PolygonHitTest) {
  auto s = Widget<UGUISprite>("s");
  auto poly = s->gameObject()->AddComponent<host::PolygonCollider2D>();
  poly->SetPoints({{0, 0}, {100, 0}, {0, 100}});  // the triangle below the diagonal
  // At the origin the collider's points and the tested points share one coordinate system. (10,
  // 10) adds up to 20, below the diagonal's 100, and hits; (80, 80) adds up to 160 and misses.
  s->transform()->SetPosition({0, 0, 0});
  s->SetIsPolygon(true);
  EXPECT_TRUE(s->IsRaycastLocationValid({10, 10}, nullptr));
  EXPECT_FALSE(s->IsRaycastLocationValid({80, 80}, nullptr));
  // In polygon mode a lost collider means no hit; the widget does not fall back to its rectangle.
  host::Object::DestroyImmediate(poly);
  EXPECT_FALSE(s->IsRaycastLocationValid({10, 10}, nullptr)) << "no collider: no hit";
  s->SetIsPolygon(false);
  EXPECT_TRUE(s->IsRaycastLocationValid({80, 80}, nullptr));
}

TEST_F(UGUIWidgetTest, ToolkitCreatesTheImageWidgetsByCode) {
  auto parent = host::SceneObject::Create("parent");
  // The number picks the widget type: 0 is the texture, 3 the sprite and 4 the sprite renderer.
  // GetComponentEx takes the same numbers, and scripts pass them as well.
  auto tex = UGUITool::CreateUIComponent("t", 0, parent);
  auto spr = UGUITool::CreateUIComponent("s", 3, parent);
  auto ren = UGUITool::CreateUIComponent("r", 4, parent);
  ASSERT_TRUE(std::dynamic_pointer_cast<UGUITexture>(tex));
  ASSERT_TRUE(std::dynamic_pointer_cast<UGUISprite>(spr));
  auto holder = std::dynamic_pointer_cast<UGUISpriteRenderer>(ren);
  ASSERT_TRUE(holder);
  EXPECT_TRUE(holder->SpriteRendererProty());
  EXPECT_EQ(PluginStaticFunction::GetComponentEx(spr->gameObject(), 3), spr);
  EXPECT_EQ(spr->gameObject()->layer(), host::LayerMask::NameToLayer("UI"));
}

class WidgetLuaTest : public UGUIWidgetTest {
 protected:
  void SetUp() override {
    // Runs first so that the atlas and the fake hooks are in place before a script can use them.
    UGUIWidgetTest::SetUp();
    {
      host::lua::Binder g(lua_.L());
      host::BindMathValues(g);
    }
    host::lua::Binder h(lua_.L(), "host");
    for (auto* bind : {&host::BindObject, &host::BindSceneObject, &host::BindComponent,
                       &host::BindTransform, &host::BindRectTransform, &host::BindCamera,
                       &host::BindMeshRenderer, &host::BindTexture2D, &host::BindSprite,
                       &host::BindSpriteRenderer, &host::BindCanvasRenderer, &host::BindGraphic,
                       &host::BindMaskableGraphic, &host::BindImage, &host::BindRawImage}) {
      bind(h);
    }
    host::lua::Binder b(lua_.L());
    for (auto* bind : {&BindUGUITool, &BindRawTextureManager, &BindUGUISprite, &BindUGUITexture,
                       &BindUGUISpriteRenderer, &BindUGUICamera, &BindUGUIRoot})
      bind(b);
  }
  void Run(const std::string& code) {
    std::string error;
    EXPECT_TRUE(lua_.DoBuffer(code, "=test", &error)) << error;
  }
  // Stack<T> is chosen by the C++ type of the value, so a caller passes the type that the bindings
  // know.
  template <typename T>
  void SetGlobal(const std::string& name, const T& value) {
    host::lua::Stack<T>::Push(lua_.L(), value);
    lua_setglobal(lua_.L(), name.c_str());
  }
  template <typename T>
  T Global(const std::string& name) {
    lua_getglobal(lua_.L(), name.c_str());
    // The value is read out before the pop, which leaves the stack level.
    T v = host::lua::Stack<T>::Get(lua_.L(), -1);
    lua_pop(lua_.L(), 1);
    return v;
  }
  std::string Eval(const std::string& expr) {
    // If the expression fails, __r keeps its earlier value, so the failure reported by Run comes
    // before any odd result that follows.
    Run("__r = tostring(" + expr + ")");
    return Global<std::string>("__r");
  }
  host::lua::State lua_;
};

TEST_F(WidgetLuaTest, ScriptsDriveTheWidgetsAndIcons) {
  SetGlobal("parent", canvas_root_);
  RawTextureManager::Instance().Cache(
      "icons", host::Texture2D::Create(4, 4, host::TextureFormat::RGBA32, false, "gem"));
  Run(R"(
    local s = UGUITool.CreateUIComponent("s", 3, parent)
    s.FillAmount = 1.7
    fill = s.FillAmount
    s:SetSpriteByAtlas("common", "a")
    local t = UGUITool.CreateUIComponent("t", 0, parent)
    t:SetIcon("icons", "gem")
    icon = t.Texturex.name
    got = {}
    UGUITool.GetRawIconTexture("icons", "gem", function(tex) got[#got + 1] = tex.name end)
    UGUITool.GetRawIconTexture("icons", "none", function(tex) got[#got + 1] = "wrong" end)
    size = UGUITool.ScreenSize
    UGUITool.ScreenSize = Vector2.New(1, 1)
    mgr = RawTextureManager.New()
    has = mgr:Check("icons", "gem")
    renderer = UGUITool.CreateUIComponent("r", 4, parent).SpriteRendererProty ~= nil
  )");
  EXPECT_EQ(Global<double>("fill"), 1);
  // The sprite's atlas is the one request: "gem" is cached, and asking for "none" through
  // GetRawIconTexture starts no load.
  EXPECT_EQ(requests_, std::vector<std::string>{"common"});
  EXPECT_EQ(Global<std::string>("icon"), "gem");
  // One callback ran, with "gem", before the chunk ended. The callback for "none" is not called at
  // all, so a script gets no word of a missing icon.
  EXPECT_EQ(Eval("#got .. got[1]"), "1gem");
  EXPECT_EQ(Eval("size.x .. ',' .. size.y"), "-1,-1") << "no UI root";
  // Without a root the script's write of 1 x 1 has no effect, and the size stays at the default.
  EXPECT_EQ(UGUIRoot::ScreenWH, host::Vector2(640, 1138));
  // The manager made by New() in the script sees the texture cached through Instance() in C++.
  EXPECT_EQ(Eval("tostring(has) .. tostring(renderer)"), "truetrue");
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST_F(WidgetLuaTest, ScriptsReadAndDriveTheRoot) {
  // The tall screen is needed for the bands: at 1080 x 2340 the root makes them 53 high, which the
  // script reads below.
  host::Screen::SetResolution(1080, 2340, true);
  auto root = host::SceneObject::Create("UI Root")->AddComponent<UGUIRoot>();
  Frame();
  // The script shows the bands before it reads sprite_top. ScreenSize is written last, because it
  // changes the width that was read before.
  Run(R"(
    local root = UGUIRoot.Instance
    layers = UGUIRoot.SortingLayer .. UGUIRoot.SortingLayer
    width = root.ScreenWidth
    ortho = root.UCamera.CurrentCamera.orthographic
    root:ShowMaskAfterMainShow()
    band = root.sprite_top.Height
    UGUITool.ScreenSize = Vector2.New(720, 1280)
    screen = root.ScreenResolutionWH.x
  )");
  // Two reads in one expression give 1 and then 2, joined as text.
  EXPECT_EQ(Global<std::string>("layers"), "12");
  EXPECT_EQ(Global<double>("width"), 640);
  EXPECT_TRUE(Global<bool>("ortho"));
  EXPECT_EQ(Global<double>("band"), 53);
  EXPECT_TRUE(root->NoSafeRect()->gameObject()->activeSelf());
  EXPECT_EQ(Global<double>("screen"), 720);
  // With a root present the script's write goes through, to the screen and to ScreenWH alike.
  EXPECT_EQ(UGUIRoot::ScreenWH, host::Vector2(720, 1280));
}

}  // namespace
}  // namespace orv
