#pragma once
// The list's rectangular clip: the toolkit's rect mask with an id that the clipped particle
// items (ClipItem) share, and an optional companion 3D mask object destroyed with it. Main
// thread only.

#include <memory>

#include "host/scene/scene_object.h"
#include "host/ui/rect_mask_2d.h"

namespace orv {

class RectClip : public host::RectMask2D {
 public:
  RectClip() = default;
  RectClip(const RectClip& other) = default;

  int id() const { return m_ID; }
  void SetId(int v) { m_ID = v; }
  void Refresh() {}

  std::shared_ptr<host::SceneObject> m_Mask3D;

  void OnDestroy() override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<RectClip>(*this);
  }

 private:
  int m_ID = 1;
};

}  // namespace orv
