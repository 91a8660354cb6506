/*
 * Keeps one scene object and one component of the requested type ready for reuse: a living pair of
 * the right type is only switched on again, anything else is replaced.
 */
#include "engine/ui_lists/ugui_asset_identify.h"

#include "engine/ui_lists/usrt_asset_identify.h"
#include "host/scene/component_registry.h"

namespace orv {

void USRTAssetIdentify::EnsureRegistered() {
  if (!host::ComponentRegistry::Contains(kTypeName)) {
    host::ComponentRegistry::Register<USRTAssetIdentify>(kTypeName);
  }
}

void UGUIAssetIdentify::Initlize(const std::string& motex_t) {
  if (!host::Alive(m_Entity)) {
    m_Entity = host::SceneObject::Create();
    // A component remembered from a dead object must not take part in the type check below.
    m_MoteEntity.reset();
  }
  const bool same =
      host::Alive(m_MoteEntity) && host::ComponentRegistry::NameOf(*m_MoteEntity) == motex_t;
  if (!same) {
    if (m_MoteEntity) host::Object::DestroyImmediate(m_MoteEntity);
    m_MoteEntity = m_Entity->AddComponent(motex_t);
  }
  if (m_MoteEntity) m_MoteEntity->SetEnabled(true);
  m_Entity->SetActive(true);
}

void UGUIAssetIdentify::release() {
  if (host::Alive(m_MoteEntity)) m_MoteEntity->SetEnabled(false);
  if (host::Alive(m_Entity)) m_Entity->SetActive(false);
}

}  // namespace orv
