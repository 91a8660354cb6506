/*
 * Loads a body's flags from template data, keeping the current value of any field that is absent
 * or of the wrong type.
 */
#include "host/physics/rigidbody.h"

#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"

namespace orv::host {

bool Rigidbody::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const nlohmann::json j = TemplateAssets::ParseData(arg, "Rigidbody");
  if (auto it = j.find("isKinematic"); it != j.end() && it->is_boolean())
    kinematic_ = it->get<bool>();
  if (auto it = j.find("useGravity"); it != j.end() && it->is_boolean()) gravity_ = it->get<bool>();
  // The mask 126 equals FreezeAll and drops undefined bits: 131 becomes 2, FreezePositionX.
  if (auto it = j.find("constraints"); it != j.end() && it->is_number_integer())
    constraints_ = static_cast<RigidbodyConstraints>(it->get<int>() & 126);
  return true;
}

bool Rigidbody::ConflictsWith(const Component& existing) const {
  return IsKind<Rigidbody>(existing);
}

}  // namespace orv::host
