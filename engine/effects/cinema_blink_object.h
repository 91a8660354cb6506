#pragma once
// CinemaBlinkObject: blinks a cinematic character by raising "_intensity" of its materials from
// `fromIntensity` towards `toIntensity` along sin(time) for `duration` seconds of unscaled time.
// Template data: {"duration": s, "toIntensity": f}. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/render/material.h"
#include "host/scene/component.h"

namespace orv {

class CinemaBlinkObject : public host::Component {
 public:
  float duration = 0.3f;
  float accuTime = 0;
  float fromIntensity = 1;
  float toIntensity = 6;
  std::vector<std::shared_ptr<host::Material>> materials;

  void SetArg(float dur, float to);
  void SetEnable(bool on);

  void Start() override;
  void Update() override;
  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<CinemaBlinkObject>(*this);
  }
};

}  // namespace orv
