/*
 * Performs HTTP transfers over two kinds of road and hands each outcome to a callback as an
 * HttpRequestResult. A queued request passes from StartRequestGetEx(request) to RequestQueue,
 * through a WorkerLoop thread and into ResponseQueue, from which OnUpdate either calls back or
 * queues it again. The polled routines skip both queues and call back themselves, while
 * HttpUploadFile blocks its caller and uses only the result queue. Start has to run before queued
 * requests make progress, and OnUpdate has to keep running for their callbacks to arrive. Stopping
 * clears a flag, signals the transfers and wakes the idle threads; the destructor then joins them.
 */
#include "engine/net/http_accessor.h"

#include <chrono>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "engine/core/client_info.h"
#include "engine/core/config_switch_listeners.h"
#include "engine/log/q_log.h"
#include "host/http/http_client.h"
#include "host/loop/routine.h"

namespace orv {
namespace {

constexpr int kMaxConnectionsPerServer = 50;
constexpr int kIdleWaitMs = 200;
constexpr int kUploadTimeoutMs = 3000;
// A worker request without a time-out of its own still ends.
constexpr int kDefaultWorkerTimeoutMs = 100000;

// Shifts UTC to local wall time by adding the zone offset in 100-ns units: an offset of 3600 s
// adds 36000000000 ticks. The nanosecond count is divided by 100 to reach the same unit.
int64_t LocalTicksNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  constexpr int64_t kUnixEpochTicks = 621355968000000000;
  const int64_t since_epoch = duration_cast<nanoseconds>(now.time_since_epoch()).count() / 100;
  return kUnixEpochTicks + since_epoch + static_cast<int64_t>(local.tm_gmtoff) * 10000000;
}

// CR or LF would end the header line of a multipart part early, and a double quote would close the
// quoted name or filename, so text holding one of them must not be placed there.
bool HasHeaderBreaker(const std::string& s) {
  return s.find_first_of("\r\n\"") != std::string::npos;
}

std::string StatusError(int status) { return "HTTP status " + std::to_string(status); }

// A routine-road result from a finished polled request.
std::shared_ptr<HttpRequestResult> RoutineResult(const std::shared_ptr<HttpRequestData>& request,
                                                 host::http::Response& reply) {
  auto result = std::make_shared<HttpRequestResult>();
  result->Id = request->Id;
  result->Url = request->Url;
  result->Status = reply.status;
  if (reply.network_error()) {
    result->Error = reply.error;
  } else if (reply.http_error()) {
    result->Error = StatusError(reply.status);
  }
  // Content takes a copy and Buffer then takes the original, so this order matters: after the move
  // reply.body no longer holds the reply.
  result->Content = reply.body;
  result->Buffer = std::move(reply.body);
  result->Callback = request->Callback;
  result->Request = request;
  return result;
}

// An empty callback is skipped. A std::exception thrown by the callback is logged and stops here,
// so it does not unwind into OnUpdate or into a routine.
void CallBack(const HttpRequestResult& result) {
  if (!result.Callback) return;
  try {
    result.Callback(result);
  } catch (const std::exception& e) {
    QLog::LogError("HttpAccessor callback error {0} : {1}", host::http::UrlForLog(result.Url),
                   e.what());
  }
}

}  // namespace

HttpAccessor::HttpAccessor() : ticks_(&LocalTicksNow) {}

// The join has to finish before the members go: the workers use the queues, locks and stop signal
// of this object, and destroying a std::thread that is still joinable terminates the process.
// Running StopWorkers again after OnDestroy only repeats the same signals.
HttpAccessor::~HttpAccessor() {
  StopWorkers();
  for (auto& w : workers_) {
    if (w.joinable()) w.join();
  }
}

// A refused value leaves the previous size in force, so threadStackSize stays positive whatever
// the configuration holds.
void HttpAccessor::TakeThreadStackSize(const ClientEngineSwitches& s) {
  if (s.thread_stack_size > 0) {
    threadStackSize = s.thread_stack_size;
  } else {
    QLog::LogError("HttpAccessor thread_stack_size {0} refused, keeping {1}", s.thread_stack_size,
                   threadStackSize);
  }
}

void HttpAccessor::Start() {
  host::http::SetMaxConnectionsPerHost(kMaxConnectionsPerServer);
  // The configuration was read before the workers start; later reads (each reload) reach the
  // stack size through the listener.
  TakeThreadStackSize(ClientInfo::switches);
  ConfigSwitchListeners::Add("HttpAccessor", &HttpAccessor::TakeThreadStackSize);
  // A missing key, 0 or a failed read leave the count as it is.
  ClientInfo::ReadConfigNumber("EngineModule.http_thread", threadNum);
  // Checked after the read, so it also covers a threadNum set in code: 33 or -1 gives 2 workers,
  // while 32 is accepted.
  if (threadNum <= 0 || threadNum > kMaxWorkers) {
    QLog::LogError("HttpAccessor http_thread {0} refused, starting {1} workers", threadNum,
                   kDefaultWorkers);
    threadNum = kDefaultWorkers;
  }
  // Both the stop signal and the flag must be set up before the first thread exists. A worker that
  // saw the flag still false would leave its loop at once.
  stop_.Reset();
  _threadStartFlag = true;
  const int count = threadNum;
  for (int i = 0; i < count; ++i) {
    // The index is the thread's position in workers_. A failed start adds no element, so the next
    // try uses the same index, and the loop goes on with fewer workers.
    const int index = static_cast<int>(workers_.size());
    try {
      workers_.emplace_back([this, index] { WorkerLoop(index); });
    } catch (const std::system_error&) {
      QLog::LogError("HttpAccessor thread start fail:{0}", index);
    }
  }
}

void HttpAccessor::StartRoutineOrFail(host::Routine routine,
                                      const std::shared_ptr<HttpRequestData>& request,
                                      const std::shared_ptr<RoutineStart>& start) {
  // A routine runs its first step inside the start; one that ran has its outcome on the way (even
  // when it already finished), one that was refused never will. The mark belongs to this start
  // alone, so a request started from a callback inside the routine cannot change it.
  if (StartYieldletFunc) StartYieldletFunc(std::move(routine));
  if (start->entered) return;
  QLog::LogError("HttpAccessor no routine runner for {0}", host::http::UrlForLog(request->Url));
  // Runs the callback synchronously, before the StartRequest call that led here has returned.
  // Callers must be ready for that order.
  HttpRequestResult failed;
  failed.Url = request->Url;
  failed.Error = "no routine runner";
  failed.Callback = request->Callback;
  failed.Request = request;
  CallBack(failed);
}

void HttpAccessor::StartRequestGetEx(const std::string& url, HttpCallback callback, int timeout,
                                     int retryOnce, std::optional<HttpForm> postForm) {
  auto request = std::make_shared<HttpRequestData>();
  request->Url = url;
  request->Callback = std::move(callback);
  request->Timeout = timeout;
  request->RetryTime = retryOnce;
  request->PostForm = std::move(postForm);
  // Shared between this call and the routine's frame, because the mark is read after the start,
  // when a routine that finished at once may already have destroyed its frame.
  auto start = std::make_shared<RoutineStart>();
  StartRoutineOrFail(RequestRoutine(request, start), request, start);
}

// The parameters are shared pointers taken by value so that the coroutine frame owns them;
// references would dangle once the starting call returns. RetryTime is counted down after each
// failure: 3 allows three attempts (3 to 2, 2 to 1, 1 to 0), and 0 or 1 allows a single one.
host::Routine HttpAccessor::RequestRoutine(std::shared_ptr<HttpRequestData> request,
                                           std::shared_ptr<RoutineStart> start) {
  // Must stay ahead of the first co_await. Set later, a routine that suspended would look refused,
  // and the callback would run once for the refusal and again for the reply.
  start->entered = true;
  const std::string log_url = host::http::UrlForLog(request->Url);
  // Locals that live across a suspension are declared outside the loop and waits are named
  // awaiters: temporaries in a co_await operand inside a loop are mishandled by some compilers.
  std::unique_ptr<host::http::PolledRequest> polled;
  for (;;) {
    // Built anew on each pass, since the previous attempt moved its request into the
    // PolledRequest.
    host::http::Request http;
    http.url = request->Url;
    if (request->PostForm) {
      http.method = "POST";
      http.body = request->PostForm->Encode();
      http.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    }
    polled = std::make_unique<host::http::PolledRequest>(std::move(http));
    // The lambda holds a plain pointer; polled owns the object and is not reset until the wait is
    // over, so the pointer stays valid for each Poll.
    host::http::PolledRequest* attempt = polled.get();
    host::Until finished([attempt] { return attempt->Poll(); });
    co_await finished;
    auto result = RoutineResult(request, polled->response());
    // Releases the finished attempt before the callback or the next pass. RoutineResult has
    // already taken what it needs from the response.
    polled.reset();
    // Only 200 ends the loop as a success. Another status, for example 204, takes the failure path
    // and uses up an attempt.
    if (result->Status == 200) {
      QLog::Log("[key-path]HttpAccessor PlinthWebRequest Success {0} status: {1}", log_url,
                result->Status);
      CallBack(*result);
      co_return;
    }
    QLog::LogWarning(
        "[key-path]HttpAccessor PlinthWebRequest:{0} error:{1} httpError:{2} netError:{3} "
        "retryTime:{4}",
        log_url, result->Error, result->Status >= 400, result->Status == 0, request->RetryTime);
    --request->RetryTime;
    // The last failed result is the one delivered; failures before it are only logged.
    if (request->RetryTime <= 0) {
      CallBack(*result);
      co_return;
    }
  }
}

void HttpAccessor::StartRequestPost(const std::string& url, const std::string& content,
                                    const std::map<std::string, std::string>& ParamsList,
                                    HttpCallback callback, int timeout) {
  auto request = std::make_shared<HttpRequestData>();
  request->Url = url;
  request->Callback = std::move(callback);
  request->Timeout = timeout;
  request->RetryTime = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  for (const auto& [name, value] : ParamsList) {
    // A colon in a name would move the point where the name ends, and CR or LF would begin another
    // header line. Values may contain colons. A refused entry is left out and the request still
    // goes ahead with the others.
    if (name.empty() || name.find_first_of("\r\n:") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos) {
      QLog::LogError("HttpAccessor PlinthWebPost refused header {0}", name);
      continue;
    }
    headers.emplace_back(name, value);
  }
  auto start = std::make_shared<RoutineStart>();
  StartRoutineOrFail(PostRoutine(request, content, std::move(headers), start), request, start);
}

// The body and headers are taken by value, so they live in the coroutine frame and the caller's
// strings may go away while the request is pending. There is no loop: one attempt, one callback,
// whatever the status.
host::Routine HttpAccessor::PostRoutine(std::shared_ptr<HttpRequestData> request,
                                        std::string content,
                                        std::vector<std::pair<std::string, std::string>> headers,
                                        std::shared_ptr<RoutineStart> start) {
  start->entered = true;
  const std::string log_url = host::http::UrlForLog(request->Url);
  host::http::Request http;
  http.method = "POST";
  http.url = request->Url;
  http.headers = std::move(headers);
  // Logs the size and not the text, and has to come before content is moved into the request
  // below.
  QLog::Log("[key-path]HttpAccessor PlinthWebPost url:{0} content:{1}", log_url,
            std::to_string(content.size()) + " bytes");
  http.body = std::move(content);
  auto polled = std::make_unique<host::http::PolledRequest>(std::move(http));
  host::http::PolledRequest* attempt = polled.get();
  host::Until finished([attempt] { return attempt->Poll(); });
  co_await finished;
  auto result = RoutineResult(request, polled->response());
  polled.reset();
  if (result->Status == 200) {
    QLog::Log("[key-path]HttpAccessor PlinthWebPost Success {0} status: {1}", log_url,
              result->Status);
  } else {
    QLog::LogWarning(
        "[key-path]HttpAccessor PlinthWebPost:{0} error:{1} httpError:{2} netError:{3} "
        "retryTime:{4}",
        log_url, result->Error, result->Status >= 400, result->Status == 0, request->RetryTime);
  }
  CallBack(*result);
}

int32_t HttpAccessor::StartRequestGetEx(std::shared_ptr<HttpRequestData> request) {
  if (!request) return -1;
  // The Id is written before the push, because a worker may take the request as soon as the lock
  // is released. Ids count up from 0, so -1 cannot be mistaken for one of the first ids; it marks
  // a null request.
  request->Id = _requestId++;
  QLog::Log("[key-path]HttpAccessor Request Enqueue {0}", host::http::UrlForLog(request->Url));
  {
    std::lock_guard lock(_httpThreadRequestLocker);
    RequestQueue.push_back(request);
  }
  // Set after the lock is released, so the woken worker does not run straight into a held mutex.
  DownloadEvent.Set();
  return request->Id;
}

int64_t HttpAccessor::GetByteDownloaded(int32_t /*requestId*/) const { return 0; }

void HttpAccessor::EnqueueResponse(std::shared_ptr<HttpRequestResult> result) {
  if (!result) return;
  std::lock_guard lock(_httpThreadResponseLocker);
  QLog::Log("HttpAccessor Response Enqueue url: {0} status: {1}",
            host::http::UrlForLog(result->Url), result->Status);
  ResponseQueue.push_back(std::move(result));
  // Raised after the push and inside the lock, so the count matches the queue whenever the lock is
  // free. The release order pairs with the acquire load in OnUpdate.
  response_count_.fetch_add(1, std::memory_order_release);
}

void HttpAccessor::OnUpdate() {
  // A cheap test for the usual empty frame. A result added just after the load is found by a later
  // call, and the queue is checked again under the lock before it is used.
  if (response_count_.load(std::memory_order_acquire) == 0) return;
  std::shared_ptr<HttpRequestResult> result;
  {
    std::lock_guard lock(_httpThreadResponseLocker);
    if (ResponseQueue.empty()) return;
    // The result is moved out and the lock dropped before the callback runs. A callback may call
    // HttpUploadFile, which locks the same non-recursive mutex in EnqueueResponse.
    result = std::move(ResponseQueue.front());
    ResponseQueue.pop_front();
    response_count_.fetch_sub(1, std::memory_order_relaxed);
  }
  const auto& request = result->Request;
  // The worker has already lowered RetryTime for this failure. Starting from 2, the first failure
  // leaves 1 and is queued again; the second leaves 0 and reaches the callback.
  if (result->Error.empty() || !request || request->RetryTime <= 0) {
    CallBack(*result);
    return;
  }
  QLog::Log("[KeyPath]HttpAccessor Retry Request :{0}", host::http::UrlForLog(request->Url));
  // Goes to the back of the request queue under a new Id, so the result delivered in the end
  // carries the Id of its last attempt, not the one first returned to the caller.
  StartRequestGetEx(request);
}

void HttpAccessor::OnDestroy() {
  QLog::Log("HttpAccessor OnDestroy");
  StopWorkers();
}

// Does not wait for the threads; joining is left to the destructor. The flag is cleared before the
// wake-up, since a worker woken earlier would find it still true and go back to waiting.
void HttpAccessor::StopWorkers() {
  _threadStartFlag = false;
  // A request in progress ends now, also one waiting for its reply; idle workers wake at once.
  stop_.Stop();
  DownloadEvent.WakeAll();
}

// Returns null at once on an empty queue instead of waiting, so the lock is held only for the pop
// and not during a transfer.
std::shared_ptr<HttpRequestData> HttpAccessor::TakeRequest() {
  std::lock_guard lock(_httpThreadRequestLocker);
  if (RequestQueue.empty()) return nullptr;
  auto request = std::move(RequestQueue.front());
  RequestQueue.pop_front();
  return request;
}

void HttpAccessor::WorkerLoop(int index) {
  QLog::Log("HttpRequest Thread {0} Start", index);
  // One client per thread, reused for successive requests and not shared with other workers.
  host::http::BlockingClient client;
  while (_threadStartFlag) {
    auto request = TakeRequest();
    if (!request) {
      // Sleeps until a Set or for at most 200 ms, then looks at the queue again. Because the queue
      // is checked before each wait, several requests signalled close together are still all
      // picked up.
      DownloadEvent.WaitFor(kIdleWaitMs, _threadStartFlag);
      continue;
    }
    request->ThreadId = index;
    const std::string log_url = host::http::UrlForLog(request->Url);
    host::http::Request http;
    http.url = request->Url;
    // A limit on connecting and on a stalled reply, not on the whole transfer: a slow but steady
    // reply completes.
    const int limit_ms = request->Timeout > 0 ? request->Timeout : kDefaultWorkerTimeoutMs;
    http.connect_timeout_ms = limit_ms;
    http.stall_timeout_ms = limit_ms;
    http.stop = &stop_;
    if (request->PostForm) {
      http.method = "POST";
      http.body = request->PostForm->Encode();
      http.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    }
    QLog::Log("[key-path]HttpAccessor StartRequestInThread {0}", log_url);

    auto result = std::make_shared<HttpRequestResult>();
    result->Id = request->Id;
    result->Url = request->Url;
    result->Callback = request->Callback;
    result->Request = request;
    try {
      host::http::Response reply = client.Perform(http);
      // Success here means neither kind of error, a wider test than the exact 200 of the routines.
      // Error then stays empty, which is what OnUpdate goes by.
      if (reply.network_error() || reply.http_error()) {
        const std::string message = reply.network_error() ? reply.error : StatusError(reply.status);
        if (reply.stopped) {
          QLog::Log("StartRequestInThread:http request stopped {0}", log_url);
        } else {
          QLog::LogWarning("StartRequestInThread:http request WebException {0} error {1}", log_url,
                           message);
        }
        // A protocol error keeps its reply code; no reply at all counts as 404.
        result->Status = reply.http_error() ? reply.status : 404;
        result->Error = message;
        result->Content = std::move(reply.body);
        --request->RetryTime;
      } else {
        result->Status = reply.status;
        result->Content = std::move(reply.body);
      }
    } catch (const std::exception& e) {
      QLog::LogWarning("StartRequestInThread:http request Exception {0} error {1}", log_url,
                       e.what());
      result->Status = 404;
      result->Error = e.what();
      --request->RetryTime;
    }
    EnqueueResponse(std::move(result));
  }
}

// Checks the names first, then reads the whole file into memory, then joins the parts: the form
// fields in the order given, the file last. Refused text therefore costs no file access.
std::optional<HttpAccessor::Multipart> HttpAccessor::BuildMultipart(
    const std::string& file, const std::string& paramName, const std::string& contentType,
    const HttpNameValues& nvc) const {
  // Only the last path component is sent and logged, not the local directory.
  const std::string base_name = std::filesystem::path(file).filename().string();
  for (const auto& [name, value] : nvc) {
    if (HasHeaderBreaker(name)) {
      QLog::LogError("HttpUploadFile refused field name with CR, LF or quote");
      return std::nullopt;
    }
  }
  if (HasHeaderBreaker(paramName) || HasHeaderBreaker(contentType) || HasHeaderBreaker(base_name)) {
    QLog::LogError(
        "HttpUploadFile refused field name, content type or file name with CR, LF or quote");
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    QLog::LogError("HttpUploadFile cannot open {0}", base_name);
    return std::nullopt;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    QLog::LogError("HttpUploadFile cannot read {0}", base_name);
    return std::nullopt;
  }

  std::ostringstream hex;
  hex << std::hex << static_cast<uint64_t>(ticks_());
  Multipart m;
  // The boundary is 27 dashes and the clock in hex, so a tick value of 255 ends in "ff". Each
  // delimiter line in the body puts two more dashes in front, and the closing one also adds two
  // behind.
  m.boundary = std::string(27, '-') + hex.str();
  const std::string boundary_line = "\r\n--" + m.boundary + "\r\n";
  for (const auto& [name, value] : nvc) {
    m.body += boundary_line;
    // The blank line after the header separates it from the value. The value has no line break of
    // its own after it, because the next delimiter begins with CR LF.
    m.body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value;
  }
  m.body += boundary_line;
  m.body += "Content-Disposition: form-data; name=\"" + paramName + "\"; filename=\"" + base_name +
            "\"\r\nContent-Type: " + contentType + "\r\n\r\n";
  m.body += bytes;
  m.body += "\r\n--" + m.boundary + "--\r\n";
  return m;
}

// The return value tells whether the upload was attempted, not whether the server accepted it: a
// 500 reply or a network error still returns true and shows only in the result's Error.
bool HttpAccessor::HttpUploadFile(const std::string& url, const std::string& file,
                                  const std::string& paramName, const std::string& contentType,
                                  const HttpNameValues& nvc, HttpCallback callback) {
  const std::string log_url = host::http::UrlForLog(url);
  QLog::Log("Uploading {0} to {1}", std::filesystem::path(file).filename().string(), log_url);
  auto result = std::make_shared<HttpRequestResult>();
  result->Url = url;
  result->Callback = callback;
  result->Request = std::make_shared<HttpRequestData>();
  result->Request->Callback = callback;
  result->Request->Url = url;

  // Without a callback nothing is queued and no Id is used. With one, the result waits for
  // OnUpdate, so the callback does not run inside this call, even when the file cannot be opened.
  auto deliver = [&] {
    if (!callback) return;
    result->Id = GetRequestId();
    EnqueueResponse(result);
  };

  auto multipart = BuildMultipart(file, paramName, contentType, nvc);
  if (!multipart) {
    result->Error = "upload not made: bad file or form text";
    deliver();
    return false;
  }
  host::http::Request http;
  http.method = "POST";
  http.url = url;
  http.timeout_ms = kUploadTimeoutMs;
  http.body = std::move(multipart->body);
  // The header has to name the very boundary used in the body, so both come from the same
  // Multipart and one reading of the clock.
  http.headers.emplace_back("Content-Type", "multipart/form-data; boundary=" + multipart->boundary);

  host::http::BlockingClient client;
  host::http::Response reply = client.Perform(http);
  result->Status = reply.status;
  result->Content = std::move(reply.body);
  if (reply.network_error()) {
    QLog::LogWarning("Error uploading file :{0}", reply.error);
    result->Error = reply.error;
  } else if (reply.status != 200) {
    result->Error = StatusError(reply.status);
  }
  deliver();
  return true;
}

}  // namespace orv
