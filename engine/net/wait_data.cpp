/*
 * Keeps the bodies in one byte stream, each behind a rebuilt length prefix, and lets the frame
 * cutter find the boundaries again when they are taken.
 */
#include "engine/net/wait_data.h"

namespace orv {

void WaitData::Add(std::span<const uint8_t> body) {
  const uint32_t n = static_cast<uint32_t>(body.size());
  // Low byte first: a body of 300 bytes starts with 44, 1, 0, 0.
  const uint8_t prefix[host::native::kFrameHeaderSize] = {
      static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
      static_cast<uint8_t>(n >> 24)};
  std::lock_guard<std::mutex> lock(mu_);
  // Both appends share one lock, so no reader sees a prefix without its body.
  frames_.Append(prefix);
  frames_.Append(body);
}

bool WaitData::Take(std::string* body) {
  std::lock_guard<std::mutex> lock(mu_);
  std::span<const uint8_t> next;
  if (frames_.Next(&next) != host::native::FrameCutter::Status::kFrame) return false;
  body->assign(reinterpret_cast<const char*>(next.data()), next.size());
  return true;
}

size_t WaitData::Count() const {
  std::lock_guard<std::mutex> lock(mu_);
  return frames_.buffered();
}

}  // namespace orv
