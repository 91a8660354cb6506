/*
 * Joins the form's fields into one encoded text.
 */
#include "engine/net/http_request_data.h"

#include "host/http/http_client.h"

namespace orv {

std::string HttpForm::Encode() const {
  std::string out;
  for (const auto& [name, value] : fields_) {
    // Even an empty name leaves "=" in out, so the next field gets its separator.
    if (!out.empty()) out.push_back('&');
    out += host::http::QueryEncode(name);
    out.push_back('=');
    out += host::http::QueryEncode(value);
  }
  return out;
}

}  // namespace orv
