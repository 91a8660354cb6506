#pragma once
// ChainLightingFx: draws a lightning chain from its object to a target (a position, or a
// transform plus an offset) through the first line renderer on its object or below it. The
// point count follows the distance times the segment factor, between 3 and maxLength; inner
// points lie along the aim with a jitter of up to `noise` on each axis. Effects get it through
// ParticleInstance::SetLightningEffect. Assets may set "data": {"dir": [x, y, z],
// "segmentFactor": n, "noise": f, "startBoltWidth": f, "endBoltWidth": f}. Main thread only.
#include <memory>
#include <string>
#include <string_view>

#include "host/math/color.h"
#include "host/math/vector3.h"
#include "host/render/line_renderer.h"
#include "host/scene/component.h"
#include "host/scene/transform.h"

namespace orv {

class ChainLightingFx : public host::Component {
 public:
  host::Vector3 targetPos;
  std::shared_ptr<host::Transform> targetTrans;
  host::Vector3 offsetPos;
  float startBoltWidth = 0.15f;
  float endBoltWidth = 0.15f;
  float noise = 0.1f;
  int segmentFactor = 5;
  host::Color color = host::Color::blue();
  std::shared_ptr<host::LineRenderer> lineRenderer;
  int length = 0;
  static inline int maxLength = 15;
  float sectionLen = 0;
  // Zero unless the asset gives one; while zero the chain aims at its target every frame.
  host::Vector3 dir;
  std::shared_ptr<host::Transform> cachedTransform;

  void SetChainTarget(const host::Vector3& pos, const std::shared_ptr<host::Transform>& trans,
                      const host::Vector3& offset);
  void SetChainArg(const host::Color& c, float startWidth, float endWidth, int segmentFac,
                   float noiseFac);

  void Start() override;
  void Update() override;
  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<ChainLightingFx>(*this);
  }

 private:
  void UpdateLength();
  void ApplyLook();
};

}  // namespace orv
