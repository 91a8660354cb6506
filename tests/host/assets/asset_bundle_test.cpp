/*
 * Exercises asset bundles end to end: opening a packed file, decoding its assets by name and kind,
 * unloading, async loading, refusing bad files and instantiating templates. The fixture resets the
 * host and the bundle statistics before a test, since both are static state that the tests share.
 * The rect test writes its own bundle with WriteBundle and loads it back, while the others start
 * from the prebuilt basic bundle. TestCounter makes two template steps visible: whether its data
 * was read and whether Awake ran.
 */
#include "host/assets/asset_bundle.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "host/assets/bundle_writer.h"
#include "host/loop/host.h"
#include "host/render/material.h"
#include "host/render/shader.h"
#include "host/render/texture.h"
#include "host/scene/component_registry.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "host/ui/canvas.h"
#include "host/ui/layout_element.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_component_types.h"
#include "tests/support/temp_dir.h"

namespace orv::host {
namespace {

// A serialised component: reads {"value": n} from its data.
class TestCounter : public Component {
 public:
  int value = 0;
  // Stays false on a template, so a true value shows that Awake ran on this very object.
  bool awoken = false;
  void Awake() override { awoken = true; }
  // Returning false tells the sender that the message was not handled here.
  bool OnMessage(std::string_view method, const std::string& arg) override {
    if (method != "OnDeserialize") return false;
    // Stands in for a JSON reader: for {"value": 7} the text after the first colon is " 7}", and
    // stoi skips the space and stops at the brace, giving 7. It works only while the number is the
    // first field.
    auto pos = arg.find(':');
    value = std::stoi(arg.substr(pos + 1));
    return true;
  }
  // Copies the value but leaves awoken false, so a copy turns true only through its own Awake.
  std::shared_ptr<Component> Clone() const override {
    auto c = std::make_shared<TestCounter>();
    c->value = value;
    return c;
  }
};

// ORV_ASSET_BUNDLES has to name the bundle directory when this is compiled. The tests depend on
// the exact contents: nine assets, with "hero" both first and the main asset.
const std::string kBasic = std::string(ORV_ASSET_BUNDLES) + "/basic.assetpk";

// Binary mode keeps the bytes as they are on platforms that translate line ends. A file that
// cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AssetBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    ComponentRegistry::Register<TestCounter>("TestCounter");
    AssetBundle::SetAsyncFrames(1);
    // The sweep must precede ResetStats, because it adds what it destroys to the statistics and
    // the tests compare exact counts from zero.
    AssetBundle::UnloadUnusedAssets();
    AssetBundle::ResetStats();
  }
  void TearDown() override { Host::Reset(); }
};

TEST_F(AssetBundleTest, LoadsEveryAssetTypeFromTheManifest) {
  auto b = AssetBundle::LoadFromFile(kBasic);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->mainAssetName(), "hero");
  EXPECT_EQ(b->GetAllAssetNames().size(), 9u);

  auto hero = b->LoadAsset<SceneObject>("hero");
  ASSERT_TRUE(hero);
  // The bundle hands out the template itself, not a scene instance: component data is already
  // read, but Awake has not run.
  EXPECT_TRUE(hero->isTemplate());
  EXPECT_EQ(hero->tag(), "Player");
  EXPECT_EQ(hero->layer(), 9);
  EXPECT_EQ(hero->transform()->localPosition().y, 2.0f);
  auto counter = hero->GetComponent<TestCounter>();
  ASSERT_TRUE(counter);
  EXPECT_EQ(counter->value, 7);
  EXPECT_FALSE(counter->awoken);
  auto weapon = hero->transform()->Find("weapon");
  ASSERT_TRUE(weapon);
  auto tip = weapon->Find("tip");
  ASSERT_TRUE(tip);
  EXPECT_FALSE(tip->sceneObject()->activeSelf());

  auto icon = b->LoadAsset<Texture2D>("icon");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width(), 4);
  EXPECT_EQ(icon->height(), 2);
  // Four bytes per pixel, so a 4 by 2 texture holds 32 bytes.
  ASSERT_EQ(icon->pixels().size(), 4u * 2 * 4);
  // With four pixels to a row, x 1, y 1 is pixel 1 * 4 + 1 = 5, which puts red at byte 20 and
  // green at byte 21.
  EXPECT_EQ(icon->pixels()[4 * 5], 60);      // x 1, y 1: red 60
  EXPECT_EQ(icon->pixels()[4 * 5 + 1], 80);  // green 80

  auto sprite = b->LoadAsset<Sprite>("icon_sprite");
  ASSERT_TRUE(sprite);
  // References between assets lead to the same object that LoadAsset returned, not to a second
  // decoded copy.
  EXPECT_EQ(sprite->texture(), icon);
  EXPECT_EQ(sprite->rect().x, 1.0f);
  EXPECT_EQ(sprite->pivot().y, 1.0f);

  EXPECT_EQ(b->LoadAsset<TextAsset>("notes")->text(), "hello bundle");
  EXPECT_EQ(b->LoadAsset<TextAsset>("blob")->bytes(), (std::vector<uint8_t>{0, 1, 2, 255}));

  auto shader = b->LoadAsset<Shader>("default_shader");
  ASSERT_TRUE(shader);
  EXPECT_EQ(shader->name(), "Test/Default");
  EXPECT_FALSE(shader->isSupported());
  EXPECT_EQ(shader->maximumLOD(), 300);
  // Loading also makes the shader findable by its own name, which differs from its asset name
  // "default_shader".
  EXPECT_EQ(Shader::Find("Test/Default"), shader);

  auto mat = b->LoadAsset<Material>("hero_mat");
  ASSERT_TRUE(mat);
  EXPECT_EQ(mat->shader(), shader);
  EXPECT_EQ(mat->renderQueue(), 3000);
  EXPECT_TRUE(mat->IsKeywordEnabled("RIM_ON"));
  EXPECT_EQ(mat->GetFloat("_Cutoff"), 0.5f);
  EXPECT_EQ(mat->GetColor(Shader::PropertyToID("_Color")).r, 1.0f);
  EXPECT_EQ(mat->GetTexture("_MainTex"), icon);

  auto clip = b->LoadAsset<AudioClip>("hit");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->samples(), 33075);
  auto font = b->LoadAsset<Font>("ui_font");
  ASSERT_TRUE(font);
  EXPECT_GT(font->fileBytes().size(), 1000u);
  EXPECT_TRUE(font->HasCharacter(U'A'));
}

TEST_F(AssetBundleTest, LooksUpByNameAndTypeAndDecodesOnce) {
  auto b = AssetBundle::LoadFromFile(kBasic);
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->LoadAsset("icon", AssetKind::Texture));
  // The name exists but the kind does not match, which gives null just as an unknown name does.
  EXPECT_FALSE(b->LoadAsset("icon", AssetKind::Sprite));
  EXPECT_FALSE(b->LoadAsset("missing"));
  EXPECT_EQ(b->LoadAsset("notes"), b->LoadAsset("notes", AssetKind::Text));
  // Only "icon" and "notes" were decoded. The two failed lookups and the repeated "notes" add
  // nothing.
  EXPECT_EQ(AssetBundle::stats().assets_loaded, 2);
  auto all = b->LoadAllAssets();
  ASSERT_EQ(all.size(), 9u);
  EXPECT_EQ(all.front()->name(), "hero");
  // Nine, not eleven: LoadAllAssets reuses the two assets decoded before and adds the other seven.
  EXPECT_EQ(AssetBundle::stats().assets_loaded, 9);
  EXPECT_EQ(b->LoadAllAssets(AssetKind::Texture).size(), 1u);
}

TEST_F(AssetBundleTest, UnloadWithAndWithoutObjects) {
  auto a = AssetBundle::LoadFromFile(kBasic);
  // Loading the same file twice gives two independent bundles, each with its own "icon".
  auto b = AssetBundle::LoadFromFile(kBasic);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(AssetBundle::liveBundleCount(), 2);
  auto kept = a->LoadAsset<Texture2D>("icon");
  a->LoadAsset("notes");
  auto gone = b->LoadAsset<Texture2D>("icon");

  // Unload(false) closes the bundle but leaves its loaded objects alive. The second call must not
  // count again, so bundles_unloaded ends at 2 with b's unload.
  a->Unload(false);
  a->Unload(false);  // once only
  EXPECT_TRUE(a->unloaded());
  EXPECT_FALSE(a->LoadAsset("icon"));
  EXPECT_FALSE(kept->destroyed());
  b->Unload(true);
  EXPECT_TRUE(gone->destroyed());
  EXPECT_EQ(AssetBundle::liveBundleCount(), 0);
  EXPECT_EQ(AssetBundle::stats().bundles_unloaded, 2);
  // The one so far is b's "icon", destroyed by Unload(true) even though "gone" still holds a
  // reference.
  EXPECT_EQ(AssetBundle::stats().assets_destroyed, 1);

  // "notes" is held by nobody now; "icon" still by `kept`.
  AssetBundle::UnloadUnusedAssets();
  EXPECT_EQ(AssetBundle::stats().assets_destroyed, 2);
  EXPECT_FALSE(kept->destroyed());
  // A weak pointer can watch the texture without counting as a holder, which would keep the sweep
  // from freeing it.
  std::weak_ptr<Texture2D> weak = kept;
  kept.reset();
  AssetBundle::UnloadUnusedAssets();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(AssetBundle::stats().assets_destroyed, 3);
}

TEST_F(AssetBundleTest, AsyncLoadCompletesAfterTheConfiguredFrames) {
  AssetBundle::SetAsyncFrames(2);
  auto req = AssetBundle::LoadFromFileAsync(kBasic);
  // A missing file does not fail at the call: the request finishes on the same frame as a good
  // one, with a null bundle.
  auto missing = AssetBundle::LoadFromFileAsync("/no/such.assetpk");
  Host::Frame(0.02);
  EXPECT_FALSE(req->isDone());
  Host::Frame(0.02);
  ASSERT_TRUE(req->isDone());
  ASSERT_TRUE(req->assetBundle());
  EXPECT_TRUE(missing->isDone());
  EXPECT_FALSE(missing->assetBundle());

  auto all = req->assetBundle()->LoadAllAssetsAsync();
  EXPECT_FALSE(all->isDone());
  Host::Frame(0.02);
  Host::Frame(0.02);
  ASSERT_TRUE(all->isDone());
  EXPECT_EQ(all->allAssets().size(), 9u);

  // With zero frames the request is already done when the call returns. SetUp puts the value back
  // to 1 for the next test.
  AssetBundle::SetAsyncFrames(0);
  EXPECT_TRUE(AssetBundle::LoadFromFileAsync(kBasic)->isDone());
}

TEST_F(AssetBundleTest, BadFilesGiveNoBundle) {
  test::TempDir dir;
  const std::string good = ReadAll(kBasic);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not a zip", "plain text, not an archive"},
      {"truncated", good.substr(0, good.size() / 2)},
  };
  int failures = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = dir.Write(std::string(c.name) + ".assetpk", c.bytes);
    EXPECT_FALSE(AssetBundle::LoadFromFile(path.string()));
    // Each bad file adds exactly one failure, so the expected count runs 1, 2, 3 through the
    // cases.
    EXPECT_EQ(AssetBundle::stats().load_failures, ++failures);
  }
  EXPECT_FALSE(AssetBundle::LoadFromFile(dir.str() + "/missing.assetpk"));

  // The writer refuses lists that would make a bundle no one can load.
  std::string error;
  EXPECT_FALSE(WriteBundle(dir.str() + "/dup.assetpk",
                           {{"a", "text", "a.txt", {}}, {"a", "text", "b.txt", {}}}, &error));
  EXPECT_NE(error.find("twice"), std::string::npos);
  EXPECT_FALSE(WriteBundle(dir.str() + "/bad.assetpk", {{"a", "nonsense", "a.txt", {}}}, &error));
}

TEST_F(AssetBundleTest, TemplateInstantiatesIntoTheScene) {
  auto b = AssetBundle::LoadFromFile(kBasic);
  ASSERT_TRUE(b);
  auto hero = std::dynamic_pointer_cast<SceneObject>(b->mainAsset());
  ASSERT_TRUE(hero);
  auto copy = Object::Instantiate(hero);
  ASSERT_TRUE(copy);
  EXPECT_FALSE(copy->isTemplate());
  auto c = copy->GetComponent<TestCounter>();
  ASSERT_TRUE(c);
  // The 7 came from the template through Clone, while awoken comes from Awake on the new object.
  EXPECT_EQ(c->value, 7);
  EXPECT_TRUE(c->awoken);
  EXPECT_TRUE(copy->transform()->Find("weapon/tip"));
}

TEST_F(AssetBundleTest, TemplateRectBlocksInstantiateWithTheirRects) {
  // Has to come before the load, since the panel names LayoutElement and the fixture registers
  // only TestCounter.
  RegisterUIComponentTypes();
  Screen::SetResolution(600, 800, true);
  const std::string panel = R"({"name": "panel",
    "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -40]},
    "components": [{"type": "LayoutElement"}],
    "children": [
      {"name": "title", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                 "sizeDelta": [0, 60], "anchoredPosition": [0, -10]}},
      {"name": "icon", "position": [1, 2, 3], "rect": {"anchoredPosition": [30, 40]}},
      {"name": "plain"}]})";
  test::TempDir dir;
  std::string error;
  const std::string path = dir.str() + "/ui.assetpk";
  const auto bytes = [](std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
  };
  // The writer accepts the three faulty assets because it does not check their JSON. They fail
  // later, one at a time, in LoadAsset.
  ASSERT_TRUE(
      WriteBundle(path,
                  {{"panel", "template", "panel.json", bytes(panel)},
                   {"broken", "template", "broken.json", bytes(R"({"rect": 5})")},
                   {"wrong_name", "template", "wrong_name.json",
                    bytes(R"({"name": [1, 2, 3], "children": [{"name": "c"}]})")},
                   {"wrong_sprite", "sprite", "wrong_sprite.json", bytes(R"({"texture": 5})")}},
                  &error))
      << error;
  auto bundle = AssetBundle::LoadFromFile(path);
  ASSERT_TRUE(bundle);
  auto tmpl = bundle->LoadAsset<SceneObject>("panel");
  ASSERT_TRUE(tmpl);
  EXPECT_FALSE(bundle->LoadAsset("broken"));  // a rect block must be an object
  // Regression: a field of the wrong type threw out of the decoder (the JSON reader's type
  // error) instead of failing the asset.
  EXPECT_FALSE(bundle->LoadAsset("wrong_name"));
  EXPECT_FALSE(bundle->LoadAsset("wrong_sprite"));

  auto canvas = SceneObject::Create("canvas")->AddComponent<Canvas>();
  auto copy = Object::Instantiate(tmpl, canvas->transform(), false);
  auto rt = std::dynamic_pointer_cast<RectTransform>(copy->transform());
  ASSERT_TRUE(rt);
  EXPECT_TRUE(copy->GetComponent<LayoutElement>());
  // The anchors stretch over the 600 by 800 canvas, so sizeDelta gives 600 - 20 = 580 by 800 - 40
  // = 760, and the centred pivot puts the corner at -290, -380.
  EXPECT_EQ(rt->rect(), Rect(-290, -380, 580, 760));
  EXPECT_EQ(rt->localPosition(), Vector3(0, 0, 0));
  auto title = std::dynamic_pointer_cast<RectTransform>(rt->Find("title"));
  ASSERT_TRUE(title);
  // Stretched across the panel's top edge: width 580 + 0, height 60. The pivot at the top centre
  // makes the rect reach from y -60 up to 0.
  EXPECT_EQ(title->rect(), Rect(-290, -60, 580, 60));
  // The panel's top edge is at y 380, and the anchored offset of -10 gives 370.
  EXPECT_EQ(title->localPosition(), Vector3(0, 370, 0));
  auto icon = std::dynamic_pointer_cast<RectTransform>(rt->Find("icon"));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->rect(), Rect(-50, -50, 100, 100));
  // The anchored position replaces x and y of "position" (1, 2), while its z of 3 is kept.
  EXPECT_EQ(icon->localPosition(), Vector3(30, 40, 3));
  auto plain = rt->Find("plain");
  ASSERT_TRUE(plain);
  // Without a rect block the child gets an ordinary transform, even below a rect parent.
  EXPECT_FALSE(std::dynamic_pointer_cast<RectTransform>(plain));
  Screen::Reset();
}

}  // namespace
}  // namespace orv::host
