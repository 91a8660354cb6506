#pragma once
// The camera of the UI root: an orthographic camera that sees only the render layer "UI", clears
// depth only (it draws over the cameras before it) and fills its parent's rectangle.
//
// One per object; needs a camera and a rect transform (added with it). Main thread only.

#include <memory>

#include "host/render/camera.h"
#include "host/scene/component.h"
#include "host/ui/rect_transform.h"

namespace orv {

class UGUICamera : public host::Component {
 public:
  // Null once the object is gone; sets the camera up on first use.
  std::shared_ptr<host::Camera> CurrentCamera();
  // Caches the camera and rect transform and gives the camera the UI settings; the camera object's
  // tag becomes its name ("UICamera").
  void InitlizeCamera();
  // Stretches the rect transform over its parent with a reset transform.
  void AdaptiveScreen();
  void SetClearFlags(host::CameraClearFlags flags);

  std::vector<host::RequiredComponent> RequiredComponents() const override;
  bool ConflictsWith(const Component& existing) const override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UGUICamera>(); }

 private:
  std::shared_ptr<host::Camera> m_CurrentCamera;
  std::shared_ptr<host::RectTransform> rectTransform;
};

}  // namespace orv
