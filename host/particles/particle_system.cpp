#include "host/particles/particle_system.h"

#include <algorithm>

#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"

namespace orv::host {

MinMaxCurve MinMaxCurve::Curve(std::vector<Vector2> keys, float multiplier) {
  MinMaxCurve c;
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Vector2& a, const Vector2& b) { return a.x < b.x; });
  c.keys_ = std::move(keys);
  c.multiplier_ = multiplier;
  return c;
}

float MinMaxCurve::Evaluate(float time) const {
  if (keys_.empty()) return constant_;
  if (time <= keys_.front().x) return keys_.front().y * multiplier_;
  if (time >= keys_.back().x) return keys_.back().y * multiplier_;
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Vector2& k) { return t < k.x; });
  const Vector2& b = *next;
  const Vector2& a = *(next - 1);
  const float span = b.x - a.x;
  const float f = span > 0 ? (time - a.x) / span : 1.0f;
  return (a.y + (b.y - a.y) * f) * multiplier_;
}

void ParticleSystem::SetMaxParticles(int count) {
  max_particles_ = std::max(count, 0);
  if (particleCount() > max_particles_) particles_.resize(max_particles_);
}

int ParticleSystem::GetParticles(std::vector<Particle>& buffer) const {
  const size_t n = std::min(buffer.size(), particles_.size());
  std::copy_n(particles_.begin(), n, buffer.begin());
  return static_cast<int>(n);
}

void ParticleSystem::SetParticles(std::vector<Particle> particles) {
  particles_ = std::move(particles);
  if (particleCount() > max_particles_) particles_.resize(max_particles_);
}

void ParticleSystem::Simulate(float t, bool with_children, bool restart) {
  if (restart) time_ = 0;
  time_ += t;
  if (!with_children || !sceneObject()) return;
  for (const auto& child : sceneObject()->GetComponentsInChildren<ParticleSystem>(true)) {
    if (child.get() == this) continue;
    if (restart) child->time_ = 0;
    child->time_ += t;
  }
}

bool ParticleSystem::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const auto data = TemplateAssets::ParseData(arg, "ParticleSystem");
  if (auto it = data.find("maxParticles"); it != data.end() && it->is_number_integer())
    SetMaxParticles(it->get<int>());
  if (auto it = data.find("simulationSpace"); it != data.end() && it->is_number_integer()) {
    const int s = it->get<int>();
    if (s >= 0 && s <= 2) simulation_space_ = static_cast<ParticleSystemSimulationSpace>(s);
  }
  if (auto it = data.find("playing"); it != data.end() && it->is_boolean())
    playing_ = it->get<bool>();
  return true;
}

}  // namespace orv::host
