/*
 * Guards indexed access to the line's points and fills the renderer from template data. The
 * indexed getter and setter share one range check, which logs a bad index before the vector is
 * touched. Loading lets Renderer read its own fields first, then takes the points, the count, and
 * last the widths, colours and flags; the count must follow the points because it trims or extends
 * them.
 */
#include "host/render/line_renderer.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "host/log/host_log.h"
#include "host/scene/template_assets.h"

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

bool LineRenderer::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const auto data = TemplateAssets::ParseData(arg, "LineRenderer");
  ReadRendererData(data);
  if (auto it = data.find("positions"); it != data.end() && it->is_array()) {
    std::vector<Vector3> points;
    points.reserve(std::min<size_t>(it->size(), kMaxDataPositions));
    for (const auto& p : *it) {
      // Checked before the push, so exactly kMaxDataPositions points load without a message; the
      // first one beyond them logs once and ends the loop.
      if (points.size() == kMaxDataPositions) {
        HostLog::LogError("LineRenderer on '" + name() + "': positions past " +
                          std::to_string(kMaxDataPositions) + " dropped");
        break;
      }
      points.push_back(TemplateAssets::ReadVector3(p));
    }
    positions_ = std::move(points);
  }
  // Works on the list as it now stands: three positions with a count of 2 keep the first two, and
  // with a count of 5 gain two at the origin. The number is read as 64 bits so that the range test
  // comes before the narrowing to int.
  if (auto it = data.find("positionCount"); it != data.end() && it->is_number_integer()) {
    const int64_t n = it->get<int64_t>();
    if (n < 0 || n > kMaxDataPositions)
      HostLog::LogError("LineRenderer on '" + name() + "': positionCount " + std::to_string(n) +
                        " is outside 0.." + std::to_string(kMaxDataPositions) + "; kept " +
                        std::to_string(positionCount()));
    else
      SetPositionCount(static_cast<int>(n));
  }
  TemplateAssets::Read(data, "startWidth", start_width_);
  TemplateAssets::Read(data, "endWidth", end_width_);
  TemplateAssets::Read(data, "startColor", start_color_);
  TemplateAssets::Read(data, "endColor", end_color_);
  TemplateAssets::Read(data, "useWorldSpace", use_world_space_);
  TemplateAssets::Read(data, "loop", loop_);
  return true;
}

}  // namespace orv::host
