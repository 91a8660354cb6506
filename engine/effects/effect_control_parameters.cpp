/*
 * Plays up to three animation curves into float properties of one material. OnDeserialize data
 * fills the curves, Start picks the material, and Update moves a clock forward and writes the
 * curve values at that time. The clock is set back on each enable, so the curves run again from
 * their beginning.
 */
#include "engine/effects/effect_control_parameters.h"

#include "host/loop/time.h"
#include "host/particles/particle_system.h"
#include "host/render/renderer.h"
#include "host/render/shader.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"

namespace orv {

void EffectControlParameters::Start() {
  auto obj = gameObject();
  if (!obj) return;
  // A particle system's materials are those of the renderer on its object, which the renderer
  // walk below finds as well; the first material wins.
  for (const auto& r : obj->GetComponentsInChildren<host::Renderer>(true)) {
    for (const auto& m : r->sharedMaterials()) {
      if (m) {
        m_Material = m;
        return;
      }
    }
  }
}

void EffectControlParameters::Update() {
  if (QiangDuId == -1) {
    QiangDuId = host::Shader::PropertyToID("_QiangDu");
    HeatTimeId = host::Shader::PropertyToID("_HeatTime");
    HeatForceId = host::Shader::PropertyToID("_HeatForce");
  }
  // The value -1 marks a fresh enable, so the first frame samples the curves at exactly 0: with
  // frames of 0.02 s the clock goes -1, 0, 0.02, 0.04.
  m_TimeKey = m_TimeKey == -1 ? 0 : m_TimeKey + host::Time::deltaTime();
  if (!m_Material) return;
  if (QiangDu) m_Material->SetFloat(QiangDuId, QiangDu->Evaluate(m_TimeKey));
  if (HeatTime) m_Material->SetFloat(HeatTimeId, HeatTime->Evaluate(m_TimeKey));
  if (HeatForce) m_Material->SetFloat(HeatForceId, HeatForce->Evaluate(m_TimeKey));
}

bool EffectControlParameters::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const auto data = host::TemplateAssets::ParseData(arg, "EffectControlParameters");
  auto curve = [&](const char* key, std::optional<host::AnimationCurve>& out) {
    auto it = data.find(key);
    // A missing or non-array entry keeps the curve as it was; an empty array still sets one,
    // without keys.
    if (it == data.end() || !it->is_array()) return;
    host::AnimationCurve c;
    for (const auto& k : *it)
      if (k.is_array() && k.size() == 2 && k[0].is_number() && k[1].is_number())
        c.AddKey(k[0].get<float>(), k[1].get<float>());
    out = std::move(c);
  };
  curve("QiangDu", QiangDu);
  curve("HeatTime", HeatTime);
  curve("HeatForce", HeatForce);
  return true;
}

}  // namespace orv
