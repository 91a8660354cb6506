#pragma once
// EffectNWayMotion: the effect-control component that repeats an effect's motion in n directions.
// For now the repeat count (`DirectionWay`) that effect pools and templates match on; the motion
// itself comes with the cinematic behaviours. Template data: {"DirectionWay": n}. Main thread.
#include <memory>
#include <string>
#include <string_view>

#include "host/scene/component.h"
#include "host/scene/scene_object.h"

namespace orv {

class EffectNWayMotion : public host::Component {
 public:
  int DirectionWay = 0;

  // The first one on the object or its descendants, inactive ones included; none without one.
  static std::shared_ptr<EffectNWayMotion> FindFirst(const std::shared_ptr<host::SceneObject>& obj);

  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<EffectNWayMotion>(*this);
  }
};

// Registers the effect components that templates name ("EffectNWayMotion").
void RegisterEffectComponentTypes();

}  // namespace orv
