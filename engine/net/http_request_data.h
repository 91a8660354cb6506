#pragma once
// One HTTP request as every road of HttpAccessor carries it, and the form of text fields a request
// may post. Plain values; a request is shared (std::shared_ptr) between its attempts so a retry
// sees the attempts left. Made and read on the main thread, except that a worker sets ThreadId
// and RetryTime while it runs the request (the main thread does not touch it meanwhile).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv {

class HttpRequestResult;

// Text fields of a form post, in insertion order; AddField keeps duplicates like a web form does.
class HttpForm {
 public:
  void AddField(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
  }
  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
  // "name=value&..." with names and values percent-encoded (application/x-www-form-urlencoded).
  std::string Encode() const;

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

using HttpCallback = std::function<void(const HttpRequestResult&)>;

class HttpRequestData {
 public:
  int32_t Id = 0;
  int32_t ThreadId = 0;
  std::string Url;
  int32_t Timeout = 0;  // milliseconds
  std::optional<HttpForm> PostForm;
  int32_t RetryTime = 0;
  HttpCallback Callback;
};

}  // namespace orv
