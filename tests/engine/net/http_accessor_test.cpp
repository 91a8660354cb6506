/*
 * Drives the HTTP accessor against a local test server along its three roads. Requests passed as a
 * data object go to worker threads, and their results wait in a queue until OnUpdate hands them to
 * the callbacks on the calling thread. Uploads are sent within the call itself, but their results
 * use the same queue. The overloads that take a URL run as routines advanced by frames and call
 * back without OnUpdate. The worker count and the routine starter are static settings, so a test
 * that changes them affects more than its own accessor.
 */
#include "engine/net/http_accessor.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/client_info.h"
#include "engine/log/q_log.h"
#include "tests/engine/net/http_test_util.h"
#include "tests/support/gate.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zlib_compress.h"

namespace orv {
namespace {

using test::HttpServer;
using test::Scenario;

// In zlib a window-bits value of 31 is 15 for the largest window plus 16 for a gzip header and
// trailer instead of the zlib ones.
std::string Gzip(const std::string& text) {
  return test::ZlibCompress(text, 31, Z_DEFAULT_COMPRESSION);
}

// Collects log lines for as long as it lives. The observer holds a pointer to this object, so the
// destructor has to remove it. Each line is copied into a string because the view need not outlive
// the call.
struct LogCapture {
  LogCapture() {
    id = QLog::AddObserver([this](int, std::string_view t) { lines.emplace_back(t); });
  }
  ~LogCapture() { QLog::RemoveObserver(id); }
  bool Has(std::string_view part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  int id;
  std::vector<std::string> lines;
};

class HttpAccessorWorkers : public ::testing::Test {
 protected:
  // threadNum is static and Start overwrites it with the configured count, so it is set back to 2
  // on both sides of each test.
  void SetUp() override { HttpAccessor::threadNum = 2; }
  void TearDown() override { HttpAccessor::threadNum = 2; }

  // Pumps OnUpdate until `n` callbacks ran.
  void DeliverUntil(HttpAccessor& acc, const std::vector<HttpRequestResult>& got, size_t n) {
    // OnUpdate runs inside the polled condition, so the callbacks fill the vector on the test's
    // own thread and it needs no lock.
    ASSERT_TRUE(test::WaitFor([&] {
      acc.OnUpdate();
      return got.size() >= n;
    }));
  }

  // The callback keeps the bare pointer, so the vector must live until the last OnUpdate that can
  // deliver this request.
  std::shared_ptr<HttpRequestData> Request(const std::string& url, int retries,
                                           std::vector<HttpRequestResult>* got) {
    auto r = std::make_shared<HttpRequestData>();
    r->Url = url;
    r->Timeout = 5000;
    r->RetryTime = retries;
    r->Callback = [got](const HttpRequestResult& res) { got->push_back(res); };
    return r;
  }

  HttpServer server_;
};

TEST_F(HttpAccessorWorkers, WorkerCountComesFromTheSetting) {
  lua_State* L = luaL_newstate();
  auto saved = ClientInfo::LuaStateProvider;
  // Start reads the setting from this Lua state. The former provider is put back before lua_close,
  // so that nobody is handed a closed state.
  ClientInfo::LuaStateProvider = [L] { return L; };
  struct Case {
    const char* config;
    int expected;
  } cases[] = {
      {"ConfigTable = {}", 2},                                      // absent
      {"ConfigTable = { EngineModule = { http_thread = 0 } }", 2},  // 0 keeps the count
      {"ConfigTable = { EngineModule = { http_thread = 4 } }", 4},
      {"ConfigTable = { EngineModule = { http_thread = -3 } }", 2},    // refused
      {"ConfigTable = { EngineModule = { http_thread = 5000 } }", 2},  // refused
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    ASSERT_EQ(luaL_dostring(L, c.config), 0);
    // The previous case leaves its count in the static. Without this reset, the refused values
    // after the case of 4 would keep 4 instead of 2.
    HttpAccessor::threadNum = 2;
    HttpAccessor acc;
    acc.Start();
    EXPECT_EQ(acc.WorkerCount(), c.expected);
    EXPECT_EQ(HttpAccessor::threadNum, c.expected);
  }
  ClientInfo::LuaStateProvider = saved;
  lua_close(L);
}

TEST_F(HttpAccessorWorkers, SuccessReachesTheCallbackWithStatusAndBody) {
  server_.Route("/ok", Scenario{.body = "payload"});
  HttpAccessor acc;
  acc.Start();
  std::vector<HttpRequestResult> got;
  const int id = acc.StartRequestGetEx(Request(server_.Url("/ok"), 3, &got));
  DeliverUntil(acc, got, 1);
  // A failed ASSERT inside DeliverUntil returns only from that helper, so the size is asserted
  // again before indexing.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Id, id);
  EXPECT_EQ(got[0].Status, 200);
  EXPECT_EQ(got[0].Content, "payload");
  EXPECT_TRUE(got[0].Error.empty());
}

// Regression: a stop waited for a worker's stalled request to reach its time-out.
TEST_F(HttpAccessorWorkers, OnDestroyEndsAStalledRequestAtOnce) {
  // The route handler shares ownership of the gate, because the server is a fixture member and
  // outlives this test's locals.
  auto gate = std::make_shared<test::Gate>();
  server_.Route("/stall", [gate](const test::RecordedRequest&) {
    gate->Wait();
    return Scenario{.body = "late"};
  });
  std::vector<HttpRequestResult> got;
  {
    HttpAccessor acc;
    acc.Start();
    auto r = Request(server_.Url("/stall"), 0, &got);
    // Ten minutes: if the stop waited for the time-out, the test would visibly hang.
    r->Timeout = 600000;
    acc.StartRequestGetEx(r);
    // Waits until the handler is blocked, so the stop meets a request in flight and not one still
    // queued.
    gate->AwaitWaiters(1);
    acc.OnDestroy();
  }  // the workers are joined here, with the reply still held by the server
  // The handler is still waiting after the join, which proves that the workers ended without a
  // reply. The gate is opened only afterwards, to let the handler finish.
  EXPECT_EQ(gate->waiting(), 1);
  EXPECT_TRUE(got.empty());
  gate->Open();
}

// The time-out used to bound the whole transfer: a slow but steady reply failed. It limits
// connecting and a stalled reply only.
TEST_F(HttpAccessorWorkers, ASlowSteadyReplyOutlastsTheTimeout) {
  // 120 bytes in pieces of 10 make 12 pieces, and at 150 ms apart they take more than 1.6 seconds.
  // That is beyond the 1000 ms limit set below, while each single pause stays well under it.
  server_.Route("/slow",
                Scenario{.body = std::string(120, 's'), .piece_bytes = 10, .pace_ms = 150});
  server_.Route("/stall", Scenario{.body = std::string(100, 'x'), .stall_after = 0});
  HttpAccessor acc;
  acc.Start();
  std::vector<HttpRequestResult> got;
  auto slow = Request(server_.Url("/slow"), 0, &got);
  slow->Timeout = 1000;
  acc.StartRequestGetEx(slow);
  DeliverUntil(acc, got, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Status, 200);
  EXPECT_EQ(got[0].Content.size(), 120u);
  // A reply that stops moving still ends at the limit.
  auto stalled = Request(server_.Url("/stall"), 0, &got);
  stalled->Timeout = 1000;
  acc.StartRequestGetEx(stalled);
  DeliverUntil(acc, got, 2);
  ASSERT_EQ(got.size(), 2u);
  // A time-out produces no HTTP status of its own. The worker road reports it as 404 with an error
  // text, the same as a refused connection, so the error is what tells it from a real 404.
  EXPECT_EQ(got[1].Status, 404);
  EXPECT_FALSE(got[1].Error.empty());
  acc.OnDestroy();
}

TEST_F(HttpAccessorWorkers, RetriesFailuresThenCallsBackOnce) {
  server_.Route("/fail", Scenario{.status = 500, .body = "boom"});
  HttpAccessor acc;
  acc.Start();
  // The retry number is the total of attempts, not the extra ones: 3 gives three requests, and
  // both 0 and 1 give a single one.
  struct Case {
    int retries, attempts;
  } cases[] = {{0, 1}, {1, 1}, {3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.retries);
    // The server's record is cleared so that the attempts are counted per case.
    server_.ClearRequests();
    std::vector<HttpRequestResult> got;
    acc.StartRequestGetEx(Request(server_.Url("/fail"), c.retries, &got));
    DeliverUntil(acc, got, 1);
    // No late extra callback.
    for (int i = 0; i < 20; ++i) acc.OnUpdate();
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Status, 500);
    EXPECT_FALSE(got[0].Error.empty());
    EXPECT_EQ(static_cast<int>(server_.Requests("/fail").size()), c.attempts);
  }
}

TEST_F(HttpAccessorWorkers, RefusedConnectionIs404WithError) {
  std::string url;
  {
    HttpServer gone;
    // The server is destroyed at the end of this block, which leaves a well-formed URL whose port
    // no longer has this listener.
    url = gone.Url("/x");
  }
  HttpAccessor acc;
  acc.Start();
  std::vector<HttpRequestResult> got;
  acc.StartRequestGetEx(Request(url, 2, &got));
  DeliverUntil(acc, got, 1);
  EXPECT_EQ(got[0].Status, 404);
  EXPECT_FALSE(got[0].Error.empty());
  // The worker counts RetryTime down on the request object itself, here from 2 to 0, so a request
  // object that has failed does not keep its original retry number.
  EXPECT_EQ(got[0].Request->RetryTime, 0);
}

// The encoding name is in capitals to show that it is matched without regard to case. Setting
// PostForm is what turns the second request into a POST.
TEST_F(HttpAccessorWorkers, DecodesCapitalGzipAndPostsForms) {
  server_.Route("/gz",
                Scenario{.body = Gzip("unpacked text"), .headers = {{"Content-Encoding", "GZIP"}}});
  server_.Route("/form", Scenario{.body = "posted"});
  HttpAccessor acc;
  acc.Start();
  std::vector<HttpRequestResult> got;
  acc.StartRequestGetEx(Request(server_.Url("/gz"), 1, &got));
  auto post = Request(server_.Url("/form"), 1, &got);
  post->PostForm.emplace();
  post->PostForm->AddField("name", "a b&c");
  post->PostForm->AddField("x", "1");
  acc.StartRequestGetEx(post);
  DeliverUntil(acc, got, 2);
  // Two workers may finish in either order, so the unpacked reply is found by its URL and not by
  // its index.
  for (const auto& r : got) {
    if (r.Url == server_.Url("/gz")) {
      EXPECT_EQ(r.Content, "unpacked text");
    }
  }
  const auto seen = server_.Requests("/form").at(0);
  EXPECT_EQ(seen.method, "POST");
  // Space and ampersand inside a value are percent-encoded, so the plain ampersand can only be the
  // separator between fields.
  EXPECT_EQ(seen.body, "name=a%20b%26c&x=1");
  EXPECT_EQ(seen.Header("Content-Type").value_or(""), "application/x-www-form-urlencoded");
}

// Start is not called, so no worker takes part and the results are queued by hand. Each OnUpdate
// delivers one result in queue order, and a sixth call on the empty queue adds nothing.
TEST_F(HttpAccessorWorkers, FiveResultsReachTheirCallbacksOverFiveFrames) {
  HttpAccessor acc;
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) {
    auto r = std::make_shared<HttpRequestResult>();
    r->Id = i;
    r->Request = std::make_shared<HttpRequestData>();
    r->Callback = [&order](const HttpRequestResult& res) { order.push_back(res.Id); };
    acc.EnqueueResponse(r);
  }
  for (int frame = 1; frame <= 5; ++frame) {
    acc.OnUpdate();
    EXPECT_EQ(static_cast<int>(order.size()), frame);
  }
  acc.OnUpdate();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(HttpAccessorWorkers, LogsCarryTheUrlWithoutItsQuery) {
  server_.Route("/q", Scenario{.body = "x"});
  // Declared before the accessor and so destroyed after it: the observer covers everything from
  // Start until the accessor is gone.
  LogCapture logs;
  HttpAccessor acc;
  acc.Start();
  std::vector<HttpRequestResult> got;
  acc.StartRequestGetEx(Request(server_.Url("/q?token=secret"), 1, &got));
  DeliverUntil(acc, got, 1);
  EXPECT_TRUE(logs.Has("HttpAccessor Request Enqueue " + server_.Url("/q")));
  for (const auto& l : logs.lines) EXPECT_EQ(l.find("secret"), std::string::npos) << l;
}

// Multipart upload.
class HttpAccessorUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    // The multipart boundary is made from the ticks, so a fixed value makes the whole body
    // predictable.
    acc_.SetTicksSource([] { return int64_t{0x8dc0ffee12345}; });
    // The explicit length of 9 keeps the zero byte and what follows it. The file therefore shows
    // whether the upload treats content as bytes or as a C string.
    file_ = dir_.Write("pics/head.png", std::string("PNG\0bytes", 9)).string();
  }
  HttpServer server_;
  test::TempDir dir_;
  HttpAccessor acc_;
  std::string file_;
  std::vector<HttpRequestResult> got_;
  HttpCallback Collect() {
    return [this](const HttpRequestResult& r) { got_.push_back(r); };
  }
};

TEST_F(HttpAccessorUpload, SendsAByteExactMultipartBody) {
  server_.Route("/up", Scenario{.body = "stored"});
  ASSERT_TRUE(acc_.HttpUploadFile(server_.Url("/up"), file_, "myFile", "image/png",
                                  {{"uid", "7"}, {"name", "a b"}}, Collect()));
  const std::string b = "---------------------------8dc0ffee12345";
  // Form fields come first in the order given, then the file, sent under its base name without the
  // directory. Each delimiter is the boundary with two more dashes in front, and the last one also
  // ends in two dashes.
  const std::string expected = "\r\n--" + b +
                               "\r\nContent-Disposition: form-data; name=\"uid\"\r\n\r\n7"
                               "\r\n--" +
                               b +
                               "\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\na b"
                               "\r\n--" +
                               b +
                               "\r\nContent-Disposition: form-data; name=\"myFile\"; "
                               "filename=\"head.png\"\r\nContent-Type: image/png\r\n\r\n" +
                               std::string("PNG\0bytes", 9) + "\r\n--" + b + "--\r\n";
  const auto seen = server_.Requests("/up").at(0);
  EXPECT_EQ(seen.body, expected);
  EXPECT_EQ(seen.Header("Content-Type").value_or(""), "multipart/form-data; boundary=" + b);
  EXPECT_TRUE(got_.empty());  // results arrive through OnUpdate
  acc_.OnUpdate();
  ASSERT_EQ(got_.size(), 1u);
  EXPECT_EQ(got_[0].Status, 200);
  EXPECT_EQ(got_[0].Content, "stored");
  EXPECT_TRUE(got_[0].Error.empty());
}

// The return value says whether a request was made, not whether it succeeded: an answer of 500
// returns true. Input refused beforehand returns false, reaches no server and reports status 0. A
// quote would end the quoted field name early, and a line break would start a new header line.
TEST_F(HttpAccessorUpload, EveryFailureStillGivesOneFailedResult) {
  server_.Route("/bad", Scenario{.status = 500});
  struct Case {
    const char* name;
    std::string file, param, type;
    HttpNameValues nvc;
    bool made;
    int status;
  } cases[] = {
      {"answered 500", file_, "myFile", "image/png", {}, true, 500},
      {"missing file", dir_.str() + "/none.png", "myFile", "image/png", {}, false, 0},
      {"quote in field name", file_, "my\"File", "image/png", {}, false, 0},
      {"line break in type", file_, "myFile", "image/png\r\nX: y", {}, false, 0},
      {"line break in form key", file_, "myFile", "image/png", {{"a\nb", "1"}}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    got_.clear();
    server_.ClearRequests();
    EXPECT_EQ(acc_.HttpUploadFile(server_.Url("/bad"), c.file, c.param, c.type, c.nvc, Collect()),
              c.made);
    EXPECT_EQ(server_.Requests().size(), c.made ? 1u : 0u);
    acc_.OnUpdate();
    acc_.OnUpdate();
    ASSERT_EQ(got_.size(), 1u);
    EXPECT_EQ(got_[0].Status, c.status);
    EXPECT_FALSE(got_[0].Error.empty());
  }
}

// A null callback does not stop the upload. The file is sent and true is returned, but no result
// is made.
TEST_F(HttpAccessorUpload, WithoutCallbackNoResultIsQueued) {
  server_.Route("/up", Scenario{.body = "stored"});
  ASSERT_TRUE(acc_.HttpUploadFile(server_.Url("/up"), file_, "f", "image/png", {}, nullptr));
  EXPECT_EQ(server_.Requests("/up").size(), 1u);
  EXPECT_EQ(acc_.GetRequestId(), 0);  // no upload result took a number
}

// The routine roads.
class HttpAccessorRoutines : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so idle connections are closed while the
  // server still exists.
  void TearDown() override { host::http::PolledRequest::CloseIdleConnections(); }
  test::RoutineDriver driver_;
  HttpServer server_;
  HttpAccessor acc_;
  std::vector<HttpRequestResult> got_;
  HttpCallback Collect() {
    return [this](const HttpRequestResult& r) { got_.push_back(r); };
  }
};

// Attempts follow the same rule as on the worker road. A 204 counts as a failure here and is
// retried. The refused address reports status 0, where the worker road gives 404, and its attempts
// are 0 because server_ does not see them.
TEST_F(HttpAccessorRoutines, RetryCountsGiveAttemptsAndOneCallback) {
  std::string refused;
  {
    HttpServer gone;
    refused = gone.Url("/x");
  }
  server_.Route("/fail", Scenario{.status = 500});
  server_.Route("/empty", Scenario{.status = 204});
  struct Case {
    std::string path;
    int retries, attempts, status;
  } cases[] = {{"/fail", 0, 1, 500},
               {"/fail", 1, 1, 500},
               {"/fail", 3, 3, 500},
               {"/empty", 3, 3, 204},
               {"", 3, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.retries));
    got_.clear();
    server_.ClearRequests();
    const std::string url = c.path.empty() ? refused : server_.Url(c.path);
    acc_.StartRequestGetEx(url, Collect(), 15000, c.retries, std::nullopt);
    driver_.FramesUntil([&] { return !got_.empty(); });
    driver_.FramesUntil([] { return false; }, 5);  // no late second callback
    ASSERT_EQ(got_.size(), 1u);
    EXPECT_EQ(got_[0].Status, c.status);
    EXPECT_EQ(static_cast<int>(server_.Requests().size()), c.attempts);
    if (c.path.empty()) {
      EXPECT_FALSE(got_[0].Error.empty());
    }
  }
}

TEST_F(HttpAccessorRoutines, SuccessAfterAFailureStopsRetrying) {
  // The scenarios are answered in turn: 503 first, then 200. The second attempt succeeds, so the
  // third one allowed is not used.
  server_.Route("/flaky", std::vector<Scenario>{{.status = 503}, {.status = 200, .body = "fine"}});
  acc_.StartRequestGetEx(server_.Url("/flaky"), Collect(), 15000, 3, std::nullopt);
  driver_.FramesUntil([&] { return !got_.empty(); });
  ASSERT_EQ(got_.size(), 1u);
  EXPECT_EQ(got_[0].Status, 200);
  EXPECT_EQ(got_[0].Content, "fine");
  EXPECT_EQ(got_[0].Buffer, "fine");
  EXPECT_EQ(server_.Requests("/flaky").size(), 2u);
}

// A raw POST is sent once even when it fails with 500. The header with a line break in its name
// does not keep the request or the good header from going out, and the body's text stays out of
// the log.
TEST_F(HttpAccessorRoutines, RawPostSendsBodyAndHeadersWithoutRetry) {
  server_.Route("/post", Scenario{.status = 500});
  LogCapture logs;
  acc_.StartRequestPost(server_.Url("/post"), "{\"secret\":1}",
                        {{"X-Game", "g1"}, {"Bad\r\nHeader", "x"}}, Collect(), 3000);
  driver_.FramesUntil([&] { return !got_.empty(); });
  ASSERT_EQ(got_.size(), 1u);
  EXPECT_EQ(got_[0].Status, 500);
  const auto seen = server_.Requests("/post");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].body, "{\"secret\":1}");
  EXPECT_EQ(seen[0].Header("X-Game").value_or(""), "g1");
  for (const auto& l : logs.lines) EXPECT_EQ(l.find("secret"), std::string::npos) << l;
}

// With nothing to run the routine, the failure is reported inside the start call itself. That is
// why the result is checked without running any frame.
TEST_F(HttpAccessorRoutines, WithoutARoutineRunnerTheCallbackGetsAFailure) {
  HttpAccessor::StartYieldletFunc = nullptr;
  acc_.StartRequestGetEx(server_.Url("/x"), Collect(), 0, 1, std::nullopt);
  ASSERT_EQ(got_.size(), 1u);
  EXPECT_FALSE(got_[0].Error.empty());
  EXPECT_TRUE(server_.Requests().empty());
}

// Whether a routine ran was read from one member flag, which a request started from a callback
// inside the routine reset: the outer request was then failed as well as answered.
TEST_F(HttpAccessorRoutines, ARefusedStartInsideACallbackFailsOnlyItsOwnRequest) {
  int starts = 0;
  // The first start runs normally, and later ones get an empty handle, which stands for a refused
  // start.
  HttpAccessor::StartYieldletFunc = [this, &starts](host::Routine r) {
    if (++starts > 1) return host::RoutineHandle{};
    return driver_.component().StartRoutine(std::move(r));
  };
  std::vector<std::string> calls;
  // An unsupported scheme fails inside the first step, so the callback runs within the start.
  acc_.StartRequestGetEx(
      "nope://host/x",
      [&](const HttpRequestResult& r) {
        // Recorded before the inner request starts, so the expected order is outer, then inner.
        // Both have status 0 because neither got an answer from a server.
        calls.push_back("outer " + std::to_string(r.Status));
        acc_.StartRequestGetEx(
            server_.Url("/x"),
            [&](const HttpRequestResult& inner) {
              calls.push_back("inner " + std::to_string(inner.Status));
            },
            0, 1, std::nullopt);
      },
      0, 1, std::nullopt);
  EXPECT_EQ(calls.size(), 2u);  // both answered inside the outer start
  // Three more frames give a second answer to the outer request the chance to show up, and the
  // list must still hold two entries.
  driver_.FramesUntil([] { return false; }, 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"outer 0", "inner 0"}));
  EXPECT_EQ(starts, 2);
}

}  // namespace
}  // namespace orv
