/*
 * Checks the packing and unpacking of message fields by format string, as scripts use it. Each
 * operation has a stack form (WriteFMT, ReadFMT) that takes or returns separate values and an
 * array form (WriteFmt, ReadFmt) that uses a table, and the tests pin where the two differ. Both
 * work on static buffers and positions in Protocal, so a write starts with WriteBegin, a read
 * starts with SetBody, and the fixture resets that state around each test. File fields go through
 * a temporary directory that stands in for the persistent data path.
 */
#include "engine/net/protocal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/util.h"
#include "host/lua/binder.h"
#include "tests/engine/foundation/log_capture.h"
#include "tests/support/lua_test_state.h"
#include "tests/support/temp_dir.h"

namespace orv {
// Declared outside the unnamed namespace on purpose: inside it, this would name a different
// function and the link would fail.
void BindProtocal(host::lua::Binder& b);

namespace {

namespace fs = std::filesystem;

// Each byte becomes two lower-case digits; the third char of the buffer holds the terminator.
std::string Hex(const uint8_t* p, size_t n) {
  std::string out;
  char buf[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", p[i]);
    out += buf;
  }
  return out;
}

class ProtocalTest : public ::testing::Test {
 protected:
  // The roots are process-wide, so they are copied before the persistent path is pointed at the
  // temporary directory. The binding goes into this test's own Lua state.
  void SetUp() override {
    Protocal::Reset();
    saved_roots_ = *Util::Roots();
    UtilRoots roots = saved_roots_;
    roots.persistent_data_path = dir_.str();
    Util::ReplaceRoots(roots);
    host::lua::Binder b(state_.L());
    BindProtocal(b);
  }
  void TearDown() override {
    // Runs before the members are destroyed, so the roots no longer name the temporary directory
    // when it goes away.
    Util::ReplaceRoots(saved_roots_);
    Protocal::Reset();
  }
  // A chunk that must leave the stack as it found it.
  void Run(const std::string& code) {
    const int top = lua_gettop(state_.L());
    state_.Run(code);
    EXPECT_EQ(lua_gettop(state_.L()), top);
  }
  // The body written after the message type.
  static std::string Fields() {
    // The clamp matters because a length below 4 would turn into a huge size_t after the cast.
    return Hex(Protocal::g_write_msg.data() + 4,
               static_cast<size_t>(std::max(Protocal::g_cur_write_length - 4, 0)));
  }
  // Bytes must include the four-byte type; field reads then start at offset 4.
  static void SetBody(const std::string& bytes) {
    Protocal::PutReceivedBody(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }

  test::TempDir dir_;
  UtilRoots saved_roots_;
  test::LuaTestState state_;
};

TEST_F(ProtocalTest, BuildsTheDocumentedBodyInBothForms) {
  // Type 1001 is 0x3e9, stored low byte first. Then come 7 in four bytes, -2 in two, and 'ab'
  // padded with zeros to eight: 4 + 4 + 2 + 8 = 18 bytes.
  const std::string expected =
      "e9030000"
      "07000000"
      "feff"
      "6162"
      "000000000000";
  for (const char* call :
       {"Protocal.WriteFMT('ihs8', 7, -2, 'ab')", "Protocal.WriteFmt('ihs8', {7, -2, 'ab'})"}) {
    SCOPED_TRACE(call);
    Run(std::string("Protocal.WriteBegin(1001) n = ") + call);
    // The result follows the format characters consumed, not the values: 'ihs8' holds three fields
    // but four characters.
    EXPECT_EQ(state_.Eval("n"), "4");
    ASSERT_EQ(Protocal::g_cur_write_length, 18);
    EXPECT_EQ(Hex(Protocal::g_write_msg.data(), 18), expected);
    EXPECT_EQ(Protocal::g_read_msg_type, 1001);
  }
}

TEST_F(ProtocalTest, ConvertsValuesPerLetterInBothForms) {
  struct Case {
    const char* fmt;
    const char* values;  // Lua expressions
    const char* stack;   // fields written by WriteFMT
    const char* array;   // fields written by WriteFmt
    int result;          // both forms
    bool overflow;       // WriteFmt reports an overflow for index 0
  };
  // The stack form forces a value to fit: 300 as 'c' keeps its low byte, 300 - 256 = 44 = 0x2c, -5
  // as 'I' becomes 0, and 2^64 as 'L' becomes the largest value. The array form writes nothing for
  // these and logs an overflow. For halves the stack form truncates, so 3.5 gives 3, while the
  // array form gives 4 for 3.5 and 2 for 2.5, rounding to even. Text longer than its field writes
  // nothing, and a format with more letters than values stops at the last value.
  const Case cases[] = {
      {"c", "300", "2c", "", 1, true},
      {"I", "-5", "00000000", "", 1, true},
      {"i", "2.5", "02000000", "02000000", 1, false},
      {"i", "3.5", "03000000", "04000000", 1, false},
      {"i", "'12'", "0c000000", "0c000000", 1, false},
      {"h", "-1", "ffff", "ffff", 1, false},
      {"l", "-2", "feffffffffffffff", "feffffffffffffff", 1, false},
      {"L", "2^64", "ffffffffffffffff", "", 1, true},
      {"f", "1.5", "0000c03f", "0000c03f", 1, false},
      {"d", "1", "000000000000f03f", "000000000000f03f", 1, false},
      {"s4", "'abcde'", "", "", 2, false},
      {"iii", "1, 2", "0100000002000000", "0100000002000000", 2, false},
      {"isx", "1, 'a'", "01000000", "01000000", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fmt + std::string(" ") + c.values);
    for (bool stack : {true, false}) {
      // A fresh capture for each call keeps one form's log lines from satisfying the checks on the
      // other.
      test::LogCapture log;
      const std::string call =
          stack ? std::string("Protocal.WriteFMT('") + c.fmt + "', " + c.values + ")"
                : std::string("Protocal.WriteFmt('") + c.fmt + "', {" + c.values + "})";
      Run("Protocal.WriteBegin(1) n = " + call);
      EXPECT_EQ(state_.Eval("n"), std::to_string(c.result)) << (stack ? "stack" : "array");
      EXPECT_EQ(Fields(), stack ? c.stack : c.array) << (stack ? "stack" : "array");
      EXPECT_EQ(log.Contains("WriteFmt OverflowException, index 0, reason"), !stack && c.overflow);
      // Only the unknown letter logs this error; the 'i' before it stays written although the
      // result is 0.
      EXPECT_EQ(log.Contains("ERROR: pwrite_fmt param s has error format"),
                std::string(c.fmt) == "isx");
    }
  }
}

TEST_F(ProtocalTest, ReadsFieldsInBothForms) {
  // Every number letter, then a text field: signed letters see the top bit as a sign.
  SetBody(std::string("\x01\x00\x00\x00", 4) + "\xff\xff\xfe\xff\xfe\xff\xfb\xff\xff\xff" +
          std::string("\xfb\xff\xff\xff", 4) + std::string(8, '\xff') +
          std::string("\x02\x00\x00\x00\x00\x00\x00\x00", 8) + std::string("\x00\x00\xc0\x3f", 4) +
          std::string("\x00\x00\x00\x00\x00\x00\xf0\x3f", 8) + std::string("ab\0\0\0\0\0\0", 8));
  Run("s = table.concat({Protocal.ReadFMT('cChHiIlLfds8')}, ' ') pos = Protocal.g_read_msg_length");
  EXPECT_EQ(state_.Eval("s"), "-1 255 -2 65534 -5 4294967291 -1 2 1.5 1 ab");
  EXPECT_EQ(state_.Eval("pos"), std::to_string(4 + 1 + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 4 + 8 + 8));
  // Goes back to the text field, which starts after the 42 bytes of the numbers, to read it again
  // in the other form.
  Protocal::g_read_msg_length = 4 + 42;
  Run("t, n = Protocal.ReadFmt('s8') pos = Protocal.g_read_msg_length");
  EXPECT_EQ(state_.Eval("n"), "1");
  EXPECT_EQ(state_.Eval("#t[1]"), "8");
  // The array form keeps all eight bytes with the zero padding, where the stack form gave just
  // 'ab'.
  EXPECT_EQ(state_.Eval("t[1] == 'ab' .. string.rep('\\0', 6)"), "true");
  EXPECT_EQ(state_.Eval("pos"), std::to_string(4 + 42 + 8));

  // An unknown letter ends the format: the stack form returns what it read, the array form keeps
  // the empty slot.
  SetBody(std::string("\x07\x00\x00\x00\x05\x00\x00\x00", 8));
  Run("k = select('#', Protocal.ReadFMT('ix'))");
  EXPECT_EQ(state_.Eval("k"), "1");
  // The stack read moved the position, so it is set back to the first field before the array form
  // reads the same body.
  Protocal::g_read_msg_length = 4;
  Run("t, n = Protocal.ReadFmt('ix')");
  EXPECT_EQ(state_.Eval("n"), "2");
  EXPECT_EQ(state_.Eval("t[1]"), "5");
  EXPECT_EQ(state_.Eval("tostring(t[2])"), "nil");
}

TEST_F(ProtocalTest, FileBlobsAreSavedUnderEngineNamesInsideTheSaveDirectory) {
  ASSERT_TRUE(Protocal::SetFileSavePath("blobs"));
  EXPECT_TRUE(fs::is_directory(dir_.path() / "blobs"));
  // A blob field is a four-byte length followed by that many bytes. The 9 after it comes out right
  // only if the read position moved past exactly 4 + 3 bytes.
  const std::string body = std::string("\x01\x00\x00\x00", 4) + std::string("\x05\x00\x00\x00", 4) +
                           std::string("\x03\x00\x00\x00", 4) + "xyz" +
                           std::string("\x09\x00\x00\x00", 4);
  SetBody(body);
  Run("a, name, b = Protocal.ReadFMT('iFi')");
  EXPECT_EQ(state_.Eval("a .. ' ' .. b"), "5 9");
  SetBody(body);
  Run("t = Protocal.ReadFmt('iFi')");
  EXPECT_EQ(state_.Eval("t[3]"), "9");
  const std::string first = state_.Eval("name"), second = state_.Eval("t[2]");
  EXPECT_NE(first, second);  // two blobs within one frame keep distinct files
  for (const std::string& name : {first, second}) {
    EXPECT_TRUE(name.starts_with("file_") && name.ends_with(".tmp")) << name;
    EXPECT_EQ(dir_.Read("blobs/" + name), "xyz");
  }

  // Outside directories and names are refused; the setting stays.
  test::LogCapture log;
  EXPECT_FALSE(Protocal::SetFileSavePath("/tmp/elsewhere"));
  EXPECT_FALSE(Protocal::SetFileSavePath("../elsewhere"));
  EXPECT_FALSE(Protocal::SetFileSaveFormate("../../x"));
  Run("Protocal.g_cur_savefile_path = '/etc' Protocal.g_cur_savefile_format = 'a/b'");
  EXPECT_EQ(Protocal::g_cur_savefile_path, (dir_.path() / "blobs").string());
  EXPECT_EQ(Protocal::g_cur_savefile_format, "tmp");
  // Three refused calls and two refused assignments from Lua make five.
  EXPECT_EQ(log.Count("Protocal."), 5);
}

TEST_F(ProtocalTest, FileFieldsOnTheWriteSide) {
  dir_.Write("up.bin", "PQ");
  // The relative name is found under the persistent data path. A missing file is written as a blob
  // of length zero by the stack form, while the array form raises an error.
  Run("Protocal.WriteBegin(1) Protocal.WriteFMT('FF', 'up.bin', 'missing.bin')");
  EXPECT_EQ(Fields(),
            "020000005051"
            "00000000");
  Run("Protocal.WriteBegin(1) ok, err = pcall(Protocal.WriteFmt, 'F', {'missing.bin'})");
  EXPECT_EQ(state_.Eval("ok"), "false");
  EXPECT_NE(state_.Eval("err").find("not found"), std::string::npos);
}

TEST_F(ProtocalTest, FieldsPastTheBufferEndAreErrorsThatMoveNothing) {
  // Two bytes are left in the 131072-byte buffer, and a four-byte integer would end at 131074. The
  // position must stay put, so that no half-written field counts as part of the message.
  Run("Protocal.WriteBegin(1) Protocal.g_cur_write_length = 131070 "
      "ok, err = pcall(Protocal.WriteFMT, 'i', 1) pos = Protocal.g_cur_write_length");
  EXPECT_EQ(state_.Eval("ok"), "false");
  EXPECT_NE(state_.Eval("err").find("131072-byte buffer"), std::string::npos);
  EXPECT_EQ(state_.Eval("pos"), "131070");
  // A blob length from the peer that points past the buffer.
  SetBody(std::string("\x01\x00\x00\x00", 4) + std::string("\xff\xff\x01\x00", 4));
  // The length is 0x1ffff = 131071, so a blob starting at offset 8 would run past the buffer. The
  // position stays at 4, before the length itself, as if the field had never been touched.
  Run("ok = pcall(Protocal.ReadFMT, 'F') pos = Protocal.g_read_msg_length");
  EXPECT_EQ(state_.Eval("ok"), "false");
  EXPECT_EQ(state_.Eval("pos"), "4");
  Run("Protocal.g_read_msg_length = 131070 ok = pcall(Protocal.ReadFMT, 'i')");
  EXPECT_EQ(state_.Eval("ok"), "false");
}

TEST_F(ProtocalTest, SendZeroesTheWrittenBytesAndKeepsTheLength) {
  Run("Protocal.WriteBegin(77) Protocal.WriteFMT('is8', 7, 'x') Protocal.Send(1)");
  // Type, integer and text take 4 + 4 + 8 = 16 bytes, and all of them read as zero after the send.
  EXPECT_EQ(Hex(Protocal::g_write_msg.data(), 16), std::string(32, '0'));
  EXPECT_EQ(Protocal::g_cur_write_length, 16);
  // Since Send keeps the old length, it is WriteBegin that takes the position back to just after
  // the type.
  Protocal::WriteBegin(78);
  EXPECT_EQ(Protocal::g_cur_write_length, 4);
}

TEST_F(ProtocalTest, AlignmentPredicate) {
  // The accepted formats with fixed widths add up to a multiple of four: 'chc' is 1 + 2 + 1 = 4
  // and 's8i' is 12. The refused ones do not: 'ch' is 3, 'chh' 5 and 's6' 6. Only the total
  // counts, since the 'h' in 'chc' sits at an odd offset.
  for (const char* ok : {"chc", "hh", "s8i", "idF", "cccc"})
    EXPECT_TRUE(Protocal::checkFmt(ok)) << ok;
  for (const char* bad : {"ch", "chh", "s6", "c"}) EXPECT_FALSE(Protocal::checkFmt(bad)) << bad;
}

}  // namespace
}  // namespace orv
