/*
 * Checks the HTTP client against a test server running in the same process. A test gives a route
 * its scenario, sends a request, and then looks at the response and often at the requests the
 * server recorded. BlockingClient returns when the transfer is over, while a PolledRequest moves
 * forward through repeated Poll calls with WaitForActivity between them. Polled connections are
 * cached per thread and have to be closed before the server stops. The URL helpers and the
 * server's own range and sequence handling are tested at the end.
 */
#include "host/http/http_client.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <thread>

#include "tests/support/gate.h"
#include "tests/support/http_server.h"
#include "tests/support/zlib_compress.h"

namespace orv::host::http {
namespace {

using test::HttpServer;
using test::Scenario;

// window_bits 15 + 16 gives gzip, 15 a zlib stream ("deflate").
std::string Compress(const std::string& text, int window_bits) {
  return test::ZlibCompress(text, window_bits, Z_BEST_COMPRESSION);
}

// Uses a new client for each call, so no state in a client carries over from one request to the
// next.
Response Get(const std::string& url, int timeout_ms = 5000) {
  BlockingClient client;
  Request r;
  r.url = url;
  r.timeout_ms = timeout_ms;
  return client.Perform(r);
}

// Polled requests keep their connections in the thread's cache; the server's stop would wait for
// them to time out.
struct CloseIdleOnExit {
  ~CloseIdleOnExit() { PolledRequest::CloseIdleConnections(); }
};

Response RunPolled(Request request) {
  // Poll returns true once the transfer is over; the wait between polls keeps the loop from
  // spinning. The response is returned by value because the request dies with this function.
  PolledRequest polled(std::move(request));
  while (!polled.Poll()) PolledRequest::WaitForActivity(50);
  return polled.response();
}

TEST(HttpClient, BlockingGetReturnsStatusHeadersAndBody) {
  HttpServer server;
  server.Route("/a", Scenario{.status = 201, .body = "hello", .headers = {{"X-Tag", "t1"}}});
  Response r = Get(server.Url("/a?x=1"));
  EXPECT_EQ(r.status, 201);
  EXPECT_EQ(r.body, "hello");
  // The lower-case lookup finds "X-Tag", as header names do not depend on case.
  EXPECT_EQ(r.Header("x-tag").value_or(""), "t1");
  EXPECT_TRUE(r.error.empty()) << r.error;
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].method, "GET");
  // The route is registered without a query, yet it matches, and the query still reaches the
  // server.
  EXPECT_EQ(server.Requests()[0].target, "/a?x=1");
  EXPECT_EQ(server.Requests()[0].Query(), "x=1");
}

TEST(HttpClient, PostSendsBodyAndHeaders) {
  HttpServer server;
  server.Route("/p", Scenario{.body = "ok"});
  BlockingClient client;
  Request req;
  req.method = "POST";
  req.url = server.Url("/p");
  // The length is given because the body contains a NUL byte; built from the bare literal, the
  // string would end after six bytes.
  req.body = std::string("a=1&b=\0x", 8);
  req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Key", "v"}};
  Response r = client.Perform(req);
  EXPECT_EQ(r.status, 200);
  ASSERT_EQ(server.Requests().size(), 1u);
  const auto seen = server.Requests()[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, req.body);
  EXPECT_EQ(seen.Header("X-Key").value_or(""), "v");
  // With no Expect header the client does not ask for an interim reply before it sends the body.
  EXPECT_FALSE(seen.Header("Expect").has_value());
}

TEST(HttpClient, DecodesGzipAndDeflateWhateverTheHeaderCase) {
  HttpServer server;
  const std::string text(5000, 'z');
  struct Case {
    const char* encoding;
    int window_bits;
  } cases[] = {{"gzip", 31}, {"GZIP", 31}, {"deflate", 15}, {"Deflate", 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    // Registers the same path again for each case, replacing the previous scenario.
    server.Route("/z", Scenario{.body = Compress(text, c.window_bits),
                                .headers = {{"Content-Encoding", c.encoding}}});
    Response r = Get(server.Url("/z"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, text);
  }
}

TEST(HttpClient, FailuresCarryAnErrorAndNoStatus) {
  std::string refused_url;
  {
    // The server is destroyed at the end of this block, which leaves an address where nothing
    // listens and the connection is refused.
    HttpServer gone;
    refused_url = gone.Url("/x");
  }
  HttpServer server;
  server.Route("/slow", Scenario{.body = "late", .delay_ms = 3000});
  // The connection ends after 100 of 10000 bytes. That must be reported as an error, not passed
  // off as a short body.
  server.Route("/cut", Scenario{.body = std::string(10000, 'c'), .truncate_after = 100});
  // A redirect must not lead out of HTTP to a local file, even though the first request is a
  // permitted one.
  server.Route("/to-file",
               Scenario{.status = 302, .headers = {{"Location", "file:///etc/passwd"}}});
  struct Case {
    const char* name;
    std::string url;
  } cases[] = {
      {"refused", refused_url},
      {"time-out", server.Url("/slow")},
      {"truncated", server.Url("/cut")},
      {"file scheme", "file:///etc/passwd"},
      {"ftp scheme", "ftp://127.0.0.1/x"},
      {"redirect to file", server.Url("/to-file")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The limit of 300 ms is far below the slow route's 3000 ms delay, so that case ends by
    // time-out.
    Response r = Get(c.url, 300);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(r.network_error());
    // find returns 0 only when the body starts with "root:", the usual beginning of that file, so
    // this shows that its content was not returned.
    EXPECT_NE(r.body.find("root:"), 0u);
  }
}

TEST(HttpClient, RedirectsAreFollowedWithinHttp) {
  HttpServer server;
  server.Route("/old", Scenario{.status = 301, .headers = {{"Location", "/new"}}});
  server.Route("/new", Scenario{.body = "moved", .headers = {{"X-Final", "1"}}});
  Response r = Get(server.Url("/old"));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "moved");
  EXPECT_EQ(r.Header("X-Final").value_or(""), "1");
  // The relative Location is resolved against the first URL, and the response reports the address
  // finally reached.
  EXPECT_EQ(r.effective_url, server.Url("/new"));
}

TEST(HttpClient, BodyLimitAndSinkRefusalFail) {
  HttpServer server;
  server.Route("/big", Scenario{.body = std::string(100000, 'b')});
  BlockingClient client;
  // The body is 100 times the limit, so the transfer fails with an error that mentions the size.
  Request limited{.url = server.Url("/big"), .max_body_bytes = 1000};
  EXPECT_NE(client.Perform(limited).error.find("larger"), std::string::npos);

  std::string sunk;
  Request sinking{.url = server.Url("/big")};
  // With a sink set, the bytes go to it, possibly over several calls, and response.body stays
  // empty. Returning true accepts the chunk.
  sinking.on_body = [&](const char* d, std::size_t n) {
    sunk.append(d, n);
    return true;
  };
  Response ok = client.Perform(sinking);
  EXPECT_TRUE(ok.error.empty());
  EXPECT_TRUE(ok.body.empty());
  EXPECT_EQ(sunk.size(), 100000u);
}

// Regression: a stop waited for a stalled transfer's whole time-out.
TEST(HttpClient, StopSignalEndsABlockingTransferWaitingForItsReply) {
  HttpServer server;
  test::Gate reply;
  server.Route("/stall", [&](const test::RecordedRequest&) {
    reply.Wait();
    return Scenario{.body = "late"};
  });
  server.Route("/ok", Scenario{.body = "ok"});
  StopSignal stop;
  Response stalled;
  std::thread worker([&] {
    BlockingClient client;
    Request r;
    r.url = server.Url("/stall");
    // Ten minutes, so the time-out cannot be what ends the transfer in this test.
    r.timeout_ms = 600000;
    r.stop = &stop;
    stalled = client.Perform(r);
  });
  // Waits until the handler is holding the request, so the stop reaches a transfer that is already
  // waiting for its reply.
  reply.AwaitWaiters(1);
  stop.Stop();
  // Joining also makes it safe to read stalled here, since the worker thread writes it.
  worker.join();  // returns while the server still holds the reply
  EXPECT_EQ(reply.waiting(), 1);
  EXPECT_TRUE(stalled.stopped);
  EXPECT_EQ(stalled.error, "transfer stopped");
  EXPECT_EQ(stalled.status, 0);

  // A stopped signal ends later transfers before they connect, until it is reset.
  BlockingClient client;
  Request r;
  r.url = server.Url("/ok");
  r.stop = &stop;
  EXPECT_TRUE(client.Perform(r).stopped);
  EXPECT_TRUE(server.Requests("/ok").empty());
  stop.Reset();
  Response ok = client.Perform(r);
  EXPECT_FALSE(ok.stopped);
  EXPECT_EQ(ok.body, "ok");
  // Lets the held handler return; it would otherwise stay blocked in Wait.
  reply.Open();
}

TEST(HttpClient, PolledRequestsRunSideBySide) {
  HttpServer server;
  // Declared after the server and so destroyed before it, which closes the cached connections
  // while the server is still running.
  CloseIdleOnExit close_idle;
  server.Route("/one", Scenario{.body = "1"});
  server.Route("/two", Scenario{.status = 204});
  PolledRequest one(Request{.url = server.Url("/one")});
  PolledRequest two(Request{.method = "POST", .url = server.Url("/two"), .body = "xyz"});
  int polls = 0;
  // Both are polled in each round, so neither has to finish before the other moves. One that is
  // already done may be polled again, and the cap on rounds turns a hang into a failed check.
  while (!(one.done() && two.done()) && polls < 10000) {
    one.Poll();
    two.Poll();
    PolledRequest::WaitForActivity(50);
    ++polls;
  }
  EXPECT_EQ(one.response().status, 200);
  EXPECT_EQ(one.response().body, "1");
  EXPECT_EQ(two.response().status, 204);
  EXPECT_EQ(server.Requests("/two").at(0).body, "xyz");
}

TEST(HttpClient, PolledRequestReportsRefusedConnection) {
  std::string url;
  {
    HttpServer gone;
    url = gone.Url("/x");
  }
  Response r = RunPolled(Request{.url = url});
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.error.empty());
}

TEST(HttpClient, DestroyingARunningPolledRequestAbortsIt) {
  HttpServer server;
  CloseIdleOnExit close_idle;
  server.Route("/slow", Scenario{.body = "x", .delay_ms = 3000});
  auto polled = std::make_unique<PolledRequest>(Request{.url = server.Url("/slow")});
  // One poll gets the transfer going; the server's 3 s delay means it is still unfinished when it
  // is destroyed.
  polled->Poll();
  polled.reset();
  // The thread's multi handle still works afterwards.
  server.Route("/fast", Scenario{.body = "y"});
  EXPECT_EQ(RunPolled(Request{.url = server.Url("/fast")}).body, "y");
}

TEST(HttpClient, UrlHelpers) {
  // Encoding works on bytes, so é becomes two escapes in UTF-8, while ~ is unreserved and stays as
  // it is.
  EXPECT_EQ(UrlEncode("a b&c=d/é~"), "a%20b%26c%3Dd%2F%C3%A9~");
  // The user name, password, query and fragment are dropped, so secrets carried there stay out of
  // the log; the port and path remain.
  EXPECT_EQ(UrlForLog("http://u:p@host:8/x/y?token=1#f"), "http://host:8/x/y");
  EXPECT_EQ(UrlForLog("https://host/p"), "https://host/p");
}

TEST(QueryEncode, KeepsWhatTheCallerEncodedAndEncodesTheRest) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A percent sign is kept only when two hex digits follow. In "%4g%" neither qualifies, so both
  // become %25. In "%%41" the first is followed by "%4" and is encoded, while the second starts a
  // valid %41 and is kept.
  for (const Case& c :
       {Case{"x y&z=1+2", "x%20y%26z%3D1%2B2"}, Case{"a%20b", "a%20b"}, Case{"100%", "100%25"},
        Case{"%4g%", "%254g%25"}, Case{"%%41", "%25%41"}, Case{"", ""}}) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(QueryEncode(c.in), c.out);
  }
  // Without parameters not even the question mark is added; with them, names are encoded as well
  // as values.
  EXPECT_EQ(AppendQuery("http://h/p", {}), "http://h/p");
  EXPECT_EQ(AppendQuery("http://h/p", {{"a", "1"}, {"b c", "d/e"}}), "http://h/p?a=1&b%20c=d%2Fe");
}

TEST(HttpServerFixture, RangesHonouredOrNotAndSequences) {
  HttpServer server;
  server.Route("/r", Scenario{.body = "0123456789"});
  // Such a route ignores the Range header and sends the whole body with 200, as a server without
  // range support may do. The header is still recorded.
  server.Route("/n", Scenario{.body = "0123456789", .honour_range = false});
  // Successive requests take the scenarios in order, and the last one repeats, so the third
  // request gets 200 again.
  server.Route("/seq", std::vector<Scenario>{{.status = 500}, {.status = 200, .body = "ok"}});
  BlockingClient client;
  Response ranged =
      client.Perform(Request{.url = server.Url("/r"), .headers = {{"Range", "bytes=2-4"}}});
  EXPECT_EQ(ranged.status, 206);
  // Both ends of a byte range are included, so 2-4 is three bytes.
  EXPECT_EQ(ranged.body, "234");
  Response whole =
      client.Perform(Request{.url = server.Url("/n"), .headers = {{"Range", "bytes=2-4"}}});
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body, "0123456789");
  EXPECT_EQ(server.Requests("/n").at(0).Header("Range").value_or(""), "bytes=2-4");
  EXPECT_EQ(client.Perform(Request{.url = server.Url("/seq")}).status, 500);
  EXPECT_EQ(client.Perform(Request{.url = server.Url("/seq")}).status, 200);
  EXPECT_EQ(client.Perform(Request{.url = server.Url("/seq")}).status, 200);
  EXPECT_EQ(client.Perform(Request{.url = server.Url("/none")}).status, 404);
}

}  // namespace
}  // namespace orv::host::http
