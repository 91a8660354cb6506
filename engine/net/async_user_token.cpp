/*
 * Cuts the received byte stream into frames and passes each body on, keeping an incomplete rest
 * for the next call.
 */
#include "engine/net/async_user_token.h"

namespace orv {

std::string NetEndPoint::ToString() const {
  return (ipv6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

bool AsyncUserToken::AppendReceived(std::span<const uint8_t> bytes, const FrameSink& sink,
                                    int32_t* bad_length) {
  // Held while the sink runs, so the sink must not call AppendReceived or Buffered on this token:
  // the mutex is not recursive.
  std::lock_guard<std::mutex> lock(buffer_mu_);
  Buffer.Append(bytes);
  for (;;) {
    std::span<const uint8_t> body;
    switch (Buffer.Next(&body, bad_length)) {
      case host::native::FrameCutter::Status::kFrame:
        sink(body);
        break;
      case host::native::FrameCutter::Status::kNeedMore:
        return true;
      case host::native::FrameCutter::Status::kBadLength:
        return false;
    }
  }
}

size_t AsyncUserToken::Buffered() const {
  std::lock_guard<std::mutex> lock(buffer_mu_);
  return Buffer.buffered();
}

}  // namespace orv
