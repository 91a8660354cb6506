// A configuration reply as the configuration server sends it, typed in from the reply's
// description (not made by our loopback server's writer): text around the two marked parts, the
// JSON part with integers as numbers and as strings, and the Lua part that fills MobileTable.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/net/http_parser.h"
#include "engine/updater/mobile_json_table.h"

namespace orv {
namespace {

const std::string kReply =
    "<html><body>\n"                                    // whatever the server wraps it in
    "velmoro_json_start:{\n"
    "  \"status\": \"0\",\n"                            // go on; an integer sent as a string
    "  \"zip_mode\": 1,\n"                              // the listed files are zip packages
    "  \"remote_file_md5\": \"0123456789abcdef0123456789abcdef\",\n"
    "  \"remote_file_size\": \"2048\",\n"
    "  \"remain_file_md5\": \"fedcba9876543210fedcba9876543210\",\n"
    "  \"remain_file_size\": 512,\n"
    "  \"diff_file_list\": {\n"
    "    \"list\": {\n"
    "      \"/res/ui/a.zip\": {\"priority\": 2, \"md5\": \"aaaa\", \"version\": 101, \"size\": 300},\n"
    "      \"res/scene/b.zip\": {\"priority\": 0, \"md5\": \"bbbb\", \"version\": 99, \"size\": 40}\n"
    "    },\n"
    "    \"size\": 340,\n"
    "    \"file_type\": 1\n"
    "  }\n"
    "}velmoro_json_end\n"
    "velmoro_lua_start:MobileTable.remote_version = 101\n"
    "MobileTable.res_root = \"http://127.0.0.1:8080/res\"\n"
    "velmoro_lua_end\n"
    "</body></html>\n";

TEST(ConfigReplyFormat, ReadsAReplyWrittenFromTheDescription) {
  const std::string json = HTTPParser::ParseVelmoroJson(kReply);
  EXPECT_EQ(json.front(), '{');
  EXPECT_EQ(json.back(), '}');
  EXPECT_EQ(HTTPParser::ParseVelmoroLua(kReply),
            "MobileTable.remote_version = 101\nMobileTable.res_root = "
            "\"http://127.0.0.1:8080/res\"\n");

  const MobileJsonTable t = MobileJsonTable::Parse(json);
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(t.zip_mode, 1);
  EXPECT_EQ(t.remote_file_md5, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(t.remote_file_size, 2048);
  EXPECT_EQ(t.remain_file_md5, "fedcba9876543210fedcba9876543210");
  EXPECT_EQ(t.remain_file_size, 512);
  ASSERT_TRUE(t.diff_file_list);
  ASSERT_EQ(t.diff_file_list->Count(), 2u);
  const auto a = t.diff_file_list->Find("/res/ui/a.zip");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->priority, 2);
  EXPECT_EQ(a->md5, "aaaa");
  EXPECT_EQ(a->version, 101);
  EXPECT_EQ(a->size, 300);
  // Keys are normalised paths: the one without its leading "/" is found with it.
  const auto b = t.diff_file_list->Find("/res/scene/b.zip");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->version, 99);
  EXPECT_EQ(b->size, 40);
}

TEST(ConfigReplyFormat, TheRequiredMembersAndTheOptionalOnes) {
  // The optional sizes and digests may be left out; a list object without "list" holds no list.
  const MobileJsonTable t =
      MobileJsonTable::Parse(R"({"status": 2, "zip_mode": "0", "diff_file_list": {}})");
  EXPECT_EQ(t.status, 2);
  EXPECT_EQ(t.zip_mode, 0);
  EXPECT_FALSE(t.diff_file_list);
  EXPECT_EQ(t.remote_file_size, 0);
  EXPECT_EQ(t.remote_file_md5, "");
  // "status", "zip_mode" and "diff_file_list" must be there, and integers must read as integers
  // (the request state catches any exception as an unparsable reply).
  for (const char* bad : {R"({"zip_mode": 0, "diff_file_list": {}})",
                          R"({"status": 0, "diff_file_list": {}})", R"({"status": 0, "zip_mode": 0})",
                          R"({"status": "zero", "zip_mode": 0, "diff_file_list": {}})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(MobileJsonTable::Parse(bad), std::exception);
  }
}

}  // namespace
}  // namespace orv
