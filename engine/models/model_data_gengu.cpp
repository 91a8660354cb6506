// The model's chain of bone lights: one light-point component on its object, built by
// OpenGenGuSystem, raised by LightenByLevel, removed by CloseGenGuSystem and by the reset.
#include <string>

#include "engine/log/q_log.h"
#include "engine/models/gen_gu_light_fx.h"
#include "engine/models/model_data.h"

namespace orv {

void ModelData::OpenGenGuSystem(const std::string& boneNameStr, const std::string& unactiveFx,
                                const std::string& activeFx, const std::string& prepareFx,
                                const std::string& lightFx, const std::string& lineFx,
                                float lineWidth, int level, int maxLevel) {
  auto obj = GetInstanceObj();
  if (!obj) {
    QLog::LogWarning("OpenGenGuSystem: Invalid InstanceObj, sceneKey = {0}", mSceneKey);
    return;
  }
  GetEffectComponent(mGenGuComponent, obj)
      ->SetArg(shared_from_this(), boneNameStr, unactiveFx, activeFx, prepareFx, lightFx, lineFx,
               lineWidth, level, maxLevel);
}

void ModelData::LightenByLevel(int level) {
  if (host::Alive(mGenGuComponent)) mGenGuComponent->LightenByLevel(level);
}

// The component lets go of this model at once: its own destruction comes at the end of the frame,
// when the pool may already have handed this model to another id.
void ModelData::CloseGenGuSystem() {
  if (host::Alive(mGenGuComponent)) {
    mGenGuComponent->Destroy();
    host::Object::Destroy(mGenGuComponent);
  }
  mGenGuComponent.reset();
}

}  // namespace orv
