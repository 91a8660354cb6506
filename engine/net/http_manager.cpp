/*
 * Setters gather the state of a request, and the firing methods turn it into a call on
 * HttpAccessor or the host activity. The same parameter list serves as query, form fields, headers
 * or upload values, depending on the method fired. ReplyHandler and FileWriter copy what they need
 * into the callback they return, which turns the later result into a Lua call. Firing clears
 * nothing, so the next request on the same object starts from the same fields.
 */
#include "engine/net/http_manager.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/net/http_accessor.h"
#include "host/activity/host_activity.h"
#include "host/files/files.h"
#include "host/http/http_client.h"
#include "host/lua/stack.h"

namespace orv {
namespace {

// Characters of a UTF-8 text (code points), the length Lua callbacks receive.
int CharCount(const std::string& s) {
  int n = 0;
  // UTF-8 continuation bytes have 10 as their top two bits and are skipped: "é" is C3 A9, only C3
  // counts, so its length is 1.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

void CallLua(const host::lua::FunctionRef& fn, int code, const std::string& text, bool flag) {
  if (fn) fn.Call(code, text, CharCount(text), flag);
}

}  // namespace

void HttpManager::SetConnectTimeOut(int seconds) { connect_time_out_ = seconds * 1000; }

// A repeated key is overwritten in place, so keys stay unique and keep their first position: a=1,
// b=2, a=3 leaves a=3, b=2.
void HttpManager::Put(Pairs& pairs, const std::string& key, const std::string& value) {
  for (auto& [k, v] : pairs) {
    if (k == key) {
      v = value;
      return;
    }
  }
  pairs.emplace_back(key, value);
}

void HttpManager::SetParams(const std::string& key, const std::string& value) {
  Put(m_params_list, key, value);
}

void HttpManager::SetUpLoadPath(const std::string& param_name, const std::string& path) {
  paramName = param_name;
  upload_path = path;
}

void HttpManager::SetUploadFilePath(const std::string& key, const std::string& value) {
  Put(m_upload_file_path_list, key, value);
}

std::string HttpManager::GetUploadFilePathByKey(const std::string& key) const {
  for (const auto& [k, v] : m_upload_file_path_list) {
    if (k == key) return v;
  }
  return {};
}

std::string HttpManager::BuildQueryUrl() const {
  return host::http::AppendQuery(url_, m_params_list);
}

void HttpManager::AsyncHttpGetRequest() {
  const std::string url = BuildQueryUrl();
  QLog::Log("call java DoGetRequest1");
  // The host answers its GETs in request order, each answer to the oldest waiting callback; a
  // request the host could not take never answers, so it queues no callback.
  try {
    host::Activity::CallVoid("DoGetRequest", {url});
    CommonProxy::SetHttpCallBack(call_back);
  } catch (const host::ActivityError& e) {
    QLog::LogError("HttpManager.AsyncHttpGetRequest: the host cannot make the request {0}: {1}",
                   url, e.what());
  }
}

HttpCallback HttpManager::ReplyHandler() const {
  // The callback set now answers this request, whatever is set later.
  return [fn = call_back, url = url_](const HttpRequestResult& r) {
    // Only 200 is success. A 204, for instance, takes the error path, which hands over r.Error and
    // not the body.
    if (r.Status == 200) {
      CallLua(fn, 1, r.Content, true);
      return;
    }
    QLog::Log("AsyncHttpResponse {0} error: {1}", host::http::UrlForLog(url), r.Error);
    CallLua(fn, -1, r.Error, true);
  };
}

HttpCallback HttpManager::FileWriter() const {
  return [fn = call_back, url = url_, dir = download_path](const HttpRequestResult& r) {
    if (r.Status != 200) {
      CallLua(fn, -1, r.Error, false);
      return;
    }
    std::string base = host::http::UrlForLog(url);
    const auto slash = base.rfind('/');
    // "x/y/pack.zip" gives "pack.zip"; a text ending in a slash gives an empty name, which leaves
    // path empty and ends in the error branch.
    const std::string name = slash == std::string::npos ? base : base.substr(slash + 1);
    const std::string path = name.empty() || name == "." || name == ".."
                                 ? std::string()
                                 : Util::GetWritablePath(dir + "/" + name);
    std::string error;
    // Both failures fall through to the shared log and callback at the end, while success returns
    // first and gives Lua the bare name, not the full path.
    if (path.empty()) {
      error = "no safe file name in " + base;
    } else if (!host::AtomicWrite(path, r.Buffer, &error)) {
      QLog::Log("WriteFile error   file[{0}]   error[{1}]", path, error);
    } else {
      CommonProxy::UnloadUnusedAssets(1);
      CallLua(fn, 1, name, true);
      return;
    }
    QLog::LogError("HttpManager write-file failed: {0}", error);
    CallLua(fn, -1, error, false);
  };
}

void HttpManager::AsyncHttpRequest() {
  std::optional<HttpForm> form;
  std::string url = url_;
  if (m_is_post) {
    // The form exists even when there are no parameters, so an empty post still differs from a
    // GET, which passes no form.
    form.emplace();
    for (const auto& [k, v] : m_params_list) form->AddField(k, v);
  } else {
    url = BuildQueryUrl();
  }
  HttpAccessor::Instance().StartRequestGetEx(url,
                                             is_write_file_mode ? FileWriter() : ReplyHandler(),
                                             connect_time_out_, m_retry_conut, std::move(form));
}

void HttpManager::AsyncHttpPost(const std::string& content) {
  // The map sorts the headers by key, so insertion order is lost here. Put keeps keys unique, so
  // no parameter is dropped. The write-file mode is not consulted on this path.
  std::map<std::string, std::string> headers(m_params_list.begin(), m_params_list.end());
  HttpAccessor::Instance().StartRequestPost(url_, content, headers, ReplyHandler(),
                                            connect_time_out_);
}

void HttpManager::StartToUploadFile() {
  // A request refused by this check or the next one never starts, and the Lua callback is not
  // called for it.
  if (url_.empty()) {
    QLog::LogError("url is null, please check your parament");
    return;
  }
  if (upload_path.empty() && paramName.empty()) {
    QLog::LogError("upload_path is null, please check your parament");
    return;
  }
  if (contentType.empty()) {
    QLog::LogWarning(
        "Warning : content-type is null, it make causes a mistake,  please check your parament");
  }
  HttpNameValues nvc(m_params_list.begin(), m_params_list.end());
  HttpAccessor::Instance().HttpUploadFile(url_, upload_path, paramName, contentType, nvc,
                                          ReplyHandler());
}

}  // namespace orv
