#pragma once
// EffectControlParameters: drives the material values "_QiangDu", "_HeatTime" and "_HeatForce"
// of the first material below its object along three curves, from the moment it is enabled.
// Template data: {"QiangDu": [[t, v], ...], "HeatTime": [...], "HeatForce": [...]} (keys with
// straight tangents of 0). Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/anim/animation_curve.h"
#include "host/render/material.h"
#include "host/scene/component.h"

namespace orv {

class EffectControlParameters : public host::Component {
 public:
  int QiangDuId = -1;
  int HeatTimeId = -1;
  int HeatForceId = -1;
  float m_TimeKey = -1;
  std::shared_ptr<host::Material> m_Material;
  std::optional<host::AnimationCurve> QiangDu;
  std::optional<host::AnimationCurve> HeatTime;
  std::optional<host::AnimationCurve> HeatForce;

  void Start() override;
  void OnEnable() override { m_TimeKey = -1; }
  void Update() override;
  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<EffectControlParameters>(*this);
  }
};

}  // namespace orv
