#pragma once
// CinemaDisolveEffect: dissolves every skinned mesh under its object: at start their materials
// get the dissolve shader and map, then every 0.033 s tick the threshold climbs by `detla` until
// it passes 1. SetArg(duration) sets the step so the climb takes about that long (animation
// events call it). Template data: {"dissolveTime": s}. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/math/vector4.h"
#include "host/render/material.h"
#include "host/scene/component.h"

namespace orv {

class CinemaDisolveEffect : public host::Component {
 public:
  float dissolveTime = 1;
  float timer = 0.33f;
  std::vector<std::shared_ptr<host::Material>> materials;
  host::Vector4 dissolveColorA{255, 255, 0, 255};
  host::Vector4 dissolveColorB{255, 0, 34, 255};
  float colorFactorA = 0.04f;
  float flyThreshold = 0.3f;
  float flyFactor = 3;
  float dissolveFactor = 0;
  float detla = 0;

  // A duration of 0 or below leaves the step as it was.
  void SetArg(float dur);

  void Start() override;
  void Update() override;
  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<CinemaDisolveEffect>(*this);
  }
};

}  // namespace orv
