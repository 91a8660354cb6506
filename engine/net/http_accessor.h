#pragma once
// The one HTTP client of the engine layer. Roads:
// - worker threads: StartRequestGetEx(request) queues a request; `threadNum` workers run it with
//   a blocking connection and queue the result; OnUpdate (main thread) hands at most one result
//   per frame to its callback, re-queuing a failed request while it has attempts left;
// - HttpUploadFile: a blocking multipart upload on the calling thread whose result also goes
//   through the result queue;
// - the request and raw-POST routines resumed each frame (StartRequestGetEx(url, ...),
//   StartRequestPost).
// Threads: everything here is main-thread only except the worker loop. RequestQueue is touched only
// under _httpThreadRequestLocker, ResponseQueue only under _httpThreadResponseLocker; the two are
// never held together. The instance owns its workers and joins them when it is destroyed; a stop
// (OnDestroy, the destructor) wakes them and ends their transfers at once.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/singleton.h"
#include "engine/net/http_request_data.h"
#include "engine/net/http_request_result.h"
#include "host/http/http_client.h"
#include "host/loop/routine.h"
#include "host/threads/events.h"

namespace orv {

// Ordered name/value pairs of an upload form.
using HttpNameValues = std::vector<std::pair<std::string, std::string>>;

struct ClientEngineSwitches;

class HttpAccessor : public Singleton<HttpAccessor> {
 public:
  HttpAccessor();
  ~HttpAccessor();
  HttpAccessor(const HttpAccessor&) = delete;
  HttpAccessor& operator=(const HttpAccessor&) = delete;

  // Sets the connection limit per server to 50, reads the configuration's EngineModule.http_thread
  // into `threadNum` and starts that many workers; takes the configured stack size and follows it
  // on later configuration reads.
  void Start();
  // Request routine: a GET (a form POST when postForm is given) resumed each frame, retried at
  // once until a 200 reply or max(1, retryOnce) attempts; the callback runs once, main thread.
  // `timeout` is carried with the request, not applied.
  void StartRequestGetEx(const std::string& url, HttpCallback callback, int timeout, int retryOnce,
                         std::optional<HttpForm> postForm);
  // Raw POST routine: `content` as the body, each ParamsList entry as a request header, no retry;
  // the callback runs once with the result.
  void StartRequestPost(const std::string& url, const std::string& content,
                        const std::map<std::string, std::string>& ParamsList, HttpCallback callback,
                        int timeout);
  // Queues a prepared request for the workers; returns its new Id.
  int32_t StartRequestGetEx(std::shared_ptr<HttpRequestData> request);
  // Blocking multipart upload on the calling thread. The callback (when given) gets exactly one
  // result through OnUpdate: the reply on 200, a failed result otherwise. False when the upload
  // could not be made (bad file, bad form text); the failed result is still delivered.
  bool HttpUploadFile(const std::string& url, const std::string& file, const std::string& paramName,
                      const std::string& contentType, const HttpNameValues& nvc,
                      HttpCallback callback);
  int32_t GetRequestId() { return _requestId++; }
  int64_t GetByteDownloaded(int32_t requestId) const;
  // Main thread, once per frame: at most one queued result.
  void OnUpdate();
  // Logs, stops the workers and wakes them; a request already taken is finished first.
  void OnDestroy();

  // Starts a routine on the driver (its StartYieldletFunc). Without one the routine roads answer
  // their callback at once with a failed result.
  using RoutineStarter = std::function<host::RoutineHandle(host::Routine)>;
  static inline RoutineStarter StartYieldletFunc = &CommonProxy::StartYieldletFunc;

  // Hooks for tests. The clock gives local time in 100-ns ticks since
  // 1 January of year 1 (the multipart boundary is made of it).
  void SetTicksSource(std::function<int64_t()> ticks) { ticks_ = std::move(ticks); }
  int WorkerCount() const { return static_cast<int>(workers_.size()); }
  // Puts a result in the result queue (any thread).
  void EnqueueResponse(std::shared_ptr<HttpRequestResult> result);

  // The stack size in bytes of engine worker threads that set one (the unzip worker reads it);
  // the configuration's "thread_stack_size" replaces it (a value of 0 or less is refused, logged).
  static inline int32_t threadStackSize = 8192000;
  static void TakeThreadStackSize(const ClientEngineSwitches& s);
  // Number of workers Start makes; Start reads the configuration's EngineModule.http_thread into
  // it (absent or 0: unchanged; below 1 or above kMaxWorkers: refused, logged, back to 2).
  static inline int threadNum = 2;
  static constexpr int kDefaultWorkers = 2;
  static constexpr int kMaxWorkers = 32;
  // Wakes one waiting worker per Set; a Set with nobody waiting is kept for the next waiter.
  static inline host::threads::AutoResetEvent DownloadEvent;

  // The multipart body and boundary HttpUploadFile sends; nullopt (logged) for refused text or an
  // unreadable file.
  struct Multipart {
    std::string boundary;
    std::string body;
  };
  std::optional<Multipart> BuildMultipart(const std::string& file, const std::string& paramName,
                                          const std::string& contentType,
                                          const HttpNameValues& nvc) const;

 private:
  // Whether the routine of one start ran its first step (the starter did not refuse it).
  struct RoutineStart {
    bool entered = false;
  };
  host::Routine RequestRoutine(std::shared_ptr<HttpRequestData> request,
                               std::shared_ptr<RoutineStart> start);
  host::Routine PostRoutine(std::shared_ptr<HttpRequestData> request, std::string content,
                            std::vector<std::pair<std::string, std::string>> headers,
                            std::shared_ptr<RoutineStart> start);
  void StartRoutineOrFail(host::Routine routine, const std::shared_ptr<HttpRequestData>& request,
                          const std::shared_ptr<RoutineStart>& start);
  void WorkerLoop(int index);
  void RunInThread(int index, const std::shared_ptr<HttpRequestData>& request);
  std::shared_ptr<HttpRequestData> TakeRequest();
  void StopWorkers();

  std::atomic<bool> _threadStartFlag{false};
  host::http::StopSignal stop_;  // ends the workers' transfers at a stop
  std::deque<std::shared_ptr<HttpRequestData>> RequestQueue;
  std::mutex _httpThreadRequestLocker;
  std::deque<std::shared_ptr<HttpRequestResult>> ResponseQueue;
  std::mutex _httpThreadResponseLocker;
  // Lets OnUpdate test for an empty queue without the lock.
  std::atomic<std::size_t> response_count_{0};
  int32_t _requestId = 0;
  std::vector<std::thread> workers_;
  std::function<int64_t()> ticks_;
};

}  // namespace orv
