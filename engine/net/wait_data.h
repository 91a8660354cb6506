#pragma once
// The whole frames a Client has received and the main thread has not taken yet, as wire bytes
// (length prefix and body). The completion thread adds each frame as it is cut; the connection
// manager's pump takes them, in order, once per frame. Locked on itself: any thread.

#include <cstddef>
#include <mutex>
#include <span>
#include <string>

#include "host/native/frame_cutter.h"

namespace orv {

class WaitData {
 public:
  // Appends the frame of `body`.
  void Add(std::span<const uint8_t> body);
  // Moves the body of the first frame into *body; false when no whole frame waits.
  bool Take(std::string* body);
  // Bytes waiting.
  size_t Count() const;
  bool Empty() const { return Count() == 0; }

 private:
  mutable std::mutex mu_;
  host::native::FrameCutter frames_;  // guarded by mu_; holds only whole, checked frames
};

}  // namespace orv
