#pragma once
// ModelEffectManager: installs the occlusion scan on a camera. Nothing in the engine starts it;
// the logic or a tool may. Single instance (Singleton). Main thread only.
#include <memory>

#include "engine/effects/model_transparent_effect.h"
#include "engine/foundation/singleton.h"

namespace orv {

class ModelEffectManager : public Singleton<ModelEffectManager> {
 public:
  // With a camera object: its scanner (added when missing), recorded, scanning for mainRole.
  void StartRayScan(const std::shared_ptr<host::SceneObject>& camera,
                    const std::shared_ptr<host::SceneObject>& mainRole);

  std::shared_ptr<ModelTransparentEffect> _modelTransparentEffect;
};

}  // namespace orv
