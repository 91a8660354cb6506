/*
 * Checks that several log agents can write to one file and that old content is either dropped or
 * kept, as the category asks. Agents belong to shared state, so each test destroys the manager
 * first to start clean, and destroys it again before reading the file back.
 */
#include "host/native/log_manager.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace orv::host::native {
namespace {

TEST(LogManager, AgentsShareAFileAndTruncateOncePerManager) {
  test::TempDir dir;
  std::string path = (dir.path() / "main.log").string();
  dir.Write("main.log", "old run\n");
  LogManager_Destroy();
  auto a = LogManager_NewLogAgent();
  auto b = LogManager_NewLogAgent();
  LogManager_Init(a);
  LogManager_Init(b);
  LogManager_SetCatagory(a, "Engine", path.c_str(), 1, 0);
  // The second agent opens the same path, yet must not wipe what the first one logs.
  LogManager_SetCatagory(b, "Lua", path.c_str(), 1, 0);
  LogManager_print2(a, LL_INFO, "one", 0);
  LogManager_print2(b, LL_ERROR, "two", 0);
  const unsigned char bytes[] = {'t', 'h', 'r', 'e', 'e'};
  // This form takes a byte count, since the array has no terminating NUL.
  LogManager_print3(a, LL_WARNING, 7, bytes, 5);
  EXPECT_EQ(LogManager_AgentCount(), 2);
  LogManager_Stop(a);
  EXPECT_EQ(LogManager_print2(a, LL_INFO, "stopped", 0), -1);
  LogManager_Destroy();
  std::string text = dir.Read("main.log");
  EXPECT_EQ(text.find("old run"), std::string::npos);
  EXPECT_NE(text.find("Engine (Info): one"), std::string::npos);
  EXPECT_NE(text.find("Lua (Error): two"), std::string::npos);
  EXPECT_NE(text.find("Engine#7 (Warn): three"), std::string::npos);
  EXPECT_EQ(text.find("stopped"), std::string::npos);
  EXPECT_EQ(LogManager_AgentCount(), 0);
}

TEST(LogManager, OldFileSaveAppends) {
  test::TempDir dir;
  dir.Write("keep.log", "old\n");
  LogManager_Destroy();
  auto a = LogManager_NewLogAgent();
  // The last argument, 1 here and 0 above, keeps the existing content.
  LogManager_SetCatagory(a, "X", (dir.path() / "keep.log").string().c_str(), 1, 1);
  LogManager_print2(a, LL_INFO, "new", 0);
  LogManager_Destroy();
  std::string text = dir.Read("keep.log");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("old\n", 0), 0u);
  EXPECT_NE(text.find("new"), std::string::npos);
}

}  // namespace
}  // namespace orv::host::native
