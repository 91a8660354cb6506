#include "engine/updater/loading_error.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/client_info.h"
#include "host/lua/state.h"

namespace orv {
namespace {

TEST(LoadingError, TableHoldsEveryCodeOnceInScreenOrder) {
  auto table = LoadingErrors::Table();
  ASSERT_EQ(table.size(), 15u);
  std::vector<int> codes;
  for (const auto& row : table) codes.push_back(static_cast<int>(row.code));
  EXPECT_EQ(codes, (std::vector<int>{10, 20, 21, 22, 30, 31, 40, 50, 60, 61, 62, 70, 71, 23, 24}));
  EXPECT_EQ(LoadingErrors::Find(LoadingError::LS_SERVER_IS_UPDATING)->key, "server_updating");
  EXPECT_EQ(LoadingErrors::Find(static_cast<LoadingError>(99)), nullptr);
}

TEST(LoadingError, TextsComeFromLoadingModuleWithDefaults) {
  host::lua::State lua;
  ClientInfo::LuaStateProvider = [&] { return lua.L(); };
  // No LoadingModule at all: every default stays.
  EXPECT_EQ(LoadingErrors::Text(LoadingError::LS_FILE_DOWNLOAD_ERROR), "文件下载失败");
  std::string err;
  ASSERT_TRUE(
      lua.DoBuffer("LoadingModule = { file_download_error = 'download failed', "
                   "wifi_error = 7 }",
                   "texts", &err))
      << err;
  EXPECT_EQ(LoadingErrors::Text(LoadingError::LS_FILE_DOWNLOAD_ERROR), "download failed");
  // A key of the wrong type or a missing key keeps the default.
  EXPECT_EQ(LoadingErrors::Text(LoadingError::LS_NO_INTERNET_ERROR), "没有网络，请检查网络连接");
  EXPECT_EQ(LoadingErrors::Text(LoadingError::LS_TIMEOUT), "文件下载超时");
  EXPECT_EQ(LoadingErrors::Text(static_cast<LoadingError>(99)), "");
  ClientInfo::LuaStateProvider = nullptr;
}

// Every row reads its own key: a LoadingModule holding a distinct text under each key gives each
// code the text of its key, and without it the row's default; Find gives each code its row.
TEST(LoadingError, EveryCodeReadsItsOwnKey) {
  host::lua::State lua;
  ClientInfo::LuaStateProvider = [&] { return lua.L(); };
  std::set<std::string> keys;
  std::string module = "LoadingModule = {";
  for (const auto& row : LoadingErrors::Table()) {
    SCOPED_TRACE(row.key);
    EXPECT_TRUE(keys.insert(row.key).second);  // no key serves two codes
    EXPECT_FALSE(row.default_text.empty());
    ASSERT_NE(LoadingErrors::Find(row.code), nullptr);
    EXPECT_EQ(LoadingErrors::Find(row.code)->key, row.key);
    EXPECT_EQ(LoadingErrors::Text(row.code), row.default_text);
    module += " " + row.key + " = 'text of " + row.key + "',";
  }
  module += " }";
  std::string err;
  ASSERT_TRUE(lua.DoBuffer(module, "texts", &err)) << err;
  for (const auto& row : LoadingErrors::Table()) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(LoadingErrors::Text(row.code), "text of " + row.key);
  }
  ClientInfo::LuaStateProvider = nullptr;
}

}  // namespace
}  // namespace orv
