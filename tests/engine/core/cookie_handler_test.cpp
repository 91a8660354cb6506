/*
 * Checks that cookie tables held in Lua survive being written to disk and read back, and that
 * damaged files, hostile text and interrupted saves cost as little data as possible. Most tests
 * build a table under the Lua global Cookies, save it, call Reopen to drop the Lua state, then
 * load it and compare inside Lua. The temporary folder outlives Reopen, so the file is the only
 * link between the two states. Log lines are collected as well, because many failures show up
 * there and not in a return value.
 */
#include "engine/core/cookie_handler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <lua.hpp>

#include "engine/core/key_settings.h"
#include "engine/foundation/data_deflate.h"
#include "engine/foundation/data_encrypt.h"
#include "engine/log/q_log.h"
#include "host/files/failing_files.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
// The golden fixture was made under this key, so changing it here alone breaks the byte
// comparison.
constexpr uint32_t kTestKey = 0x0BADC0DE;

// A read that fails for a while (permissions, a folder being moved).
class UnreadableFiles : public host::Files {
 public:
  // Leaves the contents string untouched and reports kFailed. The cookie file must survive this
  // result, unlike a file whose bytes were read and then rejected.
  ReadStatus ReadWhole(const std::string&, std::string*, std::string* e) override {
    *e = "Permission denied";
    return ReadStatus::kFailed;
  }
};

// Reopen replaces L_ and handler_, while dir_ and logs_ last for the whole test. A test that
// checks for the presence or absence of a message after earlier loads therefore clears logs_
// first.
class CookieHandlerTest : public ::testing::Test {
 protected:
  // The key and the log observer are in place before the first handler is made, so whatever Init
  // logs is caught too.
  void SetUp() override {
    KeySettings::SetCookieKey(kTestKey);
    log_id_ = QLog::AddObserver([this](int, std::string_view t) { logs_.emplace_back(t); });
    Reopen();
  }
  // The observer's lambda captures this, so it has to be removed before the fixture is destroyed.
  void TearDown() override {
    QLog::RemoveObserver(log_id_);
    if (L_) lua_close(L_);
    KeySettings::Reset();
  }

  // A fresh Lua state and handler, as at the next start of the game.
  void Reopen() {
    // The old handler is still alive here and is destroyed only when handler_ is reassigned below,
    // so its destructor must not use the Lua state.
    if (L_) lua_close(L_);
    L_ = luaL_newstate();
    luaL_openlibs(L_);
    handler_ = std::make_unique<CookieHandler>();
    handler_->Init(L_);
  }
  // The trailing slash matters: File joins the name by plain concatenation.
  std::string Dir() const { return dir_.str() + "/cookies/"; }
  std::string File(const std::string& name) const { return Dir() + name; }
  bool Exists(const std::string& name) const { return fs::exists(File(name)); }
  // The ASSERT in this helper returns from the helper only. A script error marks the test as
  // failed, but the calling test keeps running.
  void Run(const std::string& code) {
    ASSERT_EQ(luaL_dostring(L_, code.c_str()), 0) << lua_tostring(L_, -1);
  }
  // The value of a Lua expression as text (tostring), for comparisons.
  std::string Eval(const std::string& expr) {
    // The stack is put back to this height on both paths, because several tests check that the
    // handler leaves the stack empty.
    const int top = lua_gettop(L_);
    std::string code = "return tostring(" + expr + ")";
    if (luaL_dostring(L_, code.c_str()) != 0) {
      // The message is copied before lua_settop pops it, since the pointer from lua_tostring is
      // only good while the value is on the stack.
      std::string err = lua_tostring(L_, -1);
      lua_settop(L_, top);
      return "error: " + err;
    }
    // This copy stops at the first zero byte, and tostring shortens numbers. Exact strings and
    // doubles are therefore compared inside Lua, with "true" as the expected text.
    std::string out = lua_tostring(L_, -1);
    lua_settop(L_, top);
    return out;
  }
  // The first argument names the file and the second the table under Cookies. The file name is
  // lower-cased and gets .cfg, so Save("T", "t") writes t.cfg.
  bool Save(const std::string& file, const std::string& table) {
    return handler_->WriteCookie(file, table, Dir());
  }
  // The name is lower-cased for both the file and the table: Load("Player") reads player.cfg into
  // Cookies.player.
  bool Load(const std::string& name) { return handler_->CreateCookie(name, Dir()); }
  // On failure the error comes back in angle brackets, so a comparison with expected text fails
  // and shows the reason.
  std::string DecodedText(const std::string& name) {
    std::ifstream in(File(name), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    std::string error;
    auto text = CookieHandler::DecodeCookieFile(bytes, kTestKey, &error);
    return text ? *text : "<" + error + ">";
  }
  // Searches for a substring in every line logged since logs_ was last cleared.
  bool Logged(const std::string& needle) const {
    for (auto& l : logs_) {
      if (l.find(needle) != std::string::npos) return true;
    }
    return false;
  }

  test::TempDir dir_;
  lua_State* L_ = nullptr;
  std::unique_ptr<CookieHandler> handler_;
  std::vector<std::string> logs_;
  int log_id_ = 0;
};

// The golden file is fixed data written from the file format's description alone, not by our
// writer (tests/fixtures/formats/make_format_fixtures.py, under key 0x0BADC0DE): the reader reads
// it and the writer still makes these exact bytes.
TEST_F(CookieHandlerTest, GoldenFileHasTheExactHeaderAndABodyThatInflatesToTheText) {
  const std::string golden_path =
      std::string(ORV_SOURCE_DIR) + "/tests/fixtures/formats/cookie_golden.cfg";
  const std::string text =
      "Cookies = Cookies or {}\n"
      "Cookies[\"golden\"] = Cookies[\"golden\"] or {}\n"
      "Cookies[\"golden\"][\"name\"] = \"Ada \\\"the\\\" Countess\\nof Lovelace\"\n"
      "Cookies[\"golden\"][\"level\"] = 42\n"
      "Cookies[\"golden\"][\"ratio\"] = 0.30000000000000004\n"
      "Cookies[\"golden\"][\"sound\"] = false\n"
      "Cookies[\"golden\"][\"bag\"] = Cookies[\"golden\"][\"bag\"] or {}\n"
      "Cookies[\"golden\"][\"bag\"][1] = \"sword\"\n"
      "Cookies[\"golden\"][\"bag\"][2] = \"shield\"\n";
  // Encoding may lengthen the string it is given, so it works on a copy that can be compared with
  // the original afterwards.
  std::string padded = text;
  auto encoded = CookieHandler::EncodeCookieFile(padded, kTestKey);
  ASSERT_TRUE(encoded);
  ASSERT_EQ(padded, text);  // this text deflates into its own length: no padding
  std::ifstream in(golden_path, std::ios::binary);
  std::vector<uint8_t> golden((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
  // The header takes 12 bytes: four of magic, four of version and four of text size. The
  // enciphered body has the same length as the text.
  ASSERT_EQ(golden.size(), 12 + text.size());
  const uint8_t header[8] = {'K', 'O', 'O', 'C', 1, 0, 0, 0};
  EXPECT_TRUE(std::equal(header, header + 8, golden.begin()));
  // The size is stored low byte first: bytes 2C 01 00 00 would mean 44 + 256 = 300. The top byte
  // is widened to unsigned first, because shifting it as an int could reach the sign bit.
  const uint32_t n = golden[8] | golden[9] << 8 | golden[10] << 16 | uint32_t(golden[11]) << 24;
  EXPECT_EQ(n, text.size());
  EXPECT_EQ(*encoded, golden);  // the writer still makes these exact bytes

  // Decipher and inflate by hand, not through the reader.
  std::vector<uint8_t> body(golden.begin() + 12, golden.end());
  // Only the body is enciphered, starting at offset 0 of the body itself; the header stays in
  // clear.
  DataEncrypt::DecryptDataAsTarn(body, 0, kTestKey);
  std::string inflated(text.size(), '\0');
  std::span<uint8_t> out(reinterpret_cast<uint8_t*>(inflated.data()), inflated.size());
  EXPECT_EQ(
      DataDeflate::Inflate(body, static_cast<int>(body.size()), out, static_cast<int>(out.size())),
      static_cast<int>(text.size()));
  EXPECT_EQ(inflated, text);

  fs::create_directories(Dir());
  fs::copy_file(golden_path, File("golden.cfg"));
  ASSERT_TRUE(Load("Golden"));
  EXPECT_EQ(Eval("Cookies.golden.name"), "Ada \"the\" Countess\nof Lovelace");
  // 0.1 + 0.2 is not the same double as 0.3, so this holds only if all 17 digits in the file were
  // read exactly.
  EXPECT_EQ(Eval("Cookies.golden.ratio == 0.1 + 0.2"), "true");
  EXPECT_EQ(Eval("Cookies.golden.bag[2]"), "shield");
}

TEST_F(CookieHandlerTest, WritesTheAssignmentTextLineByLine) {
  Run("Cookies.t = {} Cookies.t.a = true Cookies.t.b = 'two\\nlines' Cookies.t[3] = 0.1");
  ASSERT_TRUE(Save("T", "t"));
  const std::string text = DecodedText("t.cfg");
  // rfind with position 0 matches only at the start, so this is a prefix test. The remaining lines
  // are searched for one by one, because Lua does not define the order in which pairs visits keys.
  EXPECT_EQ(text.rfind("Cookies = Cookies or {}\nCookies[\"t\"] = Cookies[\"t\"] or {}\n", 0), 0u);
  EXPECT_NE(text.find("\nCookies[\"t\"][\"a\"] = true\n"), std::string::npos);
  EXPECT_NE(text.find("\nCookies[\"t\"][\"b\"] = \"two\\nlines\"\n"), std::string::npos);
  EXPECT_NE(text.find("\nCookies[\"t\"][3] = 0.1\n"), std::string::npos);

  Run("Cookies.a = { b = { x = 1 } }");
  // A dotted path saves only the inner table. Each level above it is written as "or {}", so
  // loading the file does not replace an outer table that already exists.
  ASSERT_TRUE(handler_->WriteCookie("x", "a.b", Dir()));
  EXPECT_EQ(DecodedText("x.cfg"),
            "Cookies = Cookies or {}\n"
            "Cookies[\"a\"] = Cookies[\"a\"] or {}\n"
            "Cookies[\"a\"][\"b\"] = Cookies[\"a\"][\"b\"] or {}\n"
            "Cookies[\"a\"][\"b\"][\"x\"] = 1\n");

  Run("Cookies.s = 5");
  EXPECT_FALSE(handler_->WriteCookie("y", "s.b", Dir()));  // Cookies.s is not a table
  EXPECT_FALSE(Exists("y.cfg"));
}

TEST_F(CookieHandlerTest, RoundTripsValuesExactly) {
  // The values sit at the edges of what text can carry: 5e-324 is the smallest positive double,
  // 2^53 ends the range where every integer is exact, and infinity and NaN have no Lua literal.
  // The string mixes quotes, line ends and a zero byte.
  Run(R"(Cookies.player = {}
    local p = Cookies.player
    p.yes = true  p.no = false
    p.text = 'quote " back \\ cr \r lf \n nul \0 bell \7 utf8 ✓ [[x]]'
    p.sum = 0.1 + 0.2  p.big = 1e20  p.tiny = 5e-324  p.neg = -0.5  p.int = 2^53
    p.inf = 1/0  p.ninf = -1/0  p.nan = 0/0
    p[3] = 'three'  p[-1.5] = 'neg'  p[1/0] = 'inf key'
    p.nested = { deeper = { deepest = { 'a', 'b' } } }
  )");
  ASSERT_TRUE(Save("player", "player"));
  // From here on the values can only come from the file, since the state that held them is gone.
  Reopen();
  ASSERT_TRUE(Load("Player"));
  struct Case {
    const char* expr;
    const char* want;
  } cases[] = {
      {"Cookies.player.yes == true", "true"},
      {"Cookies.player.no == false", "true"},
      {"Cookies.player.text == 'quote \" back \\\\ cr \\r lf \\n nul \\0 bell \\7 utf8 ✓ [[x]]'",
       "true"},
      {"Cookies.player.sum == 0.1 + 0.2", "true"},
      {"Cookies.player.big == 1e20", "true"},
      {"Cookies.player.tiny == 5e-324", "true"},
      {"Cookies.player.int == 2^53", "true"},
      {"Cookies.player.neg", "-0.5"},
      {"Cookies.player.inf == 1/0", "true"},
      {"Cookies.player.ninf == -1/0", "true"},
      {"Cookies.player.nan ~= Cookies.player.nan", "true"},
      {"Cookies.player[3]", "three"},
      {"Cookies.player[-1.5]", "neg"},
      {"Cookies.player[1/0]", "inf key"},
      {"Cookies.player.nested.deeper.deepest[2]", "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(Eval(c.expr), c.want);
  }
  // Large values use an exponent with a capital E and an explicit sign, while whole numbers such
  // as 3 carry no decimal point.
  EXPECT_EQ(CookieHandler::FormatNumber(1e20), "1E+20");
  EXPECT_EQ(CookieHandler::FormatNumber(3), "3");
}

TEST_F(CookieHandlerTest, ShortIncompressibleTextIsPaddedAndStillLoads) {
  // Deflating so little text can give more bytes than the text has, yet the body must fit the
  // text's length. The encoder lengthens the text to make room, and the padding must not change
  // what is loaded.
  Run("Cookies.k = {} Cookies.k.t = 'q8Zr'");
  ASSERT_TRUE(Save("k", "k"));
  Reopen();
  ASSERT_TRUE(Load("k"));
  EXPECT_EQ(Eval("Cookies.k.t"), "q8Zr");
}

// A table of 33,000 strings was saved but did not load back (a chunk holds at most 65536
// constants), and the reader then set the user's file aside.
TEST_F(CookieHandlerTest, BigAndDeepTablesReadBack) {
  // In the string case, 7919 is odd, so i * 7919 % 256 runs through all byte values, zero
  // included; byte 1000 is 152. The repeated piece reaches Lua as a quote and an escaped newline,
  // two characters, so that string is 140,000 bytes long. The entry case counts 100,001 because of
  // the extra name key.
  struct Case {
    const char* what;
    const char* build;  // fills Cookies.big
    const char* check;  // true after the round trip
  } cases[] = {
      {"33,000 strings", "for i = 1, 33000 do Cookies.big['key' .. i] = 'value number ' .. i end",
       "Count(Cookies.big) == 33000 and Cookies.big.key32999 == 'value number 32999'"},
      {"100,000 entries",
       "for i = 1, 100000 do Cookies.big[i] = i * 0.5 end Cookies.big.name = 'x'",
       "Count(Cookies.big) == 100001 and Cookies.big[99999] == 49999.5"},
      {"200 KB strings",
       "local p = {} for i = 1, 200 * 1024 do p[i] = string.char((i * 7919) % 256) end "
       "Cookies.big.a = table.concat(p) Cookies.big.b = string.rep('\"\\\n', 70000)",
       "#Cookies.big.a == 204800 and Cookies.big.a:byte(1000) == (1000 * 7919) % 256 "
       "and Cookies.big.b == string.rep('\"\\\n', 70000)"},
      {"40 levels deep",
       "local t = Cookies.big for i = 1, 40 do t.down = {} t = t.down t.level = i end",
       "Deep(Cookies.big, 40).level == 40 and Deep(Cookies.big, 40).down == nil"},
  };
  const char* helpers =
      "function Count(t) local n = 0 for _ in pairs(t) do n = n + 1 end return n end "
      "function Deep(t, n) for i = 1, n do t = t.down end return t end";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Run("Cookies.big = {} " + std::string(c.build));
    ASSERT_TRUE(Save("big", "big"));
    Reopen();
    logs_.clear();
    ASSERT_TRUE(Load("big"));
    // Reopen threw away all globals, so the helpers are defined again in each round, after the
    // load.
    Run(helpers);
    EXPECT_EQ(Eval(c.check), "true");
    EXPECT_FALSE(Logged("Read cookie failed"));
    EXPECT_FALSE(Exists("big.cfg.bad"));
    EXPECT_EQ(lua_gettop(L_), 0);
  }
}

// The writer's lines are read as data; other Lua texts still load through the sandbox.
TEST_F(CookieHandlerTest, ReadsTheAssignmentLinesAsDataAndOtherTextAsLua) {
  // The second text packs several escapes into one string: \65 is A, \x42 is B, \z skips the
  // following spaces, and the doubled backslash is one, which gives ABC\. The first uses CRLF line
  // ends and a trailing semicolon, and the third a hexadecimal key that must land at 16.
  struct Case {
    const char* text;
    const char* check;
  } cases[] = {
      {"Cookies = Cookies or {}\r\nCookies[\"c\"] = Cookies[\"c\"] or {}\r\n"
       "Cookies[\"c\"][\"v\"] = -1E+20 ;\r\n",
       "Cookies.c.v == -1e20"},
      {"Cookies.c = Cookies.c or {}\n\n  Cookies.c[ 'q' ]\t=\t'\\65\\x42\\z  C\\\\'\n",
       "Cookies.c.q == 'AB' .. 'C\\\\'"},
      {"Cookies.c = Cookies.c or {}\nCookies.c[1] = 0/0\nCookies.c[2] = -1/0\n"
       "Cookies.c[0x10] = true\n",
       "Cookies.c[1] ~= Cookies.c[1] and Cookies.c[2] == -1/0 and Cookies.c[16] == true"},
      // Not the writer's format: run as Lua.
      {"Cookies.c = { v = 1 + 2 }\n", "Cookies.c.v == 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Without this, values left by the previous case could satisfy the check.
    Run("Cookies.c = nil");
    std::string error;
    EXPECT_TRUE(handler_->RunCookieText(c.text, "c", &error)) << error;
    EXPECT_EQ(Eval(c.check), "true");
    // The shared metatable is what checks new keys, so tables made by either reading path must
    // carry it.
    EXPECT_EQ(Eval("getmetatable(Cookies.c) == getmetatable(Cookies)"), "true");
  }
  // A line that cannot be applied fails the read, with its line number.
  std::string error;
  EXPECT_FALSE(handler_->RunCookieText(
      "Cookies = Cookies or {}\nCookies[\"n\"] = 1\nCookies[\"n\"][\"x\"] = 2\n", "n", &error));
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
}

TEST_F(CookieHandlerTest, MissingFileGivesAnEmptyTable) {
  // A missing file is the normal first start: the load succeeds and nothing is logged.
  EXPECT_TRUE(Load("Player"));
  EXPECT_EQ(Eval("type(Cookies.player)"), "table");
  EXPECT_EQ(Eval("next(Cookies.player)"), "nil");
  EXPECT_TRUE(logs_.empty());
}

// Damaged files used to be deleted, and a file that could not be read for a moment was deleted too.
TEST_F(CookieHandlerTest, ReadFailuresKeepOrSetAsideTheFile) {
  // Takes the text by value because encoding may lengthen it.
  auto valid = [](std::string text) { return *CookieHandler::EncodeCookieFile(text, kTestKey); };
  std::vector<uint8_t> good = valid("Cookies = Cookies or {}\nCookies[\"c\"] = {}\n");
  auto patched = [&](size_t at, uint8_t v) {
    std::vector<uint8_t> b = good;
    b[at] = v;
    return b;
  };
  // The size field still names the old length, so the body is one byte longer than the header
  // says.
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  // Offsets follow the header: 0 is the magic, 4 the version, 11 the top byte of the size, where
  // 0x80 turns it negative, and 14 lies in the body. The bytecode case begins with LuaJIT's dump
  // signature. The memory case doubles a string 40 times, a growth of about a million million, so
  // a limit has to stop it.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
    bool set_aside;
  } cases[] = {
      {"short",
       {'K', 'O', 'O', 'C', 1},
       "cookie file size is less than CookieHeader's length  ",
       true},
      {"magic", patched(0, 'X'), "CookieFile Format Error!", true},
      {"version 2", patched(4, 2), "CookieFile Need Update!", true},
      {"negative size", patched(11, 0x80), "cookie DataDeflate.Inflate failed", true},
      {"size beyond the body", longer, "cookie DataDeflate.Inflate failed", true},
      {"scrambled body", patched(14, good[14] ^ 0xFF), "cookie DataDeflate.Inflate failed", true},
      {"wrong key",
       [&] {
         // The header is in clear and passes its checks, so a wrong key is noticed only when the
         // deciphered body does not inflate.
         std::string t = "Cookies = Cookies or {}\nCookies[\"c\"] = {}\n";
         return *CookieHandler::EncodeCookieFile(t, kTestKey + 1);
       }(),
       "cookie DataDeflate.Inflate failed", true},
      {"not Lua", valid("Cookies[\"c\"] = = 1 -- this line does not parse at all\n"),
       "push cookie table to lua failed", true},
      {"bytecode", valid(std::string("\x1bLJ\x02\x0a") + std::string(80, 'A')),
       "push cookie table to lua failed", true},
      {"reaches for os", valid("Cookies.c = { x = os.time() } -- nothing else is in reach\n"),
       "push cookie table to lua failed", true},
      {"runs forever", valid("while true do end -- a loop that would never end if allowed\n"),
       "cookie text runs too long", true},
      {"eats memory",
       valid("Cookies.c = {} Cookies.c.s = 'xxxxxxxxxxxxxxxx' for i = 1, 40 do "
             "Cookies.c.s = Cookies.c.s .. Cookies.c.s end\n"),
       "cookie text uses too much memory", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    logs_.clear();
    // Clears the .bad file of the previous case, which would otherwise satisfy the check below.
    fs::remove_all(Dir());
    fs::create_directories(Dir());
    std::ofstream(File("c.cfg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
    Run("Cookies.c = nil");
    // The load reports true even for a damaged file, because the caller gets a usable empty table;
    // the failure is visible in the log and in the renamed file.
    EXPECT_TRUE(Load("C"));
    EXPECT_TRUE(Logged("Read cookie failed , error : "));
    EXPECT_TRUE(Logged(c.message));
    EXPECT_EQ(Eval("next(Cookies.c)"), "nil");  // starts empty
    EXPECT_EQ(Exists("c.cfg"), !c.set_aside);
    EXPECT_EQ(Exists("c.cfg.bad"), c.set_aside);
    EXPECT_EQ(lua_gettop(L_), 0);
  }

  // A read that fails for now keeps the file.
  fs::remove_all(Dir());
  fs::create_directories(Dir());
  std::ofstream(File("c.cfg"), std::ios::binary)
      .write(reinterpret_cast<const char*>(good.data()), good.size());
  UnreadableFiles unreadable;
  // The replacement is global and points to a local object, so it is taken out again right after
  // the load.
  host::Files::Install(&unreadable);
  logs_.clear();
  EXPECT_TRUE(Load("c"));
  host::Files::Install(nullptr);
  EXPECT_TRUE(Logged("Read cookie failed , error : open cookie file failed"));
  EXPECT_TRUE(Exists("c.cfg"));
  EXPECT_FALSE(Exists("c.cfg.bad"));
}

// A kill at any step of a save leaves the old or the new table, never neither.
TEST_F(CookieHandlerTest, SaveKilledAtAnyStepLeavesOldOrNewTable) {
  Run("Cookies.t = { v = 'old' }");
  ASSERT_TRUE(Save("t", "t"));
  // Shows that at least one kill landed before the new table took effect; otherwise the loop could
  // pass without testing the old state.
  bool saw_old = false;
  // Every operation that changes the disk; a write is torn where the kill lands.
  constexpr host::FileOp kSteps = host::kDurableOps | host::FileOp::kOpen | host::FileOp::kRemove;
  // Each round lets one more disk operation through before the kill. If a save took 5 operations,
  // rounds 0 to 4 would die at operations 1 to 5, and round 5 would finish and end the loop.
  for (int crash_at = 0;; ++crash_at) {
    SCOPED_TRACE(crash_at);
    Run("Cookies.t.v = 'new'");
    host::FailingFiles files(kSteps, crash_at + 1, host::FailingFiles::Effect::kDie);
    host::Files::Install(&files);
    const bool saved = Save("t", "t");
    // The real file access is restored before Reopen, so the next start sees just what the killed
    // save left on disk.
    host::Files::Install(nullptr);

    Reopen();  // the next start
    ASSERT_TRUE(Load("t"));
    const std::string v = Eval("Cookies.t.v");
    EXPECT_TRUE(v == "old" || v == "new") << v;
    if (files.Count(kSteps) <= crash_at) {  // the save ran to its end before the kill
      EXPECT_TRUE(saved);
      EXPECT_EQ(v, "new");
      EXPECT_FALSE(Exists("t_bak.cfg"));
      EXPECT_GT(crash_at, 0);
      EXPECT_TRUE(saw_old);
      break;
    }
    saw_old = saw_old || v == "old";
    // Put the old table back for the next round.
    Run("Cookies.t.v = 'old'");
    ASSERT_TRUE(Save("t", "t"));
    Reopen();
    ASSERT_TRUE(Load("t"));
    // Bounds the loop: a save needing more than 20 operations stops the test here.
    ASSERT_LT(crash_at, 20);
  }
}

TEST_F(CookieHandlerTest, ReaderFindingOnlyTheBackupUsesIt) {
  Run("Cookies.t = { v = 'kept' }");
  ASSERT_TRUE(Save("t", "t"));
  // Recreates the state after a kill between moving the old file aside and putting the new one in
  // its place.
  fs::rename(File("t.cfg"), File("t_bak.cfg"));
  Reopen();
  ASSERT_TRUE(Load("t"));
  EXPECT_EQ(Eval("Cookies.t.v"), "kept");
}

// A refused assignment raises no Lua error, since Run would fail on one. The key simply stays nil
// and the reason is logged.
TEST_F(CookieHandlerTest, NewKeysAreTypeChecked) {
  struct Case {
    const char* code;
    const char* check;
    const char* message;
  } cases[] = {
      {"Cookies.f = function() end", "Cookies.f == nil", "This Type Cannot Add to Cookies!"},
      {"local t = {} t.self = t Cookies.c = t", "Cookies.c == nil", "Table Has Cycle!"},
      {"Cookies.u = { f = print }", "Cookies.u == nil", "Table Contains Unsupported Value!"},
      {"Cookies.k = { [{}] = 1 }", "Cookies.k == nil", "Need Number or String Here!"},
      {"Cookies[true] = 1", "Cookies[true] == nil", "Need Number or String Here!"},
      {"Cookies.ok = { a = { b = 1 } }", "getmetatable(Cookies.ok) == getmetatable(Cookies)",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    logs_.clear();
    Run(c.code);
    EXPECT_EQ(Eval(c.check), "true");
    if (c.message) {
      EXPECT_TRUE(Logged(c.message));
    }
  }
  // The nested check also guards the assigned table's own new keys.
  Run("Cookies.ok.g = coroutine.create(print)");
  EXPECT_EQ(Eval("Cookies.ok.g"), "nil");
}

// An existing key skips the new-key check, so a table can come to hold itself; saving it used to
// recurse without end.
TEST_F(CookieHandlerTest, SavingATableThatHoldsItselfFailsCleanly) {
  // The key me is created as 0 first, so the second assignment meets an existing key, and Lua
  // calls __newindex only for absent ones.
  Run("Cookies.c = { me = 0 } Cookies.c.me = Cookies.c");
  EXPECT_FALSE(Save("c", "c"));
  EXPECT_TRUE(Logged("Table Has Cycle!"));
  EXPECT_FALSE(Exists("c.cfg"));
  EXPECT_EQ(lua_gettop(L_), 0);
}

TEST_F(CookieHandlerTest, WriteAllSavesEveryNamedTable) {
  // rawset gets the numeric key in without the metatable's check. Alpha keeps its capital as a
  // table key, while its file name is lower-cased.
  Run("Cookies.Alpha = { a = 1 } Cookies.beta = { b = 2 } rawset(Cookies, 1, { n = 1 })");
  handler_->WriteCookieAll(Dir());
  EXPECT_TRUE(Exists("alpha.cfg"));
  EXPECT_TRUE(Exists("beta.cfg"));
  EXPECT_FALSE(Exists("1.cfg"));  // looked up under the text "1": not a table
  EXPECT_TRUE(Logged("Need Table Here!"));
}

TEST_F(CookieHandlerTest, RefusesNamesThatLeaveTheCookieFolder) {
  Run("Cookies.t = { a = 1 }");
  EXPECT_FALSE(handler_->WriteCookie("../evil", "t", Dir()));
  // This is where "../evil" would land if it were joined to the cookie folder.
  EXPECT_FALSE(fs::exists(dir_.path() / "evil.cfg"));
  // Runs of either kind of slash become a single forward slash, and the result ends in one.
  EXPECT_EQ(CookieHandler::NormalizePath("a\\\\b//c"), "a/b/c/");
}

}  // namespace
}  // namespace orv
