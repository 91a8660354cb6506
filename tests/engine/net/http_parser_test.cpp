/*
 * Checks how HTTPParser cuts marked JSON and Lua blocks out of a reply, and how it splits a reply
 * into a state and a value for a callback. Where a block is missing, the Try form returns nullopt
 * and the plain form throws.
 */
#include "engine/net/http_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

TEST(HTTPParser, CutsBothBlocksOutOfJunk) {
  const std::string reply =
      "header junk velmoro_json_start:{\"status\":1}velmoro_json_end middle "
      "velmoro_lua_start:Config.x = 1velmoro_lua_end trailing";
  EXPECT_EQ(HTTPParser::ParseVelmoroJson(reply), "{\"status\":1}");
  EXPECT_EQ(HTTPParser::ParseVelmoroLua(reply), "Config.x = 1");
}

TEST(HTTPParser, BlockEdgeCases) {
  struct Case {
    const char* name;
    std::string reply;
    // nullopt means no complete block; an empty string is a block found with nothing between its
    // markers.
    std::optional<std::string> json;
  } cases[] = {
      {"two blocks: the first counts",
       "velmoro_json_start:{1}velmoro_json_end velmoro_json_start:{2}velmoro_json_end", "{1}"},
      {"whitespace kept", "velmoro_json_start: \n{}\r\n velmoro_json_end", " \n{}\r\n "},
      {"empty payload", "velmoro_json_start:velmoro_json_end", ""},
      {"missing end", "velmoro_json_start:{}", std::nullopt},
      {"missing start", "{}velmoro_json_end", std::nullopt},
      {"end before start is not the block's end",
       "velmoro_json_end velmoro_json_start:{3}velmoro_json_end", "{3}"},
      {"empty reply", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HTTPParser::TryParseVelmoroJson(c.reply), c.json);
    if (c.json) {
      EXPECT_EQ(HTTPParser::ParseVelmoroJson(c.reply), *c.json);
    } else {
      EXPECT_THROW(HTTPParser::ParseVelmoroJson(c.reply), std::runtime_error);
    }
  }
  EXPECT_THROW(HTTPParser::ParseVelmoroLua("velmoro_lua_start:x = 1"), std::runtime_error);
}

// The state ends at the first ampersand and the value starts after the first equals sign, so
// s&k=v=w gives s and v=w. Without an ampersand the state is at most the first seven characters:
// abcdefghij gives abcdefg, abc stays whole.
TEST(HTTPParser, ParseToJsonSplitsStateAndValue) {
  struct Case {
    std::string reply, state, value;
  } cases[] = {
      {"ok&data={\"a\":1}", "ok", "{\"a\":1}"},
      {"abcdefghij", "abcdefg", ""},
      {"abc", "abc", ""},
      {"fail&nokey", "fail", ""},
      {"s&k=v=w", "s", "v=w"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    std::vector<std::pair<std::string, std::string>> calls;
    HTTPParser::ParseToJson(
        c.reply, [&](const std::string& s, const std::string& v) { calls.emplace_back(s, v); });
    // The callback runs once even when the value is empty; stopping here also keeps calls[0] from
    // being read in an empty vector.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, c.state);
    EXPECT_EQ(calls[0].second, c.value);
  }
}

}  // namespace
}  // namespace orv
