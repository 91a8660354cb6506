/*
 * Runs picture downloads and uploads from Lua against a local HTTP server and checks both what the
 * script is told and what went over the wire. Scripts start a transfer and pass a callback; the
 * tests then step frames until the callback has recorded its outcome in a global table. Files live
 * in a temporary directory, and the server's request list shows the query and the multipart body.
 */
#include "engine/net/upload_file.h"

#include <gtest/gtest.h>

#include <string>

#include "host/image/image_codec.h"
#include "host/lua/binder.h"
#include "tests/engine/net/http_test_util.h"
#include "tests/support/http_server.h"
#include "tests/support/lua_test_state.h"
#include "tests/support/temp_dir.h"

namespace orv {
void BindUploadFile(host::lua::Binder& b);

namespace {

using test::HttpServer;
using test::Scenario;

// Four pixels of four bytes each make the 16 bytes of the image.
std::string TinyPng() {
  host::image::Image image{2, 2, std::vector<uint8_t>(16, 200)};
  return host::image::EncodePng(image);
}

class UploadFileLua : public ::testing::Test {
 protected:
  void SetUp() override {
    host::lua::Binder b(state_.L());
    BindUploadFile(b);
    // Keeps every outcome in order, so a test can check how often the callback ran as well as what
    // it got.
    state_.Run("calls = {} function record(ok, err) calls[#calls + 1] = {ok = ok, err = err} end");
  }
  // Idle connections are dropped here, while the server member still exists.
  void TearDown() override { host::http::PolledRequest::CloseIdleConnections(); }
  // Waits for the exact count, so a test that reuses the table must empty it before the next
  // transfer.
  void FramesUntilCalls(int n) {
    driver_.FramesUntil([&] { return state_.Eval("#calls") == std::to_string(n); });
  }
  test::RoutineDriver driver_;
  HttpServer server_;
  test::TempDir dir_;
  test::LuaTestState state_;
};

TEST_F(UploadFileLua, DownloadIsReencodedByThePathsName) {
  server_.Route("/pic", Scenario{.body = TinyPng(), .content_type = "image/png"});
  struct Case {
    const char* name;
    std::string magic;
  } cases[] = {{"a.png", "\x89PNG"}, {"b.png.tmp", "\x89PNG"}, {"c.jpg", "\xFF\xD8"}};
  // The target name picks the format, not the data served: the same PNG is stored as JPEG under
  // c.jpg, and '.png' still counts when '.tmp' follows it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state_.Run(
        "calls = {} local u = UploadFile.New() u:SetParams('id', '7') "
        "u:StartDownLoadFile('" +
        server_.Url("/pic") + "', record, '" + dir_.str() + "/" + c.name + "')");
    FramesUntilCalls(1);
    EXPECT_EQ(state_.Eval("calls[1].ok"), "true");
    EXPECT_EQ(dir_.Read(c.name).substr(0, c.magic.size()), c.magic);
    EXPECT_TRUE(host::image::Decode(dir_.Read(c.name)).has_value());
  }
  // On a download the parameters travel in the query string.
  EXPECT_EQ(server_.Requests("/pic").at(0).target, "/pic?id=7");
}

TEST_F(UploadFileLua, DownloadFailuresReachLua) {
  server_.Route("/text", Scenario{.body = "not a picture"});
  server_.Route("/gone", Scenario{.status = 404});
  struct Case {
    std::string path, file;
  } cases[] = {{"/text", dir_.str() + "/x.png"},
               {"/gone", dir_.str() + "/y.png"},
               {"/text", dir_.str() + "/no/such/dir/z.png"}};
  server_.Route("/ok", Scenario{.body = TinyPng()});
  // The third case needs a real picture, so that the missing directory is what fails and not the
  // decoding.
  cases[2].path = "/ok";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    state_.Run("calls = {} UploadFile.New():StartDownLoadFile('" + server_.Url(c.path) +
               "', record, '" + c.file + "')");
    FramesUntilCalls(1);
    EXPECT_EQ(state_.Eval("calls[1].ok"), "false");
    EXPECT_NE(state_.Eval("calls[1].err"), "nil");
  }
}

TEST_F(UploadFileLua, UploadSendsFieldsAndTheFixedFilePart) {
  server_.Route("/up", Scenario{.body = "saved"});
  dir_.Write("me.png", TinyPng());
  state_.Run(
      "local u = UploadFile.New() u:SetParams('uid', '9') "
      "u:StartUploadFile('" +
      server_.Url("/up") + "', '" + dir_.str() +
      "/me.png', record) "
      "UploadFile.New():StartUploadFile('" +
      server_.Url("/up") + "', '" + dir_.str() + "/missing.png', record)");
  FramesUntilCalls(1);
  // The condition never holds, so these extra frames give the upload of the missing file time to
  // report. It makes no callback and, as the request list shows, sends nothing.
  driver_.FramesUntil([] { return false; }, 3);
  EXPECT_EQ(state_.Eval("#calls"), "1");
  EXPECT_EQ(state_.Eval("calls[1].ok"), "true");
  const auto seen = server_.Requests("/up");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].body.find("name=\"uid\"\r\n\r\n9\r\n"), std::string::npos);
  // Field name, file name and content type are the same whatever the local file is called; here a
  // PNG named me.png goes out as head.jpg.
  EXPECT_NE(seen[0].body.find("name=\"myFile\"; filename=\"head.jpg\"\r\nContent-Type: image/jpg"),
            std::string::npos);
  // The file's bytes are sent as they are, without being encoded again.
  EXPECT_NE(seen[0].body.find(TinyPng()), std::string::npos);
}

}  // namespace
}  // namespace orv
