// Worker requests per second through HttpAccessor (queue, two workers, one result per OnUpdate)
// against a plain libcurl easy loop on the same loopback server.

#include <benchmark/benchmark.h>

#include <curl/curl.h>
#include "bench/bench_support.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "engine/net/http_accessor.h"
#include "tests/support/http_server.h"

namespace {

orv::test::HttpServer& Server() {
  static auto* server = [] {
    auto* s = new orv::test::HttpServer();
    s->Route("/r", orv::test::Scenario{.body = std::string(512, 'r')});
    return s;
  }();
  return *server;
}

// A batch of 64 requests in flight; OnUpdate is called as a frame loop would, back to back.
void BM_HttpAccessorWorkers(benchmark::State& state) {
  const std::string url = Server().Url("/r");
  orv::HttpAccessor::threadNum = static_cast<int>(state.range(0));
  orv::HttpAccessor acc;
  acc.Start();
  const int kBatch = orv::bench::SizeOr(64, 4);
  int64_t done_total = 0;
  int failed = 0;
  for (auto _ : state) {
    int done = 0;
    for (int i = 0; i < kBatch; ++i) {
      auto r = std::make_shared<orv::HttpRequestData>();
      r->Url = url;
      r->Timeout = 5000;
      r->RetryTime = 1;
      r->Callback = [&done, &failed](const orv::HttpRequestResult& res) {
        ++done;
        if (res.Status != 200 || res.Content.size() != 512) ++failed;
      };
      acc.StartRequestGetEx(r);
    }
    while (done < kBatch) {
      acc.OnUpdate();
      if (done < kBatch) std::this_thread::yield();
    }
    done_total += done;
  }
  orv::bench::Check(state, failed == 0, "requests failed");
  state.SetItemsProcessed(done_total);
  orv::HttpAccessor::threadNum = 2;
}
BENCHMARK(BM_HttpAccessorWorkers)->Arg(1)->Arg(2)->UseRealTime();

size_t Sink(char*, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(size * n, 'x');
  return size * n;
}

// The yardstick: one kept-alive easy handle, requests back to back on this thread.
void BM_PlainCurlEasyLoop(benchmark::State& state) {
  const std::string url = Server().Url("/r");
  CURL* easy = curl_easy_init();
  std::string body;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Sink);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  int64_t n = 0;
  const int batch = orv::bench::SizeOr(64, 4);
  bool ok = true;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      body.clear();
      ok = ok && curl_easy_perform(easy) == CURLE_OK && body.size() == 512;
      ++n;
    }
  }
  orv::bench::Check(state, ok, "requests failed");
  curl_easy_cleanup(easy);
  state.SetItemsProcessed(n);
}
BENCHMARK(BM_PlainCurlEasyLoop)->UseRealTime();

}  // namespace
