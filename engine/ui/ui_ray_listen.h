#pragma once
// An invisible graphic that makes an object, or an enlarged area around it, catch pointer rays:
// transparent, with an always empty mesh, so it draws nothing but is hit while its ray-target
// flag is on. Main thread only.

#include <memory>

#include "host/ui/graphic.h"
#include "host/ui/rect_transform.h"

namespace orv {

class UIRayListen : public host::Graphic {
 public:
  // A child "UIRayListen" of the parent's object carrying a UIRayListen; null for a null parent.
  static std::shared_ptr<UIRayListen> Create(const std::shared_ptr<host::RectTransform>& parent);

  // The target's size delta and local scale, at anchored position 0.
  void InilizeByTarget(const std::shared_ptr<host::RectTransform>& target);
  // Local scale (multiple, multiple, 1).
  void ExpandEventRange(float multiple);
  void OpenRay(bool open) { SetRaycastTarget(open); }
  bool GetRayStatu() const { return raycastTarget(); }
  std::shared_ptr<host::RectTransform> ObjectRect();

  void OnEnable() override;
  void OnPopulateMesh(host::VertexHelper& vh) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UIRayListen>(*this); }

 private:
  std::weak_ptr<host::RectTransform> m_ObjectRect;
};

}  // namespace orv
