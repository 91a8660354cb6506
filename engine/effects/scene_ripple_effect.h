#pragma once
// SceneRippleEffect: an expanding ripple ring on the material of its mesh renderer. Init (called
// by the asset) swaps in the ripple shader and starts the ring; each frame the ring spreads at a
// damped speed until it passes radius + ring width, then the component disables itself and puts
// the old shader back (in test mode it starts again instead). Speeds and distances are per
// frame. Template data: {"testMode": bool}. Main thread only.
#include <memory>
#include <string>
#include <string_view>

#include "host/render/material.h"
#include "host/render/shader.h"
#include "host/scene/component.h"

namespace orv {

class SceneRippleEffect : public host::Component {
 public:
  float maxWaveSpeed = 0;
  float minWaveSpeed = 0.01f;
  float dampSpeed = 0.0015f;
  float waveIntensity = 0;
  float ringWidth = 0;
  float radius = 0;
  float curWaveSpeed = 0;
  float pastDistance = 0;
  float endDistance = 0;
  std::shared_ptr<host::Shader> oldShader;
  std::shared_ptr<host::Material> material;
  bool testMode = false;

  void Init(float centerX, float centerY, float intensity, float width, float r, float maxSpeed,
            float minSpeed, float damp);

  void Update() override;
  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<SceneRippleEffect>(*this);
  }

 private:
  void WriteShape();
};

}  // namespace orv
