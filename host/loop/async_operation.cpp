/*
 * Completes an operation once and passes it to its callbacks, each run behind a catch.
 */
#include "host/loop/async_operation.h"

#include <exception>
#include <string>
#include <utility>

#include "host/log/host_log.h"

namespace orv::host {
namespace {

void Run(const std::function<void(AsyncOperation&)>& cb, AsyncOperation& op) {
  try {
    cb(op);
  } catch (const std::exception& e) {
    HostLog::LogException(std::string("AsyncOperation completion callback threw: ") + e.what());
  } catch (...) {
    HostLog::LogException("AsyncOperation completion callback threw");
  }
}

}  // namespace

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
  if (!callback) return;
  if (done_) {
    Run(callback, *this);
    return;
  }
  completed_.push_back(std::move(callback));
}

void AsyncOperation::Complete() {
  if (done_) return;
  done_ = true;
  progress_ = 1.0f;
  // Moved to a local first: done_ is already set, so a callback that attaches another has it run
  // at once instead of growing the vector being walked.
  auto callbacks = std::move(completed_);
  completed_.clear();
  for (const auto& cb : callbacks) Run(cb, *this);
}

}  // namespace orv::host
