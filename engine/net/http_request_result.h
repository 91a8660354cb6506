#pragma once
// One outcome of an HttpAccessor request: made on the thread that ran the request and handed to
// the main thread, where the callback reads it. Every request gets exactly one outcome; Error is
// empty when the transfer succeeded.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/net/http_request_data.h"

namespace orv {

class HttpRequestResult {
 public:
  int32_t Id = 0;
  std::string Url;
  int32_t Status = 0;
  std::string Content;  // the body as text (bytes kept as they came, UTF-8 expected)
  std::string Buffer;   // the body as bytes (routine roads only)
  std::string Error;
  HttpCallback Callback;
  std::shared_ptr<HttpRequestData> Request;
};

}  // namespace orv
