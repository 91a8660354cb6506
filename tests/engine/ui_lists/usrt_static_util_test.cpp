/*
 * Checks the markup parser and the step that prepares icon and emoji records from its result.
 * Parse gives back the text, a mask with a code at each tag's first character, the tag parameters
 * by position, and the list of assets to load. PreLoadAsset turns that list into entries of the
 * static map m_AssetDataDict, keyed by the tag's parameter. The map is shared by all calls, so the
 * later tests read it right after Lay(), before another layout refills it.
 */
#include "engine/ui_lists/usrt_static_util.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui_lists/usrt_const.h"
#include "tests/engine/ui_lists/rich_text_fixture.h"

namespace orv {
namespace {

TEST(USRTStaticUtil, RichTextOffKeepsTagsAndMarksNothing) {
  const auto r = USRTStaticUtil::Parse("<b>x</b><5><r>", false);
  // Parse ends the text with a newline, and with markup off even the short form <r> stays as
  // typed.
  EXPECT_EQ(r.text, U"<b>x</b><5><r>\n");
  ASSERT_EQ(r.mask.size(), r.text.size());
  for (int v : r.mask) EXPECT_EQ(v, 0);
  EXPECT_TRUE(r.param.empty());
  EXPECT_TRUE(r.preLoadAsset.empty());
}

TEST(USRTStaticUtil, LineBreakShortFormBecomesANewline) {
  const auto r = USRTStaticUtil::Parse("a<r>b", true);
  // The text shrinks to 4 characters, while the mask keeps 6 places: a, the three of <r>, b and
  // the closing newline.
  EXPECT_EQ(r.text, U"a\nb\n");
  // The mask keeps the length of the text before the replacement.
  EXPECT_EQ(r.mask.size(), 6u);
  for (int v : r.mask) EXPECT_EQ(v, 0);
}

TEST(USRTStaticUtil, EveryTagHasItsCodeAndParameter) {
  struct Case {
    const char* text;
    int mask;
    const char* param;
  };
  // A code is the tag's base plus the length of the whole tag: "<12>" has 4 characters, 10000 + 4,
  // and "<url=go to>" has 11, 20200 + 11. A tag without a value gets its own text as parameter,
  // and a colour loses its "#".
  const Case cases[] = {
      {"<12>", 10004, "12"},
      {"<url=go to>", 20211, "go to"},
      {"</url>", 20306, "</url>"},
      {"<color=#ff0000>", 20015, "ff0000"},
      {"<color=#ff000080>", 20017, "ff000080"},
      {"<color=#ff00008000ff00ff>", 20025, "ff00008000ff00ff"},
      {"</color>", 20108, "</color>"},
      {"<u>", 20403, "<u>"},
      {"</u>", 20504, "</u>"},
      {"<d>", 20603, "<d>"},
      {"</d>", 20704, "</d>"},
      {"<b>", 20803, "<b>"},
      {"</b>", 20904, "</b>"},
      {"<i>", 21003, "<i>"},
      {"</i>", 21104, "</i>"},
      {"<size=30>", 21209, "30"},
      {"</size>", 21307, "</size>"},
      {"<br>", 21404, "<br>"},
      {"<icon=ui a>", 21511, "ui a"},
      {"<>", 10002, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A character before the tag: positions are counted in code points.
    const auto r = USRTStaticUtil::Parse(std::string("\xC3\xA9") + c.text, true);
    // The leading character takes two bytes but one place, so the tag starts at 1.
    EXPECT_EQ(r.mask[0], 0);
    EXPECT_EQ(r.mask[1], c.mask);
    ASSERT_EQ(r.param.count(1), 1u);
    EXPECT_EQ(r.param.at(1), c.param);
    for (size_t k = 2; k < r.mask.size(); ++k) EXPECT_EQ(r.mask[k], 0);
  }
}

TEST(USRTStaticUtil, EmojiNumbersRegisterTheirKeys) {
  struct Case {
    const char* text;
    const char* key;  // nullptr: nothing registered
    int kind;
  };
  // Leading zeros are dropped, so <007> shares the key of <7>. Numbers from 500 to 999 all
  // register under one common key, and 0 and 1000, outside both ranges, are registered as 10000 as
  // well. The last number is 2^32, too large for 32 bits: it is still marked as a tag but
  // registers nothing.
  const Case cases[] = {
      {"<0>", "0", 10000},          {"<1000>", "1000", 10000}, {"<007>", "7", 10000},
      {"<500>", "", 10100},         {"<999>", "", 10100},      {"<>", nullptr, 0},
      {"<4294967296>", nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = USRTStaticUtil::Parse(c.text, true);
    // Integer division drops the two digits that hold the length and leaves the base: 10004
    // becomes 10000.
    EXPECT_EQ(r.mask[0] / 100 * 100, USRTConst::RICHTEXT_EMOTE_BASE);
    EXPECT_EQ(r.param.count(0), 1u);
    if (c.key == nullptr) {
      EXPECT_TRUE(r.preLoadAsset.empty());
    } else {
      ASSERT_EQ(r.preLoadAsset.size(), 1u);
      EXPECT_EQ(r.preLoadAsset.entries()[0], std::make_pair(std::string(c.key), c.kind));
    }
  }
}

TEST(USRTStaticUtil, WhatIsNotMarkup) {
  // The length has only two digits in the code. At 100 characters the link's 20200 would become
  // 20300, the base of the closing tag, so 99 is the longest tag accepted, with code 20299.
  const std::string long_link = "<url=" + std::string(94, 'x') + ">";  // 100 characters
  const std::string fits_link = "<url=" + std::string(93, 'x') + ">";  // 99 characters
  struct Case {
    std::string text;
    int mask0;
  };
  const Case cases[] = {
      {"<color=#fff>", 0},      // three digits
      {"<color=#fffffff>", 0},  // seven
      {"<color=red>", 0},       // a name
      {"<B>", 0},               // capitals
      {"<BR>", 0},
      {"<Size=3>", 0},
      {"<url=>", 0},      // a link needs a parameter
      {"<url=a\nb>", 0},  // a parameter stays on its line
      {long_link, 0},
      {fits_link, 20299},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = USRTStaticUtil::Parse(c.text, true);
    EXPECT_EQ(r.mask[0], c.mask0);
    // A parameter is stored exactly where the mask marks a tag.
    EXPECT_EQ(r.param.count(0), c.mask0 != 0 ? 1u : 0u);
  }
  // A parameter ends at the first ">": the rest is text.
  const auto r = USRTStaticUtil::Parse("<url=a>b>", true);
  // The tag is the first 7 characters, hence 20207; places 7 and 8 are the "b" and the second ">".
  EXPECT_EQ(r.mask[0], 20207);
  EXPECT_EQ(r.param.at(0), "a");
  EXPECT_EQ(r.mask[7], 0);
  EXPECT_EQ(r.mask[8], 0);
  // A long icon is no markup and registers nothing.
  EXPECT_TRUE(
      USRTStaticUtil::Parse("<icon=" + std::string(100, 'y') + ">", true).preLoadAsset.empty());
}

TEST(USRTStaticUtil, TheFirstRegistrationOfAKeyWins) {
  // Expressions run one after the other: the emoji's registration comes first, wherever it is.
  const auto r = USRTStaticUtil::Parse("<icon=5><5><icon=b><icon=b>", true);
  // Four tags leave two entries: the icon named 5 finds its key already taken by the emoji, and
  // the second b repeats the first.
  ASSERT_EQ(r.preLoadAsset.size(), 2u);
  EXPECT_EQ(r.preLoadAsset.entries()[0], std::make_pair(std::string("5"), 10000));
  EXPECT_EQ(r.preLoadAsset.entries()[1], std::make_pair(std::string("b"), 21500));
}

// Tested at both ends of each range: 1 to 499 and 500 to 999, with -9999 for anything outside.
TEST(USRTStaticUtil, GetEmoteTypeRanges) {
  EXPECT_EQ(USRTStaticUtil::GetEmoteType(0), -9999);
  EXPECT_EQ(USRTStaticUtil::GetEmoteType(1), 10000);
  EXPECT_EQ(USRTStaticUtil::GetEmoteType(499), 10000);
  EXPECT_EQ(USRTStaticUtil::GetEmoteType(500), 10100);
  EXPECT_EQ(USRTStaticUtil::GetEmoteType(999), 10100);
  EXPECT_EQ(USRTStaticUtil::GetEmoteType(1000), -9999);
}

using PreLoadAssetTest = test::RichTextFixture;

TEST_F(PreLoadAssetTest, IconWordsGiveAtlasSpriteSizeAlignmentAndOffset) {
  struct Case {
    const char* key;
    bool rict;
    const char* atlas;
    const char* sprite;
    float width, height;
    EmojiData::Alignment alignment;
    float offset;
  };
  using A = EmojiData::Alignment;
  // A single word is the sprite, in the default atlas; otherwise the words are atlas, sprite,
  // width, height, alignment and offset. Without a fourth word the size stays 20 by 20, and a
  // height that is no number counts as 0. Unknown alignment words fall back to Middle and an
  // unreadable offset to 0.
  const Case cases[] = {
      {"star", false, "emoji_g6", "star", 20, 20, A::Middle, 0},
      {"ui star x", false, "ui", "star", 20, 20, A::Middle, 0},
      {"ui star 30 10", false, "ui", "star", 30, 10, A::Middle, 0},
      // The reference child's height, the width keeping the aspect 30:10.
      {"ui star 30 10", true, "ui", "star", 120, 40, A::Middle, 0},
      {"ui star 30 ten upper", false, "ui", "star", 30, 0, A::Upper, 0},
      {"ui star 30 10 lower -4", false, "ui", "star", 30, 10, A::Lower, -4},
      {"ui star 30 10 side up", false, "ui", "star", 30, 10, A::Middle, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.rict ? " with rict" : ""));
    std::shared_ptr<host::SceneObject> child;
    if (c.rict) {
      child = host::SceneObject::Create("rict");
      // Only the height of 40 is used: 30:10 scaled to it gives 120 by 40, whatever the child's
      // width.
      child->AddComponent<host::RectTransform>()->SetSizeDelta({5, 40});
      child->transform()->SetParent(obj->transform(), false);
    }
    Lay(std::string("<icon=") + c.key + ">");
    // The key is the whole parameter, so one sprite asked for with two sizes has two records.
    auto it = USRTStaticUtil::m_AssetDataDict.find(c.key);
    ASSERT_NE(it, USRTStaticUtil::m_AssetDataDict.end());
    const EmojiData& d = it->second;
    EXPECT_EQ(d.assetPath, c.key);
    EXPECT_EQ(d.atlasName, c.atlas);
    EXPECT_EQ(d.spriteName, c.sprite);
    EXPECT_FLOAT_EQ(d.width, c.width);
    EXPECT_FLOAT_EQ(d.height, c.height);
    EXPECT_EQ(d.alignment, c.alignment);
    EXPECT_FLOAT_EQ(d.offsetY, c.offset);
    // The child is detached so that the next case does not find it; the cast picks the overload
    // that takes a transform.
    if (child) child->transform()->SetParent(static_cast<host::Transform*>(nullptr), false);
  }
}

TEST_F(PreLoadAssetTest, StaticEmojiGetRecordsAnimatedOnesDoNot) {
  USRTStaticUtil::dy_emoji = "faces";
  // Emoji 600 falls in the animated range, which leaves a record for 7 alone.
  Lay("<7><600>");
  ASSERT_EQ(USRTStaticUtil::m_AssetDataDict.size(), 1u);
  const EmojiData& d = USRTStaticUtil::m_AssetDataDict.at("7");
  EXPECT_EQ(d.atlasName, "faces");
  EXPECT_EQ(d.spriteName, "7");
  EXPECT_FLOAT_EQ(d.width, 20);
  // Each preparation starts from an empty record map.
  Lay("plain");
  EXPECT_TRUE(USRTStaticUtil::m_AssetDataDict.empty());
}

// An icon's atlas word is loaded as a bundle by name, and the text may come from other players:
// a word that is a path gets no record and a warning.
TEST_F(PreLoadAssetTest, AnAtlasWordThatIsNoPlainNameGivesNoRecord) {
  // The box is wide enough for a refused tag to fit on one line as plain text, which the line
  // count below relies on.
  Size(1000, 200);
  const char* refused[] = {"../../etc star", "a/b star", "..x star", "C:x star", " star"};
  for (const char* key : refused) {
    SCOPED_TRACE(key);
    // Emptied for each key, so that the count of one warning belongs to this key alone.
    warnings.clear();
    const auto& lines = Lay(std::string("<icon=") + key + ">");
    EXPECT_TRUE(USRTStaticUtil::m_AssetDataDict.empty());
    EXPECT_EQ(warnings.size(), 1u);
    // Laid out as text: every character of the tag.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0]->emojiDatas.empty());
  }
  // Letters, digits, "-", "." and "_" are accepted within a name, as long as it does not look like
  // a path.
  Lay("<icon=ui-1.v2_x star>");
  EXPECT_EQ(USRTStaticUtil::m_AssetDataDict.size(), 1u);
}

TEST_F(PreLoadAssetTest, AMissingRectOrWidgetIsLoggedAndChangesNothing) {
  Lay("<7>");
  USRTStaticUtil::PreLoadAsset(nullptr, "rict", rich.get());
  USRTStaticUtil::PreLoadAsset(rect.get(), "rict", nullptr);
  ASSERT_EQ(errors.size(), 2u);
  // rfind with position 0 tests whether the message begins with this text.
  EXPECT_EQ(errors[0].rfind("USRTStaticUtil Error: rectTransform = ", 0), 0u);
  // The record made by Lay is still there, so a refused call must return before the map is
  // emptied.
  EXPECT_EQ(USRTStaticUtil::m_AssetDataDict.count("7"), 1u);
}

}  // namespace
}  // namespace orv
