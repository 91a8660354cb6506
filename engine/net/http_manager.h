#pragma once
// The request object the Lua logic creates, fills with setters and fires: a GET with the
// parameters in the query (or a form POST of them), optionally written to a file; a raw text POST
// with the parameters as headers; a multipart upload of one file. Outcomes reach the Lua callback
// as (code, text, length, flag): 1 for a 200 reply, -1 otherwise. Each request keeps the callback
// that was set when it was fired, so a later request never takes over an earlier one's callback.
// Main thread only; the object lives as long as Lua holds it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/http_request_result.h"
#include "host/lua/ref.h"

namespace orv {

class HttpManager {
 public:
  HttpManager() = default;

  void SetConnectTimeOut(int connect_time_out_seconds);
  void SetUrl(const std::string& url) { url_ = url; }
  const std::string& GetUrl() const { return url_; }
  void SetRetryCount(int count) { m_retry_conut = count; }
  void SetIsPost(bool is_post) { m_is_post = is_post; }
  bool GetIsPost() const { return m_is_post; }
  void SetCallBackFunc(host::lua::FunctionRef call_back_fn) { call_back = std::move(call_back_fn); }
  void SetLoadPriority(int /*load_priority*/) {}
  void SetParams(const std::string& key, const std::string& value);
  void SetWriteFileMode(bool mode) { is_write_file_mode = mode; }
  void SetDownloadPath(const std::string& path) { download_path = path; }
  void SetContentType(const std::string& type) { contentType = type; }
  void SetUpLoadPath(const std::string& param_name, const std::string& path);
  void SetUploadFilePath(const std::string& key, const std::string& value);
  std::string GetUploadFilePathByKey(const std::string& key) const;

  void AsyncHttpRequest();
  void AsyncHttpPost(const std::string& content);
  void StartToUploadFile();
  // A GET the host activity performs ("DoGetRequest" with the query URL); its reply comes back as
  // the host message "HttpGetResponse"; the callback is handed to CommonProxy::SetHttpCallBack
  // once the host took the request (the receiver answers callbacks in request order).
  // Time-out and retry count are not used on this road.
  void AsyncHttpGetRequest();

  // url + "?k=v&k2=v2" in insertion order; keys and values percent-encoded unless URL-safe.
  std::string BuildQueryUrl() const;
  int connect_time_out() const { return connect_time_out_; }
  int retry_count() const { return m_retry_conut; }

 private:
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  static void Put(Pairs& pairs, const std::string& key, const std::string& value);
  HttpCallback ReplyHandler() const;
  HttpCallback FileWriter() const;

  int connect_time_out_ = 0;  // milliseconds
  std::string url_;
  bool m_is_post = false;
  host::lua::FunctionRef call_back;
  bool is_write_file_mode = false;
  std::string download_path;
  int m_retry_conut = 1;
  std::string upload_path;
  Pairs m_params_list;
  Pairs m_upload_file_path_list;
  std::string contentType;
  std::string paramName;
};

}  // namespace orv
