/*
 * Stretches a line renderer from its owner to a target and redraws it with fresh random jitter on
 * each update. Start finds the renderer and caches the transform, and Update does nothing until
 * both are there. Update first lets UpdateLength refresh the target and the point count, then
 * writes the first, inner and last points. Target changes are stored for the next Update, while
 * look changes reach an existing renderer at once.
 */
#include "engine/effects/chain_lighting_fx.h"

#include <algorithm>
#include <cstdint>

#include "engine/log/q_log.h"
#include "host/math/mathf.h"
#include "host/math/random.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"

namespace orv {

// A non-null trans wins over pos: UpdateLength then overwrites targetPos with the transform's
// position plus offset. With a null trans, pos is used as given and offset is ignored.
void ChainLightingFx::SetChainTarget(const host::Vector3& pos,
                                     const std::shared_ptr<host::Transform>& trans,
                                     const host::Vector3& offset) {
  targetPos = pos;
  targetTrans = trans;
  offsetPos = offset;
}

void ChainLightingFx::SetChainArg(const host::Color& c, float startWidth, float endWidth,
                                  int segmentFac, float noiseFac) {
  color = c;
  startBoltWidth = startWidth;
  endBoltWidth = endWidth;
  segmentFactor = segmentFac;
  noise = noiseFac;
  // Before Start there may be no renderer; the values wait in the fields and Start applies them.
  if (lineRenderer) ApplyLook();
}

void ChainLightingFx::ApplyLook() {
  lineRenderer->SetStartWidth(startBoltWidth);
  lineRenderer->SetEndWidth(endBoltWidth);
  lineRenderer->SetStartColor(color);
  lineRenderer->SetEndColor(color);
}

void ChainLightingFx::Start() {
  auto obj = gameObject();
  if (obj) {
    auto renderers = obj->GetComponentsInChildren<host::LineRenderer>(true);
    // A renderer assigned beforehand stays in place when the search finds none.
    if (!renderers.empty()) lineRenderer = renderers.front();
  }
  if (!lineRenderer) {
    QLog::LogWarning("ChainLightingFx need a lineRender on scenode, no lineRender found!!");
    return;
  }
  ApplyLook();
  lineRenderer->SetPositionCount(length);
  lineRenderer->SetShadowCastingMode(host::ShadowCastingMode::Off);
  lineRenderer->SetReceiveShadows(false);
  lineRenderer->SetUseWorldSpace(true);
  cachedTransform = transform();
}

void ChainLightingFx::UpdateLength() {
  if (targetTrans) targetPos = targetTrans->position() + offsetPos;
  const float distance = host::Vector3::Distance(cachedTransform->position(), targetPos);
  const int n = host::Mathf::RoundToInt(distance * static_cast<float>(segmentFactor));
  if (n == length) return;
  // At factor 5, a distance of 2 gives 10 points and sections of 2 / 9, about 0.22. A distance of
  // 10 asks for 50 points and is cut to maxLength.
  length = std::min(n, maxLength);
  // Three points leave one inner point to jitter and keep the divisor length - 1 above zero.
  if (length <= 2) length = 3;
  lineRenderer->SetPositionCount(length);
  sectionLen = distance / static_cast<float>(length - 1);
}

void ChainLightingFx::Update() {
  if (!lineRenderer || !cachedTransform) return;
  UpdateLength();
  const host::Vector3 from = cachedTransform->position();
  // When both positions coincide there is no direction to look in, so the rotation stays.
  if (targetPos != from) cachedTransform->LookAt(targetPos);
  const int count = lineRenderer->positionCount();
  if (count <= 0) return;
  host::Vector3 aim = dir;
  // The fallback goes into the local aim, so dir stays zero and the direction is worked out again
  // next time.
  if (aim == host::Vector3::zero()) aim = (targetPos - from).normalized();
  lineRenderer->SetPosition(0, from);
  for (int i = 1; i < count - 1; ++i) {
    const host::Vector3 jitter(host::Random::RangeF(-noise, noise),
                               host::Random::RangeF(-noise, noise),
                               host::Random::RangeF(-noise, noise));
    lineRenderer->SetPosition(i, from + aim * (static_cast<float>(i) * sectionLen) + jitter);
  }
  // Both end points are written without jitter, so the chain stays attached to its owner and its
  // target.
  lineRenderer->SetPosition(count - 1, targetPos);
}

// Entries that are absent or of the wrong type leave their fields unchanged.
bool ChainLightingFx::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const auto data = host::TemplateAssets::ParseData(arg, "ChainLightingFx");
  auto number = [&](const char* key, float& out) {
    if (auto it = data.find(key); it != data.end() && it->is_number()) out = it->get<float>();
  };
  // The clamp works on 64 bits before the cast, so a huge number becomes 1048576 instead of being
  // cut to some other int; a negative one becomes 0.
  if (auto it = data.find("segmentFactor"); it != data.end() && it->is_number_integer())
    segmentFactor = static_cast<int>(std::clamp<int64_t>(it->get<int64_t>(), 0, 1 << 20));
  number("noise", noise);
  number("startBoltWidth", startBoltWidth);
  number("endBoltWidth", endBoltWidth);
  if (auto it = data.find("dir"); it != data.end() && it->is_array() && it->size() == 3 &&
                                  (*it)[0].is_number() && (*it)[1].is_number() &&
                                  (*it)[2].is_number())
    dir = host::Vector3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
  return true;
}

}  // namespace orv
