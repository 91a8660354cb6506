/*
 * Drives the atlas manager, the atlases it registers and the sprites cut from them, from template
 * data through to release. The fixture builds an atlas from JSON, gives it a texture and registers
 * it by name; sprite widgets then reach it through the GetAtlas hook, and each widget's object
 * adds to the count kept for that name. Release passes read those counts, so the tests create,
 * show and destroy objects in a deliberate order before each pass. The rest covers the text form
 * of sprite data, sheet lookups, copied objects and the packing rectangle.
 */
#include "engine/ui/ugui_atlas_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/rectangle.h"
#include "engine/ui/ugui_at_ref_asset_identify.h"
#include "engine/ui/ugui_atlas_util.h"
#include "engine/ui/ugui_sprite.h"
#include "tests/engine/ui/ui_widget_fixture.h"

namespace orv {
namespace {

class UGUIAtlasTest : public test::UiWidgetFixture {
 protected:
  // An atlas object as the resource manager makes it: a template copy named "<name>(Clone)" whose
  // UGUIAtlas read its template data, given a 256 x 256 texture, registered.
  std::shared_ptr<UGUIAtlas> Atlas(const std::string& name, float cache_time = 60) {
    // The "(Clone)" suffix has to disappear while the template data is read: the first test
    // expects the object to be called "common", not "common(Clone)".
    auto go = host::SceneObject::Create(name + "(Clone)");
    auto atlas = go->AddComponent<UGUIAtlas>();
    // Only "a" carries a pivot and a border, so the reader must accept entries without them. The
    // names overlap on purpose: "ab" contains "b", which the filter test relies on.
    const std::string data = R"({"m_AtlasName": ")" + name + R"(", "CacheTime": )" +
                             std::to_string(cache_time) + R"(, "atlasSheet": {"name": ")" + name +
                             R"(_sheet", "uiSpriteData": [
        {"sp_name": "a", "rect": [0, 0, 32, 32], "pivot": [0.5, 0.5], "border": [1, 2, 3, 4]},
        {"sp_name": "b", "rect": [32, 0, 64, 32]},
        {"sp_name": "ab", "rect": [0, 32, 16, 16]}]}})";
    EXPECT_TRUE(go->SendMessage("OnDeserialize", data));
    atlas->texture = host::Texture2D::Create(256, 256, host::TextureFormat::RGBA32, false, name);
    // Registration uses the atlas name as key, so a second call with the same name replaces the
    // entry, as the re-registering test does.
    UGUIAtlasManager::Instance().CacheAtlasList({atlas});
    return atlas;
  }
  // A sprite widget shown through the atlas hook (installed to answer at once).
  std::shared_ptr<UGUISprite> Show(const std::string& object, const std::string& atlas,
                                   const std::string& sprite) {
    auto w = Widget<UGUISprite>(object);
    w->SetSpriteByAtlas(atlas, sprite);
    return w;
  }
  // The callback runs before the hook returns, so a widget has its sprite as soon as
  // SetSpriteByAtlas comes back and no Frame() is needed. The lookup happens at call time, so the
  // hook may be installed before the atlas exists, but the atlas must be registered before Show().
  void InstantHook() {
    UGUIResCommon::Instance().GetAtlas = [](const auto&, const std::string& name,
                                            voidDelegate done) {
      done();
      return UGUIAtlasManager::Instance().GetAtlas(name);
    };
  }
  static UGUIAtlasManager& M() { return UGUIAtlasManager::Instance(); }
};

TEST_F(UGUIAtlasTest, TemplateDataNamesTheAtlasAndFillsItsSheet) {
  auto atlas = Atlas("common");
  EXPECT_EQ(atlas->m_AtlasName, "common");
  EXPECT_EQ(atlas->gameObject()->name(), "common");
  EXPECT_EQ(M().GetAtlas("common"), atlas);
  EXPECT_EQ(atlas->AtlasSheet(), "common_sheet");
  EXPECT_EQ(atlas->GetSpriteByFirstIndex()->sp_name, "a");
  auto names = atlas->GetListOfSprites();
  ASSERT_EQ(names.size, 3);
  EXPECT_EQ(names[2], "ab");
  // The filter matches anywhere in the name: "b" finds both "b" and "ab".
  EXPECT_EQ(atlas->GetListOfSprites("b").size, 2);

  auto sprite = atlas->GetSprite("a");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->name(), "a");
  EXPECT_EQ(sprite->texture(), atlas->texture);
  EXPECT_EQ(sprite->border(), host::Vector4(1, 2, 3, 4));
  EXPECT_EQ(sprite->pixelsPerUnit(), 100);
  EXPECT_NE(atlas->GetSprite("a"), sprite) << "every call makes a new sprite";
}

TEST_F(UGUIAtlasTest, BrokenTemplateDataLeavesTheAtlasAsItWas) {
  auto atlas = Atlas("common");
  // In turn: a root that is no object, text that is no JSON, a name of the wrong type, a sprite
  // list that is no array, and a cache time that is a string. All run on one atlas, so a
  // half-applied read would show in the name or sprite checks.
  for (const char* data : {"[1, 2]", "not json", R"({"m_AtlasName": 5})",
                           R"({"atlasSheet": {"uiSpriteData": 3}})", R"({"CacheTime": "x"})"}) {
    SCOPED_TRACE(data);
    // Cleared each round, so a message from an earlier input cannot satisfy the check.
    host_log_.clear();
    EXPECT_FALSE(atlas->ReadTemplateData(data));
    EXPECT_TRUE(HostLogged("UGUIAtlas: broken atlas data"));
    EXPECT_EQ(atlas->m_AtlasName, "common");
    EXPECT_TRUE(atlas->HasSprite("ab"));
  }
}

TEST_F(UGUIAtlasTest, MissingSpriteIsNullWithoutALog) {
  auto atlas = Atlas("common");
  host_log_.clear();
  EXPECT_EQ(atlas->GetSprite("nope"), nullptr);
  EXPECT_TRUE(host_log_.empty());
  EXPECT_FALSE(M().GetAtlas(""));
  EXPECT_FALSE(M().GetAtlas("other"));
}

TEST_F(UGUIAtlasTest, ObjectsCountOnceAndGiveTheirCountBack) {
  Atlas("common");
  InstantHook();
  auto one = Show("one", "common", "a");
  // Switching sprites inside one atlas must neither add to the count nor give it back; the count
  // belongs to the pair of object and atlas name.
  one->SetSprite("b");
  one->SetSprite("ab");
  EXPECT_EQ(M().RefCount("common"), 1) << "three sprites on one object count once";
  EXPECT_EQ(one->sprite()->name(), "ab");
  EXPECT_TRUE(one->enabled());

  auto two = Show("two", "common", "b");
  EXPECT_EQ(M().RefCount("common"), 2);

  // Destroy takes effect with the frame, so the count is read only after Frame().
  host::Object::Destroy(two->gameObject());
  Frame();
  EXPECT_EQ(M().RefCount("common"), 1);
  EXPECT_FALSE(M().FindNoneRefAtlas());
}

TEST_F(UGUIAtlasTest, ReleasePassTakesIdleAtlasesOnly) {
  auto shown = Atlas("shown");
  auto idle = Atlas("idle");
  InstantHook();
  auto w = Show("w", "shown", "a");
  // The texture pointer is taken now because the pass destroys the atlas, and the test must show
  // that its texture goes with it.
  auto idle_texture = idle->texture;

  // An atlas that no object ever counted goes at the pass.
  EXPECT_EQ(M().ReleaseNoneRefAtlases(), 1);
  EXPECT_FALSE(M().CheckAtlasIsHas("idle"));
  EXPECT_TRUE(idle->destroyed());
  EXPECT_TRUE(idle_texture->destroyed());
  // A released name reports -1.
  EXPECT_EQ(M().RefCount("idle"), -1);
  EXPECT_TRUE(M().CheckAtlasIsHas("shown"));

  // DestroyImmediate gives the count back within the call, so the very next pass can take "shown"
  // without a frame in between.
  host::Object::DestroyImmediate(w->gameObject());
  EXPECT_EQ(M().ReleaseNoneRefAtlases(), 1);
  EXPECT_FALSE(M().CheckAtlasIsHas("shown"));
}

TEST_F(UGUIAtlasTest, PinnedAtlasSurvivesPassesUntilUnpinned) {
  // A CacheTime of -1 keeps an atlas that nothing counts. The length of a positive time does not
  // help: "idle" in the previous test had the default 60 and went at the first pass.
  auto atlas = Atlas("preload", -1);
  for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(M().ReleaseNoneRefAtlases(), 0);
  EXPECT_FALSE(M().FindNoneRefAtlas());
  EXPECT_FALSE(atlas->destroyed());
  // Changing the field is enough to unpin; the next search and pass read it afresh.
  atlas->CacheTime = 0;
  auto found = M().FindNoneRefAtlas();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->front(), std::make_pair(std::string("preload"), 0));
  EXPECT_EQ(M().ReleaseNoneRefAtlases(), 1);
  EXPECT_TRUE(atlas->destroyed());
}

TEST_F(UGUIAtlasTest, ReRegisteringANameReplacesWithoutDestroying) {
  InstantHook();
  auto first = Atlas("common");
  auto w = Show("w", "common", "a");
  // The widget still shows a sprite of the first atlas, so replacing the entry must leave that
  // atlas alive. The widget's count is stored under the name and carries over to the new entry.
  auto second = Atlas("common");
  EXPECT_EQ(M().GetAtlas("common"), second);
  EXPECT_FALSE(first->destroyed());
  EXPECT_EQ(M().RefCount("common"), 1) << "the count of the name stays";
}

TEST_F(UGUIAtlasTest, DestroyedAtlasDropsItsCachedSprites) {
  auto atlas = Atlas("common");
  auto cached = atlas->GetSprite("a");
  M().SetCacheSprite("a", cached);
  // The cache is keyed by sprite name alone. This second store offers a different sprite under the
  // taken key "a" and is ignored.
  M().SetCacheSprite("a", atlas->GetSprite("b"));
  EXPECT_EQ(M().GetCacheSprite("a"), cached) << "adds only when absent";
  // This list tells the atlas which cached names to drop when it is destroyed. The local pointer
  // keeps the sprite object readable afterwards, so its destroyed state can be checked.
  atlas->m_LoadedSpriteNames.push_back("a");
  M().ReleaseAtlas("common");
  EXPECT_EQ(M().GetCacheSprite("a"), nullptr);
  EXPECT_TRUE(cached->destroyed());
}

TEST_F(UGUIAtlasTest, MetaDataTextRoundTrips) {
  UISpriteData d;
  d.sp_name = "icon_01";
  d.rect = {12, 34.5f, 56, 78};
  d.border = {1, 2, 3, 4.25f};
  d.pivot = {0.1f, 0.9f};
  // The line holds eleven fields: name, four for the rect, four for the border and two for the
  // pivot, closed by a newline that the parser must accept.
  const std::string line = UGUIAtlasUtil::GetMetaDataText(d);
  EXPECT_EQ(line, "icon_01;12;34.5;56;78;1;2;3;4.25;0.1;0.9\n");
  auto back = UGUIAtlasUtil::GetSpriteData(line);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sp_name, d.sp_name);
  EXPECT_EQ(back->rect, d.rect);
  EXPECT_EQ(back->border, d.border);
  EXPECT_EQ(back->pivot, d.pivot);
}

TEST_F(UGUIAtlasTest, BadMetaDataLineIsNullWithItsLog) {
  // The last three lines have the full eleven fields, so they fail on a number and not on the
  // field count: a letter, a value beyond the range of float, and an empty field.
  for (const char* line : {"", "name;1;2;3", "name;1;2;3;4;5;6;7;8;9;x", "n;1;2;3;4;5;6;7;8;9;1e99",
                           "n;1;2;3;4;5;6;7;8;;10"}) {
    SCOPED_TRACE(line);
    host_log_.clear();
    EXPECT_EQ(UGUIAtlasUtil::GetSpriteData(line), nullptr);
    EXPECT_TRUE(HostLogged("尚未解析的图集数据 or exception: "));
  }
}

TEST_F(UGUIAtlasTest, TexCoordsAndSheetOperations) {
  // Each part is divided by the texture size: 64/256 = 0.25, 32/128 = 0.25, 128/256 = 0.5 and
  // 16/128 = 0.125. The y value is not flipped.
  EXPECT_EQ(UGUIAtlasUtil::ConvertToTexCoords({64, 32, 128, 16}, 256, 128),
            host::Rect(0.25f, 0.25f, 0.5f, 0.125f));
  // A zero width cannot be divided by, so the rect comes back in pixels, unchanged.
  EXPECT_EQ(UGUIAtlasUtil::ConvertToTexCoords({64, 32, 128, 16}, 0, 128),
            host::Rect(64, 32, 128, 16));

  auto sheet = UIAtlasSheet::Create("s");
  // The second "x" is refused with a log, which leaves x, y, z in order of insertion.
  for (const char* n : {"x", "y", "x", "z"}) {
    auto d = std::make_shared<UISpriteData>();
    d->sp_name = n;
    sheet->ApendSpriteData(d);
  }
  EXPECT_TRUE(HostLogged("already key, [ x ]"));
  EXPECT_EQ(sheet->TryGetAllByString(), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_TRUE(sheet->RemoveSpriteData("x"));
  EXPECT_FALSE(sheet->check("x"));
  // With "x" gone the list is y, z, so "z" has moved from index 2 to 1 and the lookup by name must
  // agree.
  EXPECT_EQ(sheet->TryGet("z"), sheet->TryGet(1)) << "the index follows a removal";
  EXPECT_EQ(sheet->TryGet(5), nullptr);
}

// A copied marker must not inherit the original's names: the copy would give back counts it
// never took.
TEST_F(UGUIAtlasTest, CopiedObjectCountsForItselfOnly) {
  InstantHook();
  Atlas("common");
  auto w = Show("w", "common", "a");
  // The extra name is known to the marker only, not to the sprite, so a copy that inherited the
  // marker's list would show it in keys(). No atlas called "other" is registered here; the count
  // is kept by name all the same.
  w->GetComponent<UGUIATRefAssetIdentify>()->AddRef("other");
  auto copy = host::Object::Instantiate(w->gameObject());
  // The copy's sprite applies its stored names when it is created, so it counts "common" itself.
  EXPECT_EQ(copy->GetComponent<UGUIATRefAssetIdentify>()->keys(),
            std::vector<std::string>{"common"});
  EXPECT_EQ(M().RefCount("common"), 2);
  host::Object::DestroyImmediate(copy);
  EXPECT_EQ(M().RefCount("common"), 1);
  EXPECT_EQ(M().RefCount("other"), 1);
}

TEST(DynamicAtlasRectangle, ComparesAndIntersects) {
  using PlinthGIS::Experimental::DynamicAtlas::Rectangle;
  // After the name come x, y, width and height; the last two values here equal x + width and y +
  // height, for example 10 + 20 = 30.
  Rectangle small{"s", 0, 0, 10, 10, 10, 10};
  Rectangle big{"b", 10, 10, 20, 20, 30, 30};
  EXPECT_TRUE(small < big);
  EXPECT_TRUE(big > small);
  // The small rectangle spans 0 to 10 and the big one 10 to 30, so a true result cannot come from
  // comparing positions.
  EXPECT_TRUE(big.IsContain(small));
  EXPECT_TRUE(small.IsIntersect(big)) << "touching bounds count";
  EXPECT_FALSE(Rectangle{}.IsIntersect(Rectangle{"", 11, 11, 1, 1, 12, 12}));
  EXPECT_TRUE(Rectangle{}.IsEmpty());
  EXPECT_EQ(Rectangle({"", 1.5f, 2, 3, 4, 0, 0}).ToString(), "[x=1.5, y=2, width=3, height=4]");
}

}  // namespace
}  // namespace orv
