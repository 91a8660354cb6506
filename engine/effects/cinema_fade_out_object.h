#pragma once
// CinemaFadeOutObject: fades a cinematic character's alpha from `mBeginAlpha` to `mEndAlpha`
// over `mDuration` seconds with the transparent character shader, then disables itself.
// Template data: {"mBeginAlpha": f, "mEndAlpha": f, "mDuration": s}. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/math/color.h"
#include "host/render/material.h"
#include "host/scene/component.h"

namespace orv {

class CinemaFadeOutObject : public host::Component {
 public:
  float mBeginAlpha = 0;
  float mEndAlpha = 1;
  float mDuration = 2;
  float mDeltaAlpha = 0;
  host::Color mOriginalColor = host::Color::white();
  float mCurAlpha = 0;
  float mCurDuration = 0;
  bool mOpened = false;
  std::vector<std::shared_ptr<host::Material>> materials;

  void SetArg(float beginAlpha, float endAlpha, float duration);

  void Start() override;
  void Update() override;
  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<CinemaFadeOutObject>(*this);
  }

 private:
  void WriteAlpha(float alpha);
};

}  // namespace orv
