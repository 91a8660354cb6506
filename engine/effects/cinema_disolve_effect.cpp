/*
 * Puts a dissolve shader on the skinned materials below the object and raises its threshold in
 * equal steps. Start gathers the materials and writes the starting parameters, SetArg sets the
 * step size, and Update applies one step per tick.
 */
#include "engine/effects/cinema_disolve_effect.h"

#include "engine/log/q_log.h"
#include "host/assets/builtin_resources.h"
#include "host/loop/time.h"
#include "host/render/shader.h"
#include "host/render/skinned_mesh_renderer.h"
#include "host/render/texture.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"

namespace orv {

void CinemaDisolveEffect::SetArg(float dur) {
  dissolveTime = dur;
  // Ticks come about 30 times a second, so a duration of 2 gives a step of 1/60.
  if (dur > 0) detla = 1 / (dur * 30);
}

void CinemaDisolveEffect::Start() {
  // A list that is already filled skips the whole setup, shader and parameters included.
  if (!materials.empty()) return;
  auto obj = gameObject();
  if (!obj) return;
  for (const auto& r : obj->GetComponentsInChildren<host::SkinnedMeshRenderer>(true))
    for (const auto& m : r->sharedMaterials())
      if (m) materials.push_back(m);
  auto shader = host::Shader::Find("K7/ModelEffect/DissolveEffect");
  auto map = host::BuiltinResources::LoadTexture("Textures/DissolveMap3");
  for (const auto& m : materials) {
    if (shader) m->SetShader(shader);
    m->SetTexture("_DissolveMap", map);
    m->SetFloat("_DissolveThreshold", 0);
    m->SetFloat("_ColorFactorA", colorFactorA);
    m->SetFloat("_FlyThreshold", flyThreshold);
    m->SetFloat("_FlyFactor", flyFactor);
    m->SetVector("_DissolveColorA", dissolveColorA);
    m->SetVector("_DissolveColorB", dissolveColorB);
  }
}

void CinemaDisolveEffect::Update() {
  timer -= host::Time::deltaTime();
  if (timer > 0) return;
  // The timer restarts from a fixed value without carrying over the overshoot, so a long frame
  // still makes one step.
  timer = 0.033f;
  // The test precedes the step, so the last threshold can pass 1: steps of 0.4 end at 1.2.
  if (dissolveFactor > 1) return;
  dissolveFactor += detla;
  for (const auto& m : materials) m->SetFloat("_DissolveThreshold", dissolveFactor);
}

bool CinemaDisolveEffect::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const auto data = host::TemplateAssets::ParseData(arg, "CinemaDisolveEffect");
  if (auto it = data.find("dissolveTime"); it != data.end() && it->is_number())
    dissolveTime = it->get<float>();
  return true;
}

}  // namespace orv
