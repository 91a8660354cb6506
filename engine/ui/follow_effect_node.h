#pragma once
// Keeps an effect node at a container's local position plus an offset, every frame. Configured on
// window templates ("OnDeserialize": {"m_Container": "<path>", "m_Effnode": "<path>",
// "m_Eff_Offect": [x, y, z]}, paths below the template root, "" the root itself, resolved once the
// template is built).
// Holds both transforms weakly: they live in the same window. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/math/vector3.h"
#include "host/scene/component.h"
#include "host/ui/rect_transform.h"

namespace orv {

class FollowEffectNode : public host::Component {
 public:
  std::weak_ptr<host::RectTransform> m_Container;
  std::weak_ptr<host::RectTransform> m_Effnode;
  host::Vector3 m_Eff_Offect;

  void Update() override;
  bool OnMessage(std::string_view method, const std::string& arg) override;
  void RemapCopiedReferences(const host::TransformCopyMap& map) override;
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<FollowEffectNode>(*this);
  }

 private:
  // The paths of the template data, until the template is built.
  std::optional<std::string> container_path_;
  std::optional<std::string> effnode_path_;
};

}  // namespace orv
