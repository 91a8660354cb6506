/*
 * Simulates particles on the CPU from settings and curves read from template JSON. Update scales
 * the frame time and hands it to Step, which ages and moves the live particles and then has Emit
 * add those born since the last step, with Place giving each its start position and velocity.
 * Births are worked out from emission time, not per frame, so a long step still yields them at
 * their right times, already aged. playback_ is the clock, and emitted_through_ marks how far
 * emission has come along it. Play, Stop and Pause steer both, for one system or for those below
 * it too.
 */
#include "host/particles/particle_system.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "host/log/host_log.h"
#include "host/loop/time.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"

namespace orv::host {

// Evaluate needs keys in ascending time. The sort is stable, so keys at the same time keep their
// given order, which makes a jump: at that exact time the later one counts.
MinMaxCurve MinMaxCurve::Curve(std::vector<Vector2> keys, float multiplier) {
  MinMaxCurve c;
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Vector2& a, const Vector2& b) { return a.x < b.x; });
  c.keys_ = std::move(keys);
  c.multiplier_ = multiplier;
  return c;
}

// Without keys the curve is its constant; outside the keys the nearest end value holds. Keys (0,
// 0) and (1, 10) with multiplier 2 give 5 at time 0.25: 10 * 0.25 * 2.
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

// Needs keys sorted by time, as ReadModules leaves them; no keys means white, which leaves a
// colour it multiplies unchanged. Where two keys share a time, the first counts at that exact time
// and the second right after it.
Color ColorOverLifetimeModule::Evaluate(float t) const {
  if (keys.empty()) return Color(1, 1, 1, 1);
  if (t <= keys.front().first) return keys.front().second;
  if (t >= keys.back().first) return keys.back().second;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t > keys[i].first) continue;
    const auto& [t0, c0] = keys[i - 1];
    const auto& [t1, c1] = keys[i];
    return t1 > t0 ? Color::LerpUnclamped(c0, c1, (t - t0) / (t1 - t0)) : c1;
  }
  return keys.back().second;
}

namespace {

constexpr float kGravity = 9.81f;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Clamps before rounding, so values outside 0..1 cannot wrap around in a byte: 0.5 gives 127.5,
// rounded to 128, and 1.7 gives 255.
Color32 ToColor32(const Color& c) {
  auto byte = [](float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  return Color32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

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

// A paused system goes on where it was, a playing one is left alone, and any other starts from 0.
// emitted_through_ begins at -1 because Emit takes births after its start time: from 0, a burst at
// time 0 would be missed. Reseeding makes each fresh start repeat the same random draws.
void ParticleSystem::Play(bool with_children) {
  ForSystems(with_children, [](ParticleSystem& ps) {
    if (ps.paused_) {
      ps.paused_ = false;
      ps.playing_ = true;
    } else if (!ps.playing_) {
      ps.playing_ = true;
      ps.playback_ = 0;
      ps.emitted_through_ = -1;
      ps.random_.Seed(static_cast<int32_t>(ps.random_seed_));
    }
  });
}

// Ends emission and rewinds the clock but keeps the live particles, which Step goes on ageing
// until they die; Clear removes them at once.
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
  // Written as a negation so that NaN is refused as well. Emit divides by the duration when
  // looping, which this lower bound keeps above 0.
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

// Advances by seconds of simulated time. The order matters: old particles age and move first, then
// new ones are added and moved by their own age alone, so none is moved twice for the same time.
void ParticleSystem::Step(double seconds) {
  if (paused_ || !(seconds > 0)) return;
  const bool moves = Moves();
  if (moves && OnlyFalls()) {
    // Speed and gravity alone: ageing, culling and the step in one pass.
    const float dt = static_cast<float>(seconds);
    // Must give the same result as Move with every over-lifetime module off: the velocity changes
    // first, and the position uses the new velocity.
    const Vector3 dv = Gravity() * dt;
    size_t kept = 0;
    for (size_t i = 0, n = particles_.size(); i < n; ++i) {
      Particle& p = particles_[i];
      p.remainingLifetime -= dt;
      if (p.remainingLifetime <= 0) continue;
      p.velocity = p.velocity + dv;
      p.position = p.position + p.velocity * dt;
      if (kept != i) particles_[kept] = p;
      ++kept;
    }
    particles_.resize(kept);
  } else {
    for (auto& p : particles_) p.remainingLifetime -= static_cast<float>(seconds);
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.remainingLifetime <= 0; }),
                     particles_.end());
    if (moves) Move(0, seconds, false);
  }
  if (!playing_) return;
  playback_ += seconds;
  const double now = playback_ - start_delay_;
  // A one-shot system emits up to its duration exactly. With duration 1, no delay and steps of
  // 0.4, the ends are 0.4, 0.8 and 1.0, not 1.2.
  const double end = loop_ ? now : std::min(now, static_cast<double>(duration_));
  if (end >= 0 && end > emitted_through_) {
    const size_t before = particles_.size();
    if (emission_enabled_) Emit(emitted_through_, end, moves);
    // Moves on even with emission off, so switching it on later does not release the births missed
    // meanwhile.
    emitted_through_ = end;
    if (moves) Move(before, 0, true);
  }
  // A one-shot ends when the last particle is gone, not at the duration, and is then ready for a
  // fresh Play.
  if (!loop_ && now >= duration_ && particles_.empty()) {
    playing_ = false;
    playback_ = 0;
    emitted_through_ = -1;
  }
}

// Emits the particles born in emission seconds (from, to], aged to the current emission time;
// those already dead are skipped and those past the maximum dropped, the earliest kept.
void ParticleSystem::Emit(double from, double to, bool place) {
  const double now = playback_ - start_delay_;
  const double lifetime = start_lifetime_;
  // A particle born at or before now - lifetime would be dead already, so after a long gap the
  // search starts there and its length stays bounded by the lifetime.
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
    // Particle n is due at n / rate, so the first comes at 1 / rate and not at 0. At rate 10, the
    // span from 0.25 to 0.5 gives n = 3 to 5, born at 0.3, 0.4 and 0.5. The slack in RateCount
    // matters at 29 / 100 s with rate 100, whose product falls just short of 29.
    const int64_t last = RateCount(to, rate);
    for (int64_t n = std::max<int64_t>(1, RateCount(lo, rate) + 1);
         n <= last && births.size() < room; ++n)
      births.emplace_back(static_cast<double>(n) / rate, 1);
  }
  const size_t by_rate = births.size();
  const double d = duration_;
  for (const auto& b : bursts_) {
    if (b.count <= 0 || b.time > d || to < b.time) continue;
    // A looping burst repeats once per duration, at k * d + time. With d = 2, time 0.5 and the
    // span (2, 3], k runs from 0 to 1; the birth at 0.5 is thrown out below as too early, and the
    // one at 2.5 is kept.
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
  Particle born;
  born.startLifetime = start_lifetime_;
  born.size3D = Vector3(start_size_, start_size_, start_size_);
  if (start_color_ != Color(1, 1, 1, 1)) born.color = ToColor32(start_color_);
  born.rotation3D = Vector3(0, 0, start_rotation_);
  for (const auto& [t, count] : births) {
    for (int i = 0; i < count; ++i) {
      if (particles_.size() >= static_cast<size_t>(max_particles_)) return;
      Particle p = born;
      // A birth now - t ago has used up that much of its life: lifetime 5, now 1.2 and birth at
      // 1.0 leave 4.8.
      p.remainingLifetime = static_cast<float>(lifetime - (now - t));
      p.randomSeed = random_.NextBits();
      // At rest at the origin unless something moves the particles.
      if (place) Place(p);
      particles_.push_back(p);
    }
  }
}

// When false, Step only ages particles and Emit skips Place, so anything that shifts, scales,
// tints or turns them has to be listed here.
bool ParticleSystem::Moves() const {
  return start_speed_min_ != 0 || start_speed_max_ != 0 || gravity_modifier_ != 0 ||
         velocity_over_lifetime_.enabled || force_over_lifetime_.enabled ||
         limit_velocity_.enabled || size_over_lifetime_.enabled ||
         color_over_lifetime_.enabled || rotation_over_lifetime_.enabled || shape_.enabled;
}

// Sets position and velocity in the system's own space, along +z from the origin unless a shape
// says otherwise, and converts both at the end for world space.
void ParticleSystem::Place(Particle& p) {
  Vector3 at(0, 0, 0), dir(0, 0, 1);
  if (shape_.enabled) {
    const float r = shape_.radius;
    switch (shape_.shapeType) {
      case ParticleSystemShapeType::Sphere:
      case ParticleSystemShapeType::Hemisphere: {
        // A uniform direction (z uniform, angle uniform), a uniform point of the ball.
        const float z = random_.Range(-1.0f, 1.0f);
        const float phi = random_.Range(0.0f, 360.0f) * kDegToRad;
        const float ring = std::sqrt(std::max(0.0f, 1 - z * z));
        dir = Vector3(ring * std::cos(phi), ring * std::sin(phi),
                      shape_.shapeType == ParticleSystemShapeType::Hemisphere ? std::fabs(z) : z);
        // The cube root evens out the ball by volume: a draw of 0.125 lands at half the radius,
        // inside which lies an eighth of the volume.
        at = dir * (r * std::cbrt(random_.Value()));
        break;
      }
      case ParticleSystemShapeType::Cone: {
        // The square root evens out the disc by area. The same f sets the tilt, so the centre goes
        // straight and the rim leans by the full angle; f = 0.5 with angle 30 tilts by 15 degrees.
        const float f = std::sqrt(random_.Value());
        const float phi = random_.Range(0.0f, 360.0f) * kDegToRad;
        at = Vector3(std::cos(phi), std::sin(phi), 0) * (f * r);
        const float tilt = f * shape_.angle * kDegToRad;
        dir = Vector3(std::sin(tilt) * std::cos(phi), std::sin(tilt) * std::sin(phi),
                      std::cos(tilt));
        break;
      }
      case ParticleSystemShapeType::Box:
        at = Vector3(random_.Range(-0.5f, 0.5f) * shape_.box.x,
                     random_.Range(-0.5f, 0.5f) * shape_.box.y,
                     random_.Range(-0.5f, 0.5f) * shape_.box.z);
        break;
      case ParticleSystemShapeType::Circle: {
        const float phi = random_.Range(0.0f, shape_.arc) * kDegToRad;
        dir = Vector3(std::cos(phi), std::sin(phi), 0);
        at = dir * (r * std::sqrt(random_.Value()));
        break;
      }
      case ParticleSystemShapeType::Edge:
        at = Vector3(random_.Range(-r, r), 0, 0);
        dir = Vector3(0, 1, 0);
        break;
    }
  }
  const float speed = start_speed_min_ == start_speed_max_
                          ? start_speed_min_
                          : random_.Range(start_speed_min_, start_speed_max_);
  p.position = at;
  p.velocity = dir * speed;
  if (simulation_space_ == ParticleSystemSimulationSpace::World) {
    if (auto t = transform()) {
      p.position = t->TransformPoint(p.position);
      p.velocity = t->TransformDirection(p.velocity);
    }
  }
}

// True when no module has to be evaluated by age, so that one velocity change fits every particle.
// Start speed and shape do not count, being used only at birth. A new module that acts during life
// must be added here and in Moves.
bool ParticleSystem::OnlyFalls() const {
  return !velocity_over_lifetime_.enabled && !force_over_lifetime_.enabled &&
         !limit_velocity_.enabled && !size_over_lifetime_.enabled &&
         !color_over_lifetime_.enabled && !rotation_over_lifetime_.enabled;
}

// Gravity points down in the world; for particles kept in the system's space it is turned into
// that space, so they fall the same way however the system is rotated.
Vector3 ParticleSystem::Gravity() const {
  Vector3 gravity(0, -kGravity * gravity_modifier_, 0);
  if (gravity_modifier_ != 0 && simulation_space_ != ParticleSystemSimulationSpace::World)
    if (auto t = transform()) gravity = t->InverseTransformDirection(gravity);
  return gravity;
}

// Moves the particles from index first on, either by seconds or, with own_age, each by its whole
// age in one step, which catches new ones up to the present.
void ParticleSystem::Move(size_t first, double seconds, bool own_age) {
  const Vector3 gravity = Gravity();
  const auto& vel = velocity_over_lifetime_;
  const auto& force = force_over_lifetime_;
  for (size_t i = first; i < particles_.size(); ++i) {
    Particle& p = particles_[i];
    const float dt = own_age ? p.startLifetime - p.remainingLifetime : static_cast<float>(seconds);
    if (!(dt > 0)) continue;
    // Share of life used up, the time axis of the curves: lifetime 4 with 3 left gives 0.25.
    const float t =
        p.startLifetime > 0 ? std::clamp(1 - p.remainingLifetime / p.startLifetime, 0.0f, 1.0f)
                            : 0.0f;
    Vector3 accel = gravity;
    if (force.enabled)
      accel = accel + Vector3(force.x.Evaluate(t), force.y.Evaluate(t), force.z.Evaluate(t));
    // Forces add up in the stored velocity, while velocity over lifetime is added further down for
    // this step's displacement only.
    p.velocity = p.velocity + accel * dt;
    if (limit_velocity_.enabled) {
      const float limit = limit_velocity_.limit.Evaluate(t);
      const float speed = p.velocity.magnitude();
      if (speed > limit && speed > 0) {
        // Takes away the share dampen of the excess: speed 10, limit 4 and dampen 0.5 leave 10 - 6
        // * 0.5 = 7. The test for speed > 0 guards the division when the limit is negative.
        const float kept = speed - (speed - limit) * std::clamp(limit_velocity_.dampen, 0.0f, 1.0f);
        p.velocity = p.velocity * (kept / speed);
      }
    }
    Vector3 v = p.velocity;
    if (vel.enabled) v = v + Vector3(vel.x.Evaluate(t), vel.y.Evaluate(t), vel.z.Evaluate(t));
    p.position = p.position + v * dt;
    if (size_over_lifetime_.enabled) {
      // Taken from the start size each time, so the curve does not compound from step to step; the
      // rotation below does add up.
      const float size = start_size_ * size_over_lifetime_.size.Evaluate(t);
      p.size3D = Vector3(size, size, size);
    }
    if (color_over_lifetime_.enabled)
      p.color = ToColor32(start_color_ * color_over_lifetime_.Evaluate(t));
    if (rotation_over_lifetime_.enabled) p.rotation3D.z += rotation_over_lifetime_.z.Evaluate(t) * dt;
  }
}

void ParticleSystem::SetMaxParticles(int count) {
  max_particles_ = std::max(count, 0);
  // Trims from the end, where Emit puts the newest particles.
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

namespace {

// A module curve of template data: a number, or {"keys": [[t, v], ...], "multiplier": m}; false
// (logged by the caller) for anything else.
bool ReadCurve(const nlohmann::json& j, MinMaxCurve* out) {
  if (j.is_number()) {
    *out = MinMaxCurve(j.get<float>());
    return true;
  }
  if (!j.is_object()) return false;
  auto keys = j.find("keys");
  // An empty list is refused, as a curve without keys would fall back to its constant. Each
  // refusal returns before out is written, so the caller's curve stays as it was.
  if (keys == j.end() || !keys->is_array() || keys->empty()) return false;
  std::vector<Vector2> points;
  for (const auto& k : *keys) {
    if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number()) return false;
    points.emplace_back(k[0].get<float>(), k[1].get<float>());
  }
  float multiplier = 1;
  if (auto m = j.find("multiplier"); m != j.end() && m->is_number()) multiplier = m->get<float>();
  *out = MinMaxCurve::Curve(std::move(points), multiplier);
  return true;
}

bool ShapeTypeNamed(const std::string& name, ParticleSystemShapeType* out) {
  static const std::pair<const char*, ParticleSystemShapeType> kNames[] = {
      {"sphere", ParticleSystemShapeType::Sphere}, {"hemisphere", ParticleSystemShapeType::Hemisphere},
      {"cone", ParticleSystemShapeType::Cone},     {"box", ParticleSystemShapeType::Box},
      {"circle", ParticleSystemShapeType::Circle}, {"edge", ParticleSystemShapeType::Edge}};
  for (const auto& [n, t] : kNames)
    if (name == n) {
      *out = t;
      return true;
    }
  return false;
}

}  // namespace

// Reads the optional module fields; absent ones keep their values. Some reads, such as those of
// the radius or the box sides, throw on a wrong type, and OnMessage catches that: fields read
// before the throw stay changed and the rest are not read.
void ParticleSystem::ReadModules(const nlohmann::json& data) {
  const auto bad = [&](const char* what) {
    HostLog::LogError("ParticleSystem on '" + name() + "': " + what + " is not a curve; ignored");
  };
  if (auto it = data.find("startSpeed"); it != data.end()) {
    if (it->is_number()) {
      SetStartSpeed(it->get<float>());
    } else if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number()) {
      SetStartSpeed((*it)[0].get<float>(), (*it)[1].get<float>());
    }
  }
  if (auto it = data.find("startColor"); it != data.end() && it->is_array() && it->size() == 4) {
    bool numbers = true;
    for (const auto& v : *it) numbers = numbers && v.is_number();
    if (numbers)
      start_color_ = Color((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
                           (*it)[3].get<float>());
  }
  const auto number = [&](const char* key, float* field) {
    if (auto it = data.find(key); it != data.end() && it->is_number()) *field = it->get<float>();
  };
  number("startSize", &start_size_);
  number("startRotation", &start_rotation_);
  number("gravityModifier", &gravity_modifier_);
  if (auto it = data.find("randomSeed"); it != data.end() && it->is_number_unsigned())
    random_seed_ = static_cast<uint32_t>(it->get<uint64_t>());
  if (auto it = data.find("shape"); it != data.end() && it->is_object()) {
    ParticleSystemShapeType type = shape_.shapeType;
    const std::string word = it->value("type", std::string("cone"));
    if (!ShapeTypeNamed(word, &type)) {
      HostLog::LogError("ParticleSystem on '" + name() + "': shape '" + word +
                        "' is not sphere, hemisphere, cone, box, circle or edge; left off");
    } else {
      shape_.enabled = true;
      shape_.shapeType = type;
      shape_.radius = it->value("radius", shape_.radius);
      shape_.angle = it->value("angle", shape_.angle);
      shape_.arc = it->value("arc", shape_.arc);
      if (auto b = it->find("box"); b != it->end() && b->is_array() && b->size() == 3)
        shape_.box = Vector3((*b)[0].get<float>(), (*b)[1].get<float>(), (*b)[2].get<float>());
    }
  }
  const auto xyz = [&](const char* key, bool* enabled, MinMaxCurve* x, MinMaxCurve* y,
                       MinMaxCurve* z) {
    // An object switches the module on even if an axis is missing or bad; that axis keeps its
    // curve. single below differs: it enables the module only when the curve could be read.
    auto it = data.find(key);
    if (it == data.end() || !it->is_object()) return;
    *enabled = true;
    const std::pair<const char*, MinMaxCurve*> axes[] = {{"x", x}, {"y", y}, {"z", z}};
    for (const auto& [axis, curve] : axes)
      if (auto a = it->find(axis); a != it->end() && !ReadCurve(*a, curve)) bad(key);
  };
  xyz("velocityOverLifetime", &velocity_over_lifetime_.enabled, &velocity_over_lifetime_.x,
      &velocity_over_lifetime_.y, &velocity_over_lifetime_.z);
  xyz("forceOverLifetime", &force_over_lifetime_.enabled, &force_over_lifetime_.x,
      &force_over_lifetime_.y, &force_over_lifetime_.z);
  if (auto it = data.find("limitVelocityOverLifetime"); it != data.end() && it->is_object()) {
    limit_velocity_.enabled = true;
    if (auto l = it->find("limit"); l != it->end() && !ReadCurve(*l, &limit_velocity_.limit))
      bad("limitVelocityOverLifetime");
    limit_velocity_.dampen = std::clamp(it->value("dampen", limit_velocity_.dampen), 0.0f, 1.0f);
  }
  const auto single = [&](const char* key, bool* enabled, MinMaxCurve* curve) {
    auto it = data.find(key);
    if (it == data.end()) return;
    if (ReadCurve(*it, curve))
      *enabled = true;
    else
      bad(key);
  };
  single("sizeOverLifetime", &size_over_lifetime_.enabled, &size_over_lifetime_.size);
  single("rotationOverLifetime", &rotation_over_lifetime_.enabled, &rotation_over_lifetime_.z);
  if (auto it = data.find("colorOverLifetime"); it != data.end() && it->is_array()) {
    std::vector<std::pair<float, Color>> keys;
    // Each key is [time, r, g, b, a]; malformed ones are skipped. With none left, the module is on
    // but answers white.
    for (const auto& k : *it) {
      if (!k.is_array() || k.size() != 5) continue;
      bool numbers = true;
      for (const auto& v : k) numbers = numbers && v.is_number();
      if (!numbers) continue;
      keys.emplace_back(k[0].get<float>(), Color(k[1].get<float>(), k[2].get<float>(),
                                                 k[3].get<float>(), k[4].get<float>()));
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    color_over_lifetime_.keys = std::move(keys);
    color_over_lifetime_.enabled = true;
  }
}

// Handles two messages: OnDeserialize reads the fields and only notes the path of the custom
// space, and OnTemplateBuilt looks it up and then forgets the path. Other messages answer false.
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
    // Kept in 64 bits for the range test, so that a huge number cannot turn into a valid count by
    // narrowing.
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
  try {
    ReadModules(data);
  } catch (const nlohmann::json::exception& e) {
    HostLog::LogError("ParticleSystem on '" + name() + "': a module field of the wrong type: " +
                      e.what());
  }
  if (auto it = data.find("playing"); it != data.end() && it->is_boolean()) {
    // Comes last, so Play starts with the seed just read. Stop goes first because Play would leave
    // an already running system alone instead of restarting it.
    Stop(false);
    if (it->get<bool>()) Play(false);
  }
  return true;
}

// Points the custom space at whatever the map gives for it; an unset or expired one is left alone.
void ParticleSystem::RemapCopiedReferences(const TransformCopyMap& map) {
  if (auto t = custom_space_.lock()) custom_space_ = map.Map(t);
}

// Counts room for max_particles_ rather than the live ones, so the figure does not change as
// particles come and go.
int64_t ParticleSystem::GetRuntimeMemorySize() const {
  return Object::GetRuntimeMemorySize() +
         static_cast<int64_t>(sizeof(ParticleSystem) +
                              static_cast<size_t>(max_particles_) * sizeof(Particle));
}

}  // namespace orv::host
