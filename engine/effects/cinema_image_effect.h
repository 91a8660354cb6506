#pragma once
// CinemaImageEffect: the base of the camera effects cinematic assets carry: at start it disables
// itself unless the platform supports image effects and its shader exists and is supported; its
// material is made from the shader on first use (not saved, hidden) and destroyed as soon as the
// component is disabled. Main thread only.
#include <memory>

#include "host/render/material.h"
#include "host/render/shader.h"
#include "host/scene/component.h"

namespace orv {

class CinemaImageEffect : public host::Component {
 public:
  std::shared_ptr<host::Shader> shader;

  // Made from the shader on first use; none without a shader.
  const std::shared_ptr<host::Material>& material();

  void Start() override;
  void OnDisable() override;

 protected:
  virtual bool CheckSupport();
  virtual void ReleaseMaterial();

  std::shared_ptr<host::Material> mMaterial;
};

}  // namespace orv
