#include "host/render/line_renderer.h"

#include <algorithm>
#include <string>

#include "host/log/host_log.h"

namespace orv::host {
namespace {

bool InRange(int index, int count, const char* who) {
  if (index >= 0 && index < count) return true;
  HostLog::LogError(std::string("LineRenderer.") + who + ": index " + std::to_string(index) +
                    " out of bounds (" + std::to_string(count) + " positions)");
  return false;
}

}  // namespace

void LineRenderer::SetPositionCount(int count) {
  positions_.resize(static_cast<size_t>(std::max(count, 0)), Vector3::zero());
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
  if (InRange(index, positionCount(), "SetPosition")) positions_[index] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
  return InRange(index, positionCount(), "GetPosition") ? positions_[index] : Vector3::zero();
}

}  // namespace orv::host
