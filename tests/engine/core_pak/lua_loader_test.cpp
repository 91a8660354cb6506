/*
 * Drives LuaLoader over prebuilt good and damaged packages and checks what it serves, what it logs
 * and what stays loaded after a failure. The fixture feeds the loader through a reader that
 * records requested paths and can swap in a damaged package, so a test replaces files first, calls
 * ReloadPak and then looks scripts up by path. The script key, the log observers, the CommonProxy
 * slots and the singletons are shared by the whole process, so tests that change them put them
 * back. The last test skips the reader and hands altered bytes straight to ParsePak.
 */
#include "engine/core/lua_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/core/key_settings.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/platform/plinth3d_helper.h"
#include "host/files/app_paths.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives nullopt, while an existing file of zero bytes gives an empty
// vector. The damaged-package cases rely on that difference: a missing package and empty.pak are
// expected to log different messages.
std::optional<std::vector<uint8_t>> ReadFixture(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

std::string Text(const std::vector<uint8_t>* bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

// A loader over the build-time packages; single packages can be swapped for damaged ones.
class LuaLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KeySettings::SetScriptPakKey(ORV_PAK_KEY);
    // The observer captures this, so TearDown has to remove it before the fixture is gone.
    log_id_ = QLog::AddObserver([this](int, std::string_view t) { logs_.emplace_back(t); });
    Attach(loader_);
  }
  void Attach(LuaLoader& loader) {
    // The reader also captures the fixture, so a loader attached here must not read packages after
    // the test ends.
    loader.SetPakReader([this](const std::string& path) -> std::optional<std::vector<uint8_t>> {
      requested_.push_back(path);
      // Overrides are keyed by bare file name: "game.pak" catches "/scriptspak/android/game.pak".
      std::string name = fs::path(path).filename().string();
      auto it = overrides_.find(name);
      if (it != overrides_.end()) {
        if (it->second.empty()) return std::nullopt;  // missing file
        return ReadFixture(fs::path(ORV_PAK_FIXTURES) / "broken" / it->second);
      }
      // The leading "/" has to go: joining an absolute path with fs::path's "/" operator would
      // discard the fixture directory on the left.
      return ReadFixture(fs::path(ORV_PAK_FIXTURES) / "good" / path.substr(1));
    });
  }
  void TearDown() override {
    QLog::RemoveObserver(log_id_);
    KeySettings::Reset();
  }

  void Replace(const std::string& pak, const std::string& broken) { overrides_[pak] = broken; }
  bool Logged(const std::string& needle) const {
    for (auto& l : logs_) {
      if (l.find(needle) != std::string::npos) return true;
    }
    return false;
  }

  LuaLoader loader_;
  std::map<std::string, std::string> overrides_;
  std::vector<std::string> requested_;
  std::vector<std::string> logs_;
  int log_id_ = 0;
};

TEST_F(LuaLoaderTest, ReadsAllFivePackagesInOrderAndServesScripts) {
  EXPECT_FALSE(loader_.IsFileExist("lua_source/main.lua"));  // nothing before the first read
  EXPECT_EQ(loader_.GetFileBuff("lua_source/main.lua"), nullptr);

  ASSERT_TRUE(loader_.ReloadPak());
  EXPECT_TRUE(Logged("LuaLoader Reload Pak"));
  // Comparing the whole list fixes the order and also shows that no package is requested twice.
  EXPECT_EQ(requested_, (std::vector<std::string>{
                            "/scriptspak/android/config.pak", "/scriptspak/android/core.pak",
                            "/scriptspak/android/game.pak", "/scriptspak/android/gamebase.pak",
                            "/scriptspak/android/scripts.pak"}));
  EXPECT_EQ(loader_.GetLuaPakCount(), 5);
  EXPECT_EQ(Text(loader_.GetFileBuff("lua_source/core/util.lua")),
            "local M = {}\nfunction M.add(a, b) return a + b end\nreturn M\n");
  EXPECT_EQ(Text(loader_.GetFileBuff("/lua_source/game/hero.lua")), "return \"hero\"\n");
  EXPECT_TRUE(loader_.IsFileExist("lua_source/scripts/reload.lua"));
  EXPECT_FALSE(loader_.IsFileExist("lua_source/Main.lua"));  // case matters
  EXPECT_FALSE(loader_.IsFileExist("lua_source/core"));      // a directory is not a file
  EXPECT_FALSE(loader_.IsFileExist("lua_source/nope/x.lua"));
}

TEST_F(LuaLoaderTest, SameLengthReadsReuseTheSharedBuffer) {
  ASSERT_TRUE(loader_.ReloadPak());
  const std::vector<uint8_t>* a = loader_.GetFileBuff("lua_source/gamebase/aaaa.lua");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Text(a), "return 'AAAA'\n");
  const std::vector<uint8_t>* b = loader_.GetFileBuff("lua_source/gamebase/bbbb.lua");
  // Both scripts are 14 bytes long, so the second read returns the same address. A caller that
  // needs the first script's bytes must copy them before the next GetFileBuff.
  EXPECT_EQ(a, b);
  EXPECT_EQ(Text(a), "return 'BBBB'\n");  // the first result is overwritten
}

TEST_F(LuaLoaderTest, ClearLuaPakKeepsTheTreeButReadsNothing) {
  ASSERT_TRUE(loader_.ReloadPak());
  loader_.ClearLuaPak();
  EXPECT_EQ(loader_.GetLuaPakCount(), 0);
  // Existence is answered from the tree, but the bytes need a loaded package, so a true result
  // here does not promise a buffer.
  EXPECT_TRUE(loader_.IsFileExist("lua_source/main.lua"));
  EXPECT_EQ(loader_.GetFileBuff("lua_source/main.lua"), nullptr);
  EXPECT_TRUE(Logged("is in no loaded package"));
  // The tree still holds every name from the first read; these leftovers must not be refused as
  // duplicates.
  ASSERT_TRUE(loader_.ReloadPak());
  EXPECT_NE(loader_.GetFileBuff("lua_source/main.lua"), nullptr);
}

TEST_F(LuaLoaderTest, AWrongKeyFailsTheFirstPackage) {
  // With the key off by one, config.pak, the first in order, already fails, so the count stays 0.
  KeySettings::SetScriptPakKey(ORV_PAK_KEY + 1);
  EXPECT_FALSE(loader_.ReloadPak());
  EXPECT_EQ(loader_.GetLuaPakCount(), 0);
  EXPECT_TRUE(Logged("/scriptspak/android/config.pak Reaad Faileddd !!@@@@\n"));
}

// Every damaged package stops the read at itself: the packages before it stay usable, those after
// it are not read, and nothing of the damaged package is left in the tree.
TEST_F(LuaLoaderTest, DamagedPackagesFailWithTheirMessages) {
  struct Case {
    const char* broken;  // file under broken/, or "" for a missing package
    const char* message;
  } cases[] = {
      {"", "Reaad Faileddd"},
      {"empty.pak", "Can't find lua data"},
      {"short-header.pak", "too short"},
      {"magic.pak", "Lua Pak File Format Error!"},
      {"version2.pak", "Lua Pak File Update!"},
      {"bad-table.pak", "Reaad Faileddd"},
      {"truncated-table.pak", "ends inside entry 1 of 2"},
      {"duplicate.pak", "is already held by a package"},
      {"same-as-core.pak", "lua_source/core/util.lua is already held by a package"},
      {"offset-past-data.pak", "lies outside the"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.broken);
    // A new loader and emptied logs per case keep an earlier case's packages or messages from
    // satisfying the checks below.
    LuaLoader loader;
    Attach(loader);
    logs_.clear();
    requested_.clear();
    Replace("game.pak", c.broken);

    EXPECT_FALSE(loader.ReloadPak());
    EXPECT_TRUE(Logged(c.message));
    EXPECT_TRUE(Logged("/scriptspak/android/game.pak Reaad Faileddd !!@@@@\n"));
    // The requests are config.pak, core.pak and the damaged game.pak; only the first two count as
    // loaded.
    EXPECT_EQ(requested_.size(), 3u);  // gamebase.pak and scripts.pak are not read
    EXPECT_EQ(loader.GetLuaPakCount(), 2);
    // This matters most for same-as-core.pak, which claims this very name: the refused package
    // must not disturb core.pak's entry.
    EXPECT_NE(loader.GetFileBuff("lua_source/core/util.lua"), nullptr);
    EXPECT_FALSE(loader.IsFileExist("lua_source/game/hero.lua"));
  }
}

TEST(LuaLoaderPak, DefaultReadPrefersTheWritableCopy) {
  test::TempDir dir;
  host::AppPaths::SetUnder(dir.str());
  Util::Initpath();
  const fs::path good = fs::path(ORV_PAK_FIXTURES) / "good" / "scriptspak" / "android";
  fs::create_directories(dir.path() / "streaming" / "scriptspak");
  // Without options, fs::copy creates the missing "android" directory and copies the files
  // directly in it, but it needs the parent made above.
  fs::copy(good, dir.path() / "streaming" / "scriptspak" / "android");
  KeySettings::SetScriptPakKey(ORV_PAK_KEY);
  // No SetPakReader call follows, so the loader uses its own way of reading, for which this static
  // slot is filled.
  CommonProxy::readBytesFromAssetsFun = &Plinth3DHelper::readBytesFromAssets;

  LuaLoader loader;
  EXPECT_TRUE(loader.ReloadPak());
  EXPECT_TRUE(loader.IsFileExist("lua_source/main.lua"));

  // A downloaded copy in the writable root wins over the packaged one.
  fs::create_directories(dir.path() / "persistent" / "scriptspak" / "android");
  fs::copy_file(fs::path(ORV_PAK_FIXTURES) / "broken" / "magic.pak",
                dir.path() / "persistent" / "scriptspak" / "android" / "game.pak");
  // Failing at game.pak proves the persistent copy was read, as the streaming one had just loaded.
  // The count falls from 5 to 2, so a failed reload does not keep the earlier set.
  EXPECT_FALSE(loader.ReloadPak());
  EXPECT_EQ(loader.GetLuaPakCount(), 2);
  // There is no fixture to clean up here. The checks above are EXPECTs, so a failed one still
  // reaches these resets.
  CommonProxy::ClearSlots();
  KeySettings::Reset();
}

// main.lua in "game.pak" requires core.util from "core.pak" and config.settings from
// "config.pak", all served through the Lua state manager's providers.
TEST_F(LuaLoaderTest, RequireIsServedAcrossPackages) {
  // Starts from fresh singletons, so no state or provider from an earlier test can answer the
  // requires.
  LuaScriptMgr::ResetProviders();
  LuaScriptMgr::DestroyInstance();
  LuaLoader::DestroyInstance();
  Attach(LuaLoader::Instance());
  LuaLoader::Instance().Init();
  ASSERT_TRUE(LuaLoader::Instance().ReloadPak());
  EXPECT_EQ(LuaLoader::LuaPath("core/util.lua"), "lua_source/core/util.lua");
  // A script that is in no package gives an empty path, not a prefixed guess.
  EXPECT_EQ(LuaLoader::LuaPath("core/none"), "");

  LuaScriptMgr& mgr = LuaScriptMgr::Instance();
  mgr.DoFile("main");
  lua_State* L = mgr.L();
  lua_getglobal(L, "main_result");
  // lua_tonumber leaves the value on the stack, hence the pop; a depth of 0 afterwards shows that
  // DoFile left nothing behind.
  EXPECT_EQ(lua_tonumber(L, -1), 43);
  lua_pop(L, 1);
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_TRUE(Logged("LuaLoader Init Over"));
  LuaScriptMgr::ResetProviders();
  LuaScriptMgr::DestroyInstance();
  // The singleton's reader points into this fixture, so the instance must not outlive the test.
  LuaLoader::DestroyInstance();
}

TEST(LuaLoaderPak, ParseRefusesSizesBeyondTheBytes) {
  const uint32_t key = 99;
  std::vector<uint8_t> good = LuaLoader::BuildPak({{"a/b.lua", {'x', 'y'}}}, key);
  // The unpatched bytes must parse first, so that a refusal below comes from the change and not
  // from the key or the builder.
  ASSERT_TRUE(LuaLoader::ParsePak(good, key, nullptr));

  // Overwrites four bytes of a copy, lowest byte first: 0xFFFFFFF0 at 12 becomes F0 FF FF FF. The
  // offset plus 4 must stay within the package.
  auto patch = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> p = good;
    for (int i = 0; i < 4; ++i) p[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return p;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"table longer than the file", patch(12, 0xFFFFFFF0u)},
      {"inflated table of 4 GB", patch(16, 0xFFFFFFFFu)},
      {"a billion entries", patch(8, 1000000000u)},
      {"table cut short", std::vector<uint8_t>(good.begin(), good.begin() + 24)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(LuaLoader::ParsePak(c.bytes, key, nullptr));
  }
}

}  // namespace
}  // namespace orv
