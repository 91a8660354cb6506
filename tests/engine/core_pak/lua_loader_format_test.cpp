// The loader over script packages written from the package format's description alone, not by
// orv-pak: tests/fixtures/formats/make_format_fixtures.py writes them (key 0x1234ABCD), with the
// scripts of a package stored in another order than its table lists them, a leading "/" on one
// name, two names differing only in case, and a script that deflates to a length that is no
// multiple of four (its enciphered tail stays plain).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/key_settings.h"
#include "engine/core/lua_loader.h"
#include "engine/log/q_log.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

const fs::path kPackages = fs::path(ORV_SOURCE_DIR) / "tests/fixtures/formats";

std::string Text(const std::vector<uint8_t>* bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

class LuaLoaderFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KeySettings::SetScriptPakKey(0x1234ABCDu);
    loader_.SetPakReader([](const std::string& path) -> std::optional<std::vector<uint8_t>> {
      std::ifstream in(kPackages / path.substr(1), std::ios::binary);
      if (!in) return std::nullopt;
      return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    });
  }
  void TearDown() override { KeySettings::Reset(); }

  LuaLoader loader_;
};

TEST_F(LuaLoaderFormatTest, ReadsPackagesWrittenFromTheFormat) {
  ASSERT_TRUE(loader_.ReloadPak());
  EXPECT_EQ(loader_.GetLuaPakCount(), 5);
  struct Case {
    const char* path;
    std::string text;
  } cases[] = {
      {"lua_source/config/limits.lua", "return { level = 60 }\n"},
      // Stored second in the data area, listed first in the table; its name had a leading "/".
      {"lua_source/core/first.lua", "return \"first\"\n"},
      {"/lua_source/core/first.lua", "return \"first\"\n"},
      {"lua_source/core/second.lua", "return \"second, stored first\"\n"},
      {"lua_source/game/a/b/deep.lua", "return 3\n"},
      {"lua_source/game/Case.lua", "return \"upper\"\n"},
      {"lua_source/game/case.lua", "return \"lower\"\n"},
      {"lua_source/gamebase/long.lua", "-- " + std::string(300, 'x') + "\nreturn 300\n"},
      {"lua_source/main.lua", "print(\"main\")\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_TRUE(loader_.IsFileExist(c.path));
    EXPECT_EQ(Text(loader_.GetFileBuff(c.path)), c.text);
  }
  EXPECT_FALSE(loader_.IsFileExist("lua_source/game/a/b"));
  EXPECT_FALSE(loader_.IsFileExist("lua_source/game/CASE.lua"));
}

TEST_F(LuaLoaderFormatTest, AnotherKeyReadsNoneOfThem) {
  KeySettings::SetScriptPakKey(0x1234ABCCu);
  EXPECT_FALSE(loader_.ReloadPak());
  EXPECT_EQ(loader_.GetLuaPakCount(), 0);
}

}  // namespace
}  // namespace orv
