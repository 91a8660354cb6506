#include "host/http/http_client.h"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "host/text/ascii.h"

namespace orv::host::http {
namespace {

std::atomic<int> g_max_host_connections{0};

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Everything one transfer needs to outlive its curl_easy_perform / multi run.
struct Transfer {
  Request request;
  Response* response = nullptr;
  curl_slist* header_list = nullptr;
  char error_buffer[CURL_ERROR_SIZE] = {};
  bool too_large = false;
  bool sink_refused = false;
  bool stopped = false;
  std::size_t received = 0;

  ~Transfer() { curl_slist_free_all(header_list); }
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new reply (after a redirect or a 100 Continue): only the last one's headers count.
    t->response->headers.clear();
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    t->response->headers.emplace_back(std::string(text::Trim(line.substr(0, colon))),
                                      std::string(text::Trim(line.substr(colon + 1))));
  }
  return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  t->received += n;
  if (t->request.max_body_bytes != 0 && t->received > t->request.max_body_bytes) {
    t->too_large = true;
    return 0;
  }
  if (t->request.on_body) {
    if (!t->request.on_body(data, n)) {
      t->sink_refused = true;
      return 0;
    }
    return n;
  }
  t->response->body.append(data, n);
  return n;
}

// libcurl calls it while bytes flow and about once a second while they do not; a stop that finds
// the transfer waiting wakes it (StopSignal::Stop), so it gets here at once.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->request.stop == nullptr || !t->request.stop->stopped()) return 0;
  t->stopped = true;
  return 1;
}

void Configure(CURL* easy, Transfer& t) {
  const Request& r = t.request;
  curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(easy, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!r.ca_file.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, r.ca_file.c_str());
  curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, r.follow_redirects ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  if (r.timeout_ms > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeout_ms));
  if (r.connect_timeout_ms > 0)
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.connect_timeout_ms));
  if (r.stall_timeout_ms > 0) {
    // Below 1 byte per second over the whole window means nothing arrived in it.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>((r.stall_timeout_ms + 999) / 1000));
  }
  if (r.decode_content) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  if (r.receive_buffer_bytes > 0)
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(r.receive_buffer_bytes));
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.error_buffer);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  if (r.stop != nullptr) {
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
  }

  if (r.method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (r.method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    if (r.method == "POST" || !r.body.empty()) {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.data());
    }
    if (r.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
  }

  // No "Expect: 100-continue" round trip: servers that ignore it cost a second per upload.
  t.header_list = curl_slist_append(t.header_list, "Expect:");
  for (const auto& [name, value] : r.headers) {
    std::string line = name + ": " + value;
    if (value.empty()) line = name + ";";  // curl's way of sending an empty header
    t.header_list = curl_slist_append(t.header_list, line.c_str());
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.header_list);
}

void Finish(CURL* easy, CURLcode code, Transfer& t) {
  Response& resp = *t.response;
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  resp.status = static_cast<int>(status);
  char* effective = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
    resp.effective_url = effective;
  resp.stopped = t.stopped;
  if (code == CURLE_OK) {
    resp.error.clear();
  } else if (t.stopped) {
    resp.error = "transfer stopped";
  } else if (t.too_large) {
    resp.error = "reply larger than " + std::to_string(t.request.max_body_bytes) + " bytes";
  } else if (t.sink_refused) {
    resp.error = "reply body refused by its receiver";
  } else if (t.error_buffer[0] != '\0') {
    resp.error = t.error_buffer;
  } else {
    resp.error = curl_easy_strerror(code);
  }
}

// The multi handle of one thread and the transfers running on it.
struct Multi {
  CURLM* handle = nullptr;
  int applied_limit = -1;
  std::unordered_map<CURL*, PolledRequest::State*> running;

  Multi() {
    GlobalInit();
    handle = curl_multi_init();
  }
  ~Multi() { curl_multi_cleanup(handle); }

  void ApplyLimit() {
    const int limit = g_max_host_connections.load(std::memory_order_relaxed);
    if (limit != applied_limit) {
      curl_multi_setopt(handle, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(limit));
      applied_limit = limit;
    }
  }
  void Perform();
};

Multi& ThreadMulti() {
  thread_local Multi multi;
  return multi;
}

}  // namespace

struct PolledRequest::State {
  Transfer transfer;
  CURL* easy = nullptr;
  bool* done = nullptr;
};

void Multi::Perform() {
  ApplyLimit();
  int still_running = 0;
  curl_multi_perform(handle, &still_running);
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(handle, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    CURL* easy = msg->easy_handle;
    const CURLcode code = msg->data.result;
    auto it = running.find(easy);
    if (it == running.end()) continue;
    PolledRequest::State* state = it->second;
    running.erase(it);
    Finish(easy, code, state->transfer);
    curl_multi_remove_handle(handle, easy);
    *state->done = true;
  }
}

std::optional<std::string> Response::Header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    if (text::EqualsIgnoreCase(n, name)) return v;
  }
  return std::nullopt;
}

void SetMaxConnectionsPerHost(int n) { g_max_host_connections.store(n < 0 ? 0 : n); }

std::string UrlEncode(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string QueryEncode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const std::size_t run = s.find('%', i);
    const std::size_t end = run == std::string_view::npos ? s.size() : run;
    out += UrlEncode(s.substr(i, end - i));
    if (end == s.size()) break;
    const bool encoded = end + 2 < s.size() &&
                         std::isxdigit(static_cast<unsigned char>(s[end + 1])) &&
                         std::isxdigit(static_cast<unsigned char>(s[end + 2]));
    out += encoded ? "%" : "%25";
    i = end;
  }
  return out;
}

std::string AppendQuery(std::string url,
                        const std::vector<std::pair<std::string, std::string>>& params) {
  bool first = true;
  for (const auto& [k, v] : params) {
    url += first ? "?" : "&";
    first = false;
    url += QueryEncode(k) + "=" + QueryEncode(v);
  }
  return url;
}

std::string UrlForLog(std::string_view url) {
  const auto cut = url.find_first_of("?#");
  std::string_view base = url.substr(0, cut);
  // Drop user information ("scheme://user:pass@host").
  const auto scheme = base.find("://");
  if (scheme != std::string_view::npos) {
    const auto host_start = scheme + 3;
    const auto slash = base.find('/', host_start);
    const auto at = base.substr(0, slash).rfind('@');
    if (at != std::string_view::npos && at > host_start) {
      return std::string(base.substr(0, host_start)) + std::string(base.substr(at + 1));
    }
  }
  return std::string(base);
}

void StopSignal::Stop() {
  stopped_.store(true);
  std::lock_guard<std::mutex> g(mutex_);
  for (void* multi : running_) curl_multi_wakeup(static_cast<CURLM*>(multi));
}

void StopSignal::Attach(void* multi) {
  std::lock_guard<std::mutex> g(mutex_);
  running_.push_back(multi);
}

void StopSignal::Detach(void* multi) {
  std::lock_guard<std::mutex> g(mutex_);
  std::erase(running_, multi);
}

BlockingClient::BlockingClient() {
  GlobalInit();
  easy_ = curl_easy_init();
  multi_ = curl_multi_init();
}

BlockingClient::~BlockingClient() {
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
  curl_easy_cleanup(static_cast<CURL*>(easy_));
}

namespace {

// Runs one transfer on its own multi handle until it ends or `stop` is stopped.
CURLcode RunToEnd(CURLM* multi, CURL* easy, Transfer& t) {
  StopSignal* stop = t.request.stop;
  auto stopped = [&] {
    if (stop == nullptr || !stop->stopped()) return false;
    t.stopped = true;
    return true;
  };
  if (stopped()) return CURLE_ABORTED_BY_CALLBACK;
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode code = CURLE_OK;
  for (;;) {
    int running = 0;
    const CURLMcode mc = curl_multi_perform(multi, &running);
    bool done = false;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
        code = msg->data.result;
        done = true;
      }
    }
    if (done) break;
    if (mc != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    if (stopped()) {
      code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  curl_multi_remove_handle(multi, easy);
  return code;
}

}  // namespace

Response BlockingClient::Perform(const Request& request) {
  Response response;
  CURL* easy = static_cast<CURL*>(easy_);
  CURLM* multi = static_cast<CURLM*>(multi_);
  if (easy == nullptr || multi == nullptr) {
    response.error = "curl_easy_init failed";
    return response;
  }
  // The multi handle keeps the connection cache, so a worker reuses its kept-alive connection.
  curl_easy_reset(easy);
  Transfer t;
  t.request = request;
  t.response = &response;
  Configure(easy, t);
  if (request.stop) request.stop->Attach(multi);
  const CURLcode code = RunToEnd(multi, easy, t);
  if (request.stop) request.stop->Detach(multi);
  Finish(easy, code, t);
  // The options point into t; clear them before t goes away.
  curl_easy_reset(easy);
  return response;
}

PolledRequest::PolledRequest(Request request) : state_(std::make_unique<State>()) {
  Multi& multi = ThreadMulti();
  state_->transfer.request = std::move(request);
  state_->transfer.response = &response_;
  state_->done = &done_;
  state_->easy = curl_easy_init();
  if (state_->easy == nullptr) {
    response_.error = "curl_easy_init failed";
    done_ = true;
    return;
  }
  Configure(state_->easy, state_->transfer);
  const CURLMcode added = curl_multi_add_handle(multi.handle, state_->easy);
  if (added != CURLM_OK) {
    response_.error = curl_multi_strerror(added);
    done_ = true;
    return;
  }
  multi.running[state_->easy] = state_.get();
}

PolledRequest::~PolledRequest() {
  if (!state_ || state_->easy == nullptr) return;
  Multi& multi = ThreadMulti();
  if (multi.running.erase(state_->easy) > 0) curl_multi_remove_handle(multi.handle, state_->easy);
  curl_easy_cleanup(state_->easy);
}

void PolledRequest::WaitForActivity(int timeout_ms) {
  Multi& multi = ThreadMulti();
  int fds = 0;
  curl_multi_poll(multi.handle, nullptr, 0, timeout_ms, &fds);
}

void PolledRequest::CloseIdleConnections() {
  Multi& multi = ThreadMulti();
  if (!multi.running.empty()) return;
  // A multi handle's connection cache goes with it; start over with a fresh one.
  curl_multi_cleanup(multi.handle);
  multi.handle = curl_multi_init();
  multi.applied_limit = -1;
}

bool PolledRequest::Poll() {
  if (!done_) ThreadMulti().Perform();
  return done_;
}

}  // namespace orv::host::http
