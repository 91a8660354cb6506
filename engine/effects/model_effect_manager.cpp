#include "engine/effects/model_effect_manager.h"

#include "engine/ui/plugin_static_function.h"

namespace orv {

// A second scanner on the same camera would take the first one's transparent look for the
// object's own and put it back, so the camera keeps one.
void ModelEffectManager::StartRayScan(const std::shared_ptr<host::SceneObject>& camera,
                                      const std::shared_ptr<host::SceneObject>& mainRole) {
  if (!host::Alive(camera)) return;
  _modelTransparentEffect = PluginStaticFunction::GetOrAdd<ModelTransparentEffect>(camera);
  _modelTransparentEffect->SetMainRole(mainRole);
}

}  // namespace orv
