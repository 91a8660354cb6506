/*
 * Transfers pictures in two steps: a Start method checks its input and prepares the request data
 * at once, then hands a coroutine to the runner in HttpAccessor::StartYieldletFunc. The coroutines
 * are static and own copies of what they need, so they wait on a PolledExchange and report through
 * their own callback without touching the UploadFile object again. Parameters given to SetParams
 * stay set for later transfers; an upload sends them as form fields, a download as the query
 * string.
 */
#include "engine/net/upload_file.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "engine/log/q_log.h"
#include "engine/net/http_accessor.h"
#include "host/files/files.h"
#include "host/http/http_client.h"
#include "host/image/image_codec.h"
#include "host/lua/stack.h"

namespace orv {
namespace {

// Compares whole path components, so "a/../b.png" is caught while "a..b.png" passes.
bool HasDotDot(const std::string& path) {
  for (const auto& part : std::filesystem::path(path)) {
    if (part == "..") return true;
  }
  return false;
}

// One request polled from a routine: `co_await finished`, then read the reply. Lives in the
// routine's frame (the wait refers to it, so it never moves).
struct PolledExchange {
  explicit PolledExchange(host::http::Request http)
      : request(std::move(http)), finished([this] { return request.Poll(); }) {}
  // Declaring these also suppresses the implicit move, which keeps the `this` captured by the
  // lambda valid.
  PolledExchange(const PolledExchange&) = delete;
  PolledExchange& operator=(const PolledExchange&) = delete;

  // The transport error, else the failing HTTP status; empty when the request succeeded.
  std::string Error() const {
    const host::http::Response& reply = request.response();
    if (!reply.error.empty()) return reply.error;
    return reply.http_error() ? "HTTP status " + std::to_string(reply.status) : std::string();
  }

  // Declared before `finished`, whose lambda polls it: members are built in this order and
  // destroyed in reverse, so the wait never outlives the request.
  host::http::PolledRequest request;
  host::Until finished;
};

void Start(host::Routine routine) {
  if (HttpAccessor::StartYieldletFunc) {
    HttpAccessor::StartYieldletFunc(std::move(routine));
  } else {
    QLog::LogError("UploadFile no routine runner");
  }
}

}  // namespace

// Keys stay unique and keep the order of their first insertion; setting a key again only replaces
// its value in place.
void UploadFile::SetParams(const std::string& key, const std::string& value) {
  for (auto& [k, v] : m_params_list) {
    if (k == key) {
      v = value;
      return;
    }
  }
  m_params_list.emplace_back(key, value);
}

void UploadFile::StartUploadFile(const std::string& url, const std::string& fileName,
                                 host::lua::FunctionRef callBack) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    QLog::LogWarning("Warning file:{0} is null",
                     std::filesystem::path(fileName).filename().string());
    return;
  }
  // The whole file is held in memory. The extra parentheses around the first iterator stop the
  // line from being parsed as a function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const auto& [k, v] : m_params_list) {
    // The name is placed inside a quoted header value, where a quote would end it early and a line
    // break would start another header line.
    if (k.find_first_of("\r\n\"") != std::string::npos) {
      QLog::LogError("UploadFile refused field name with CR, LF or quote");
      if (callBack) callBack.Call(false, std::string("bad form field name"));
      return;
    }
  }
  // The receiver splits the body at the boundary, so it must not occur in the picture bytes; a
  // random 64-bit number makes that very unlikely.
  std::mt19937_64 rng(std::random_device{}());
  std::ostringstream hex;
  hex << std::hex << rng();
  const std::string boundary = "orv-boundary-" + hex.str();
  std::string body;
  for (const auto& [k, v] : m_params_list) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + k + "\"\r\n\r\n" + v +
            "\r\n";
  }
  // The picture is the last part, so the boundary after it carries two extra dashes that end the
  // form. With boundary B, parts open with "--B" and the body closes with "--B--".
  body += "--" + boundary +
          "\r\nContent-Disposition: form-data; name=\"myFile\"; filename=\"head.jpg\"\r\n"
          "Content-Type: image/jpg\r\n\r\n" +
          bytes + "\r\n--" + boundary + "--\r\n";
  UploadCallback = std::move(callBack);
  Start(UploadRoutine(url, boundary, std::move(body), UploadCallback));
}

// The parameters are taken by value because a coroutine outlives the call that started it;
// references to the caller's strings would dangle after the first wait.
host::Routine UploadFile::UploadRoutine(std::string url, std::string boundary, std::string body,
                                        host::lua::FunctionRef callback) {
  host::http::Request http;
  http.method = "POST";
  http.url = url;
  http.body = std::move(body);
  http.headers.emplace_back("Content-Type", "multipart/form-data; boundary=" + boundary);
  PolledExchange exchange(std::move(http));
  co_await exchange.finished;
  // Refers into `exchange`, which lives in the coroutine frame, so it stays valid until the
  // routine ends.
  const host::http::Response& reply = exchange.request.response();
  std::string error = exchange.Error();
  if (!error.empty()) {
    QLog::LogWarning("UploadFile error : {0}", error);
    if (callback) callback.Call(false, error);
  } else {
    QLog::Log("UploadFile : {0}", std::to_string(reply.body.size()) + " bytes");
    if (callback) callback.Call(true);
  }
  callback.Release();
}

void UploadFile::StartDownLoadFile(const std::string& url, host::lua::FunctionRef callback,
                                   const std::string& downLoadPath) {
  const std::string full = host::http::AppendQuery(url, m_params_list);
  DownloadCallback = std::move(callback);
  DownloadPath = downLoadPath;
  if (downLoadPath.empty() || HasDotDot(downLoadPath)) {
    QLog::LogError("DownLoadFile refused path {0}", downLoadPath);
    if (DownloadCallback) DownloadCallback.Call(false, std::string("bad download path"));
    DownloadCallback.Release();
    return;
  }
  Start(DownloadRoutine(full, downLoadPath, DownloadCallback));
}

host::Routine UploadFile::DownloadRoutine(std::string url, std::string path,
                                          host::lua::FunctionRef callback) {
  host::http::Request http;
  http.url = url;
  PolledExchange exchange(std::move(http));
  co_await exchange.finished;
  const host::http::Response& reply = exchange.request.response();
  std::string error = exchange.Error();
  if (!error.empty()) {
    QLog::LogWarning("DownLoadFile error : {0}  url : {1}", error, host::http::UrlForLog(url));
  } else if (auto picture = host::image::Decode(reply.body); !picture) {
    error = "reply holds no picture";
    QLog::LogWarning("DownLoadFile error : {0}  url : {1}", error, host::http::UrlForLog(url));
  } else {
    // The match is case-sensitive and looks anywhere in the path: "a.png" gives PNG, "a.PNG" gives
    // JPEG.
    const bool png = path.find(".png") != std::string::npos;
    const std::string bytes =
        png ? host::image::EncodePng(*picture) : host::image::EncodeJpeg(*picture);
    // Selects the is_directory overload that does not throw; a failed query counts as "no folder"
    // and ends in the same error. A bare file name has an empty parent and skips the test.
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // The picture goes into a folder the game made; none is created for it.
    if (bytes.empty() || (!parent.empty() && !std::filesystem::is_directory(parent, ec))) {
      error = "cannot write " + path;
    } else if (std::string why; !host::AtomicWrite(path, bytes, &why)) {
      error = "cannot write " + path + ": " + why;
    }
    if (!error.empty()) {
      QLog::LogError("DownLoadFile error : {0}  url : {1}", error, host::http::UrlForLog(url));
    }
  }
  // Called after the write has finished, so the script can open the file as soon as it gets true.
  if (callback) {
    if (error.empty()) {
      callback.Call(true);
    } else {
      callback.Call(false, error);
    }
  }
  callback.Release();
}

}  // namespace orv
