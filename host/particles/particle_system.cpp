#include "host/particles/particle_system.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/log/host_log.h"
#include "host/loop/time.h"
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

namespace {

// floor(x) as a count, held within +-2^62 (NaN as 0): template data may ask for rates and speeds
// whose products leave the integers.
int64_t FloorCount(double x) {
  constexpr double kLimit = 4611686018427387904.0;
  if (!(x == x)) return 0;
  return static_cast<int64_t>(std::floor(std::clamp(x, -kLimit, kLimit)));
}

// Rate emission counts whole particles up to a time; the slack keeps n / rate at time n / rate.
int64_t RateCount(double seconds, double rate) { return FloorCount(seconds * rate + 1e-9); }

}  // namespace

template <typename Fn>
void ParticleSystem::ForSystems(bool with_children, Fn&& fn) {
  fn(*this);
  if (!with_children || !sceneObject()) return;
  for (const auto& child : sceneObject()->GetComponentsInChildren<ParticleSystem>(true))
    if (child.get() != this) fn(*child);
}

bool ParticleSystem::isEmitting() const {
  return playing_ && emission_enabled_ && (loop_ || playback_ - start_delay_ < duration_);
}

bool ParticleSystem::IsAlive(bool with_children) const {
  if (playing_ || paused_ || !particles_.empty()) return true;
  if (!with_children || !sceneObject()) return false;
  for (const auto& child : sceneObject()->GetComponentsInChildren<ParticleSystem>(true))
    if (child.get() != this && child->IsAlive(false)) return true;
  return false;
}

void ParticleSystem::Play(bool with_children) {
  ForSystems(with_children, [](ParticleSystem& ps) {
    if (ps.paused_) {
      ps.paused_ = false;
      ps.playing_ = true;
    } else if (!ps.playing_) {
      ps.playing_ = true;
      ps.playback_ = 0;
      ps.emitted_through_ = -1;
    }
  });
}

void ParticleSystem::Stop(bool with_children) {
  ForSystems(with_children, [](ParticleSystem& ps) {
    ps.playing_ = false;
    ps.paused_ = false;
    ps.playback_ = 0;
    ps.emitted_through_ = -1;
  });
}

void ParticleSystem::Pause(bool with_children) {
  ForSystems(with_children, [](ParticleSystem& ps) {
    if (ps.playing_ || !ps.particles_.empty()) ps.paused_ = true;
    ps.playing_ = false;
  });
}

void ParticleSystem::Clear(bool with_children) {
  ForSystems(with_children, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

void ParticleSystem::SetDuration(float seconds) {
  if (!(seconds >= 0.05f)) {
    HostLog::LogError("ParticleSystem on '" + name() + "': duration " + std::to_string(seconds) +
                      " is below 0.05 s; kept " + std::to_string(duration_));
    return;
  }
  duration_ = seconds;
}

void ParticleSystem::SetStartLifetimeMultiplier(float seconds) {
  if (!(seconds > 0)) {
    HostLog::LogError("ParticleSystem on '" + name() + "': start lifetime " +
                      std::to_string(seconds) + " is not positive; kept " +
                      std::to_string(start_lifetime_));
    return;
  }
  start_lifetime_ = seconds;
}

void ParticleSystem::SetSimulationSpeed(float speed) {
  if (!(speed >= 0)) {
    HostLog::LogError("ParticleSystem on '" + name() + "': simulation speed " +
                      std::to_string(speed) + " is negative; kept " +
                      std::to_string(simulation_speed_));
    return;
  }
  simulation_speed_ = speed;
}

void ParticleSystem::SetBursts(std::vector<ParticleSystemBurst> bursts) {
  for (auto& b : bursts) {
    b.time = std::max(b.time, 0.0f);
    b.count = std::max(b.count, 0);
  }
  bursts_ = std::move(bursts);
}

void ParticleSystem::Update() { Step(static_cast<double>(Time::deltaTime()) * simulation_speed_); }

void ParticleSystem::Step(double seconds) {
  if (paused_ || !(seconds > 0)) return;
  for (auto& p : particles_) p.remainingLifetime -= static_cast<float>(seconds);
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.remainingLifetime <= 0; }),
                   particles_.end());
  if (!playing_) return;
  playback_ += seconds;
  const double now = playback_ - start_delay_;
  const double end = loop_ ? now : std::min(now, static_cast<double>(duration_));
  if (end >= 0 && end > emitted_through_) {
    if (emission_enabled_) Emit(emitted_through_, end);
    emitted_through_ = end;
  }
  if (!loop_ && now >= duration_ && particles_.empty()) {
    playing_ = false;
    playback_ = 0;
    emitted_through_ = -1;
  }
}

// Emits the particles born in emission seconds (from, to], aged to the current emission time;
// those already dead are skipped and those past the maximum dropped, the earliest kept.
void ParticleSystem::Emit(double from, double to) {
  const double now = playback_ - start_delay_;
  const double lifetime = start_lifetime_;
  const double lo = std::max(from, now - lifetime);
  const size_t room = particles_.size() < static_cast<size_t>(max_particles_)
                          ? max_particles_ - particles_.size()
                          : 0;
  if (room == 0 || to <= lo) return;
  // (emission time, count); reused by every system, as all run on the main thread.
  static std::vector<std::pair<double, int>> births;
  births.clear();
  const double rate = rate_over_time_;
  if (rate > 0) {
    const int64_t last = RateCount(to, rate);
    for (int64_t n = std::max<int64_t>(1, RateCount(lo, rate) + 1);
         n <= last && births.size() < room; ++n)
      births.emplace_back(static_cast<double>(n) / rate, 1);
  }
  const size_t by_rate = births.size();
  const double d = duration_;
  for (const auto& b : bursts_) {
    if (b.count <= 0 || b.time > d || to < b.time) continue;
    const int64_t first = loop_ ? std::max<int64_t>(0, FloorCount((lo - b.time) / d)) : 0;
    const int64_t last = loop_ ? FloorCount((to - b.time) / d) : 0;
    size_t added = 0;
    for (int64_t k = first; k <= last && added < room; ++k) {
      const double t = static_cast<double>(k) * d + b.time;
      if (t <= lo || t > to) continue;
      births.emplace_back(t, b.count);
      added += static_cast<size_t>(b.count);
    }
  }
  // Rate births come in time order; particles born at one time are alike, so ties need no order.
  if (births.size() > by_rate)
    std::sort(births.begin(), births.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [t, count] : births) {
    for (int i = 0; i < count; ++i) {
      if (particles_.size() >= static_cast<size_t>(max_particles_)) return;
      Particle p;
      p.startLifetime = start_lifetime_;
      p.remainingLifetime = static_cast<float>(lifetime - (now - t));
      particles_.push_back(p);
    }
  }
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
  if (method == "OnTemplateBuilt") {
    if (custom_space_path_)
      custom_space_ = TemplateAssets::FindBelowRoot(*this, *custom_space_path_, "ParticleSystem",
                                                    "custom simulation space");
    custom_space_path_.reset();
    return true;
  }
  if (method != "OnDeserialize") return false;
  const auto data = TemplateAssets::ParseData(arg, "ParticleSystem");
  if (auto it = data.find("customSimulationSpace"); it != data.end() && it->is_string())
    custom_space_path_ = it->get<std::string>();
  if (auto it = data.find("maxParticles"); it != data.end() && it->is_number_integer()) {
    const int64_t n = it->get<int64_t>();
    if (n < 0 || n > kMaxDataParticles)
      HostLog::LogError("ParticleSystem on '" + name() + "': maxParticles " + std::to_string(n) +
                        " is outside 0.." + std::to_string(kMaxDataParticles) + "; kept " +
                        std::to_string(max_particles_));
    else
      SetMaxParticles(static_cast<int>(n));
  }
  if (auto it = data.find("simulationSpace"); it != data.end() && it->is_number_integer()) {
    const int s = it->get<int>();
    if (s >= 0 && s <= 2) simulation_space_ = static_cast<ParticleSystemSimulationSpace>(s);
  }
  const auto number = [&](const char* key, auto&& set) {
    if (auto it = data.find(key); it != data.end() && it->is_number()) set(it->get<float>());
  };
  number("duration", [&](float v) { SetDuration(v); });
  number("startDelay", [&](float v) { SetStartDelayMultiplier(v); });
  number("startLifetime", [&](float v) { SetStartLifetimeMultiplier(v); });
  number("simulationSpeed", [&](float v) { SetSimulationSpeed(v); });
  number("rateOverTime", [&](float v) { SetRateOverTimeMultiplier(v); });
  if (auto it = data.find("loop"); it != data.end() && it->is_boolean()) loop_ = it->get<bool>();
  if (auto it = data.find("emission"); it != data.end() && it->is_boolean())
    emission_enabled_ = it->get<bool>();
  if (auto it = data.find("bursts"); it != data.end() && it->is_array()) {
    std::vector<ParticleSystemBurst> bursts;
    for (const auto& b : *it) {
      if (!b.is_object()) continue;
      ParticleSystemBurst burst;
      if (auto t = b.find("time"); t != b.end() && t->is_number()) burst.time = t->get<float>();
      if (auto c = b.find("count"); c != b.end() && c->is_number_integer())
        burst.count = c->get<int>();
      bursts.push_back(burst);
    }
    SetBursts(std::move(bursts));
  }
  if (auto it = data.find("playing"); it != data.end() && it->is_boolean()) {
    Stop(false);
    if (it->get<bool>()) Play(false);
  }
  return true;
}

void ParticleSystem::RemapCopiedReferences(const TransformCopyMap& map) {
  if (auto t = custom_space_.lock()) custom_space_ = map.Map(t);
}

int64_t ParticleSystem::GetRuntimeMemorySize() const {
  return Object::GetRuntimeMemorySize() +
         static_cast<int64_t>(sizeof(ParticleSystem) +
                              static_cast<size_t>(max_particles_) * sizeof(Particle));
}

}  // namespace orv::host
