/*
 * Builds a fan of copies of one child object. On enable, MakeFan resolves the child, stores an
 * inactive template of it and queues one rotation for each copy; Update then takes one rotation a
 * frame, clones the template and places the clone beside the child. m_IsCreated keeps a later
 * enable from building the fan again, while an enable that found no child leaves it unset, so the
 * next one tries once more.
 */
#include "engine/effects/effect_n_way_motion.h"

#include <algorithm>
#include <cstdint>

#include "engine/log/q_log.h"
#include "host/scene/object.h"
#include "host/scene/template_assets.h"

namespace orv {

std::shared_ptr<EffectNWayMotion> EffectNWayMotion::FindFirst(const ObjectPtr& obj) {
  if (!host::Alive(obj)) return nullptr;
  return obj->GetComponentInChildren<EffectNWayMotion>(true);
}

std::vector<float> EffectNWayMotion::FanYaws(float y, int n, bool spread, int spreadAngle) {
  std::vector<float> yaws;
  // A count of 0 (or below) would divide by zero: no copies. Past kMaxWays every further copy
  // would sit on an earlier one (the integer step is 0), so the fan stops there.
  if (n <= 0) return yaws;
  n = std::min(n, kMaxWays);
  if (spread) {
    // The step is a whole number of degrees. For 8 ways over 120 it is 15 and half is 7.5, so the
    // yaws run from y - 52.5 to y + 52.5 and none falls on y itself.
    const float step = static_cast<float>(spreadAngle / n);
    const float half = n % 2 == 0 ? step / 2 : 0;
    for (int i = 0; i < n; ++i)
      yaws.push_back(y + half + step * (static_cast<float>(i) - static_cast<float>(n) * 0.5f));
  } else {
    const int step = 360 / n;
    // Starts at 1 because the child itself already stands at y: 8 ways give 7 copies, at y + 45 up
    // to y + 315.
    for (int i = 1; i < n; ++i) yaws.push_back(static_cast<float>(step * i) + y);
  }
  return yaws;
}

bool EffectNWayMotion::AddToTemplatePool(const ObjectPtr& go) {
  if (!host::Alive(go)) return false;
  const std::string name = go->name() + "TemplateGO";
  if (m_FxTemplateMap.contains(name)) return false;
  auto self = gameObject();
  if (!self) return false;
  ObjectPtr tmpl;
  // A template child of that name that is already below the effect is used again instead of making
  // a second one.
  if (auto found = self->transform()->Find(name)) tmpl = found->gameObject();
  if (!tmpl) {
    tmpl = host::Object::Instantiate(go, self->transform());
    tmpl->SetName(name);
    tmpl->transform()->SetLocalPosition(go->transform()->localPosition());
    tmpl->transform()->SetLocalRotation(go->transform()->localRotation());
  }
  tmpl->SetActive(false);
  m_FxTemplateMap[name] = tmpl;
  return true;
}

EffectNWayMotion::ObjectPtr EffectNWayMotion::CloneFromTemplate(const std::string& name) {
  auto it = name.empty() ? m_FxTemplateMap.end() : m_FxTemplateMap.find(name);
  if (it == m_FxTemplateMap.end() || !host::Alive(it->second)) return nullptr;
  auto copy = host::Object::Instantiate(it->second);
  copy->SetName(name);
  return copy;
}

bool EffectNWayMotion::RecoverScenode(const TransformPtr& t, const host::Vector3& position,
                                      const host::Quaternion& rotation) {
  if (!t) return false;
  // The local pose is set after the parent, since it is relative to it. The object is switched on
  // last, so it becomes active already in place.
  t->SetParent(m_EffectRootTransform, false);
  t->SetLocalPosition(position);
  t->SetLocalRotation(rotation);
  if (auto obj = t->gameObject()) obj->SetActive(true);
  return true;
}

void EffectNWayMotion::OnEnable() {
  if (m_IsCreated) return;
  m_FxTemplateMap.clear();
  m_ChildEffectInfo.clear();
  MakeFan();
}

void EffectNWayMotion::MakeFan() {
  if (m_IsCreated) return;
  if (!WayChild && !wayChildPath_.empty()) WayChild = transform()->Find(wayChildPath_);
  if (!WayChild) {
    QLog::Log("WayChild is Null!");
    return;
  }
  // The object itself cannot be its own copy: each copy would fan out again.
  if (WayChild == transform()) {
    QLog::LogWarning("EffectNWayMotion: WayChild is the effect itself, no fan");
    return;
  }
  auto child = WayChild->gameObject();
  // The name is filled in before the template name is built: AddToTemplatePool derives its map key
  // from the child's name, and Update looks the template up by wayChildNameInTemplate, so both
  // must come out the same.
  if (child && child->name().empty()) child->SetName("WayRoot");
  wayChildNameInTemplate = (child ? child->name() : std::string("WayRoot")) + "TemplateGO";
  if (auto parent = WayChild->parent()) m_EffectRootTransform = parent;
  AddToTemplatePool(child);
  for (float yaw :
       FanYaws(WayChild->localEulerAngles().y, DirectionWay, UseSpreadDirection, SpreadAngle))
    m_ChildEffectInfo.push_back(host::Quaternion::Euler(0, yaw, 0));
  m_IsCreated = true;
}

void EffectNWayMotion::Update() {
  if (m_ChildEffectInfo.empty() || !WayChild) return;
  const host::Quaternion rotation = m_ChildEffectInfo.front();
  // The rotation is used up even if the clone fails, so a dead template empties the queue instead
  // of being tried forever.
  m_ChildEffectInfo.erase(m_ChildEffectInfo.begin());
  if (auto copy = CloneFromTemplate(wayChildNameInTemplate))
    RecoverScenode(copy->transform(), WayChild->localPosition(), rotation);
}

bool EffectNWayMotion::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const auto data = host::TemplateAssets::ParseData(arg, "EffectNWayMotion");
  if (auto it = data.find("DirectionWay"); it != data.end() && it->is_number_integer())
    DirectionWay = it->get<int>();
  if (auto it = data.find("SpreadAngle"); it != data.end() && it->is_number_integer())
    SpreadAngle = static_cast<int>(std::clamp<int64_t>(it->get<int64_t>(), -3600, 3600));
  if (auto it = data.find("UseSpreadDirection"); it != data.end() && it->is_boolean())
    UseSpreadDirection = it->get<bool>();
  if (auto it = data.find("WayChild"); it != data.end() && it->is_string())
    wayChildPath_ = it->get<std::string>();
  return true;
}

void EffectNWayMotion::RemapCopiedReferences(const host::TransformCopyMap& map) {
  // Clone copies these pointers as they are, so they still point into the source effect until they
  // are mapped to the copied transforms.
  if (WayChild) WayChild = map.Map(WayChild);
  if (m_EffectRootTransform) m_EffectRootTransform = map.Map(m_EffectRootTransform);
}

}  // namespace orv
