/*
 * Checks how long cached raw textures live. Textures are cached in RawTextureManager under a set
 * name, widgets showing them raise that set's count in UGUIRefCounter, and TryUnLoadRes is the
 * pass that destroys sets counted 0. A count of -1 is what a set without an entry reads. Both
 * classes are reached through a shared instance and the tests reuse the name "icons", so those
 * tests rely on an empty start.
 */
#include "engine/ui/ugui_ref_counter.h"

#include <gtest/gtest.h>

#include "engine/ui/raw_texture_manager.h"
#include "engine/ui/ugui_texture.h"
#include "engine/ui/ugui_tx_ref_asset_identify.h"
#include "tests/engine/ui/ui_widget_fixture.h"

namespace orv {
namespace {

class UGUIRefCounterTest : public test::UiWidgetFixture {
 protected:
  static std::shared_ptr<host::Texture2D> Tex(const std::string& name) {
    return host::Texture2D::Create(8, 8, host::TextureFormat::RGBA32, false, name);
  }
  static RawTextureManager& R() { return RawTextureManager::Instance(); }
  static UGUIRefCounter& C() { return UGUIRefCounter::Instance(); }
  // A texture widget showing `name` of `set`.
  std::shared_ptr<UGUITexture> Show(const std::string& object, const std::string& set,
                                    const std::string& name) {
    auto w = Widget<UGUITexture>(object);
    w->SetIcon(set, name);
    return w;
  }
};

TEST_F(UGUIRefCounterTest, UncountedTexturesGoAtThePass) {
  auto a = Tex("a");
  auto b = Tex("b");
  R().Cache("icons", a);
  R().Cache("icons", b);
  // Caching the same texture twice is allowed and must neither raise the count nor disturb the
  // unloading.
  R().Cache("icons", a);
  EXPECT_EQ(C().RefCount("icons"), 0);
  EXPECT_EQ(R().GetTexture("b", "icons"), b);
  C().TryUnLoadRes();
  EXPECT_TRUE(a->destroyed());
  EXPECT_TRUE(b->destroyed());
  EXPECT_FALSE(R().Check("icons"));
  EXPECT_EQ(C().RefCount("icons"), -1);
}

TEST_F(UGUIRefCounterTest, ObjectCountsASetOnceAndKeepsItAcrossPasses) {
  auto a = Tex("a");
  R().Cache("icons", a);
  R().Cache("icons", Tex("b"));
  auto w = Show("w", "icons", "a");
  w->SetRawTexture("b");
  EXPECT_EQ(w->texture()->name(), "b");
  EXPECT_EQ(C().RefCount("icons"), 1) << "two textures of one set on one object count once";
  C().TryUnLoadRes();
  EXPECT_FALSE(a->destroyed());

  // Destroying the object only takes the count from 1 to 0; the texture lives on until the next
  // pass.
  host::Object::DestroyImmediate(w->gameObject());
  EXPECT_EQ(C().RefCount("icons"), 0);
  C().TryUnLoadRes();
  EXPECT_TRUE(a->destroyed());
}

TEST_F(UGUIRefCounterTest, DestroyedMemberPurgesTheWholeSet) {
  auto a = Tex("a");
  auto b = Tex("b");
  R().Cache("icons", a);
  R().Cache("icons", b);
  // Called with the set name alone, this raises the count from 0 to 1 without a widget, which is
  // the 1 expected at the end.
  R().Cache("icons");
  host::Object::DestroyImmediate(a);
  // The texture asked for is "b", which is still alive; finding the destroyed "a" in the same set
  // is enough to drop and destroy everything in it.
  EXPECT_EQ(R().GetTexture("b", "icons"), nullptr);
  EXPECT_TRUE(Logged("UGUIRefCounter Find Null: icons, b 2"));
  EXPECT_TRUE(b->destroyed());
  EXPECT_FALSE(R().Check("icons"));
  EXPECT_FALSE(R().Check("icons", "b"));
  EXPECT_EQ(C().RefCount("icons"), 1) << "the count entry stays";
}

// Reloading a purged set used to reset its count to 0 while widgets still showed it: the next
// pass destroyed textures on screen, and the widgets' later decrements went negative.
TEST_F(UGUIRefCounterTest, ReloadedSetKeepsTheCountOfItsLiveUsers) {
  auto first = Tex("a");
  R().Cache("icons", first);
  auto w = Show("w", "icons", "a");
  host::Object::DestroyImmediate(first);
  EXPECT_EQ(R().GetTexture("a", "icons"), nullptr);  // purged

  auto again = Tex("a");
  R().Cache("icons", again);
  // The widget registered before the purge, and caching the new texture must not start over at 0,
  // or the pass below would destroy it.
  EXPECT_EQ(C().RefCount("icons"), 1);
  C().TryUnLoadRes();
  EXPECT_FALSE(again->destroyed());
  host::Object::DestroyImmediate(w->gameObject());
  EXPECT_EQ(C().RefCount("icons"), 0);
  // Unregistering an unknown name must not create an entry.
  C().UnRegisterRef("missing");
  EXPECT_EQ(C().RefCount("missing"), -1);
}

TEST_F(UGUIRefCounterTest, FontsAreFoundByName) {
  auto& res = UGUIResCommon::Instance();
  EXPECT_EQ(res.GetFontInstacne("main"), nullptr);
  auto font = host::Font::GetBuiltin("Arial.ttf");
  ASSERT_TRUE(font);
  res.fonts["main"] = font;
  EXPECT_EQ(res.GetFontInstacne("main"), font);
  // The name registered in `fonts` does not serve this loader, which still returns null.
  EXPECT_EQ(res.ResourceLoadLocal<host::Font>("main"), nullptr);
}

TEST(UGUIResCommonText, DefaultPreloadTextIsKeyboardThenLevelOneCharacters) {
  const std::string& t = UGUIResCommon::DefaultFontNamleAll();
  // Holds only while nothing in the process has replaced FontNamleAll, so a test that changes it
  // has to put it back.
  EXPECT_EQ(UGUIResCommon::FontNamleAll, t);
  EXPECT_EQ(t.rfind("1234567890qwertyuiop", 0), 0u);
  // 89 one-byte characters, then 3,500 three-byte characters from the table's first, "一".
  ASSERT_EQ(t.size(), 89u + 3500u * 3u);
  // Byte offset 89 is where the three-byte characters begin; the whole text is 89 + 10500 = 10589
  // bytes.
  EXPECT_EQ(t.substr(89, 3), "一");
  EXPECT_EQ(t.find('\\'), std::string::npos);
}

}  // namespace
}  // namespace orv
