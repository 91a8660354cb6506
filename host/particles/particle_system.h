#pragma once
// A particle emitter, simulated (nothing is drawn). It holds the live particles (position, 3D
// rotation and size, start and remaining lifetime, colour, velocity, random seed), the main
// settings (duration, looping, start delay, start lifetime, start speed, size, colour and
// rotation, gravity modifier, simulation speed, maximum count, simulation space, random seed),
// the emission (on or off, rate over time, bursts), the emitter shape, the play state, the time
// simulated so far, and the over-lifetime modules (velocity, force, limit velocity, size, colour,
// rotation, texture sheet) with their curves.
//
// Motion. A particle is born at a point of the shape (sphere, hemisphere, cone, box, circle,
// edge; with the shape off, the emitter's origin) moving along the shape's direction there at
// the start speed, with the start size, colour and rotation. Each step of dt seconds, at its
// age fraction t (0 at birth, 1 at death), it takes velocity += (gravity x gravityModifier +
// force(t)) x dt, then its speed above limit(t) loses `dampen` of the excess, then position +=
// (velocity + velocityOverLifetime(t)) x dt; size = start size x size(t), colour = start colour x
// colour(t), rotation z += rotation(t) x dt. A particle born within a step moves by its age in
// one such step. In Local space the particles live in the system's local frame (they move with
// it; gravity is turned into that frame); in World space a particle is placed in the world at
// birth and stays there. The random choices (shape points, speed between two constants) come
// from a source seeded with `randomSeed` on every Play from the start, so runs repeat.
// The defaults (start speed 0, shape off, no gravity) leave particles at rest at the origin.
//
// The host clock drives it (Update, by Time::deltaTime() times the simulation speed):
//   - a playing system counts its playback time from Play; from the start delay on it emits by
//     rate (the n-th particle at n / rate seconds of emission) and by bursts (each burst's count
//     at its time in every cycle of `duration` seconds; a burst past the duration never fires);
//     a non-looping system emits for one cycle only. Emitted particles sit at the origin with the
//     start lifetime, aged by the part of the frame since their birth;
//   - every particle, also after Stop, loses the frame's time and dies at 0 remaining lifetime;
//   - a non-looping system stops playing once its cycle is over and its last particle is dead;
//   - a paused system keeps everything as it is until Play resumes it.
// New particles past the maximum are dropped. With the default rate 0 and no bursts a system
// emits nothing: particles set by hand (SetParticles) are then all it has.
//
// The renderer beside it on the same object is the ParticleSystemRenderer (host/render).
// Ownership: an object owns its components. Main thread only.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "host/math/color.h"
#include "host/math/color32.h"
#include "host/math/random.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"

namespace orv::host {

enum class ParticleSystemSimulationSpace : int { Local = 0, World = 1, Custom = 2 };
enum class ParticleSystemAnimationType : int { WholeSheet = 0, SingleRow = 1 };
enum class ParticleSystemShapeType : int {
  Sphere = 0,
  Hemisphere = 1,
  Cone = 4,
  Box = 5,
  Circle = 10,
  Edge = 12,
};

// A module value over a 0-1 time: a constant, or a curve through keys (time, value) sorted by
// time, linear between keys and held flat before the first and after the last; either way times
// the multiplier.
class MinMaxCurve {
 public:
  MinMaxCurve(float constant = 0) : constant_(constant) {}  // NOLINT: a constant converts
  static MinMaxCurve Curve(std::vector<Vector2> keys, float multiplier = 1);

  bool isCurve() const { return !keys_.empty(); }
  float constant() const { return constant_; }
  float curveMultiplier() const { return multiplier_; }
  const std::vector<Vector2>& keys() const { return keys_; }
  float Evaluate(float time) const;

 private:
  float constant_ = 0;
  float multiplier_ = 1;
  std::vector<Vector2> keys_;
};

struct Particle {
  Vector3 position;
  Vector3 rotation3D;  // Euler angles, degrees
  Vector3 velocity;
  Vector3 size3D{1, 1, 1};  // current size
  float startLifetime = 1;
  float remainingLifetime = 1;
  Color32 color{255, 255, 255, 255};  // current colour
  uint32_t randomSeed = 0;
};

struct TextureSheetAnimationModule {
  bool enabled = false;
  int numTilesX = 1;
  int numTilesY = 1;
  ParticleSystemAnimationType animation = ParticleSystemAnimationType::WholeSheet;
  MinMaxCurve frameOverTime = MinMaxCurve::Curve({{0, 0}, {1, 1}});
  int cycleCount = 1;
  int rowIndex = 0;
  bool useRandomRow = true;
};

struct VelocityOverLifetimeModule {
  bool enabled = false;
  MinMaxCurve x;
  MinMaxCurve y;
  MinMaxCurve z;
};

// Acceleration over the particle's life (units per second squared).
struct ForceOverLifetimeModule {
  bool enabled = false;
  MinMaxCurve x;
  MinMaxCurve y;
  MinMaxCurve z;
};

// A speed above `limit` loses `dampen` (0-1) of the excess each step.
struct LimitVelocityOverLifetimeModule {
  bool enabled = false;
  MinMaxCurve limit = 1;
  float dampen = 1;
};

// A multiplier of the start size over the particle's life.
struct SizeOverLifetimeModule {
  bool enabled = false;
  MinMaxCurve size = 1;
};

// Colour keys over the particle's life (time 0-1, colour), linear between keys, held before the
// first and after the last; multiplies the start colour. No keys: white.
struct ColorOverLifetimeModule {
  bool enabled = false;
  std::vector<std::pair<float, Color>> keys;
  Color Evaluate(float t) const;
};

// Degrees per second about z over the particle's life.
struct RotationOverLifetimeModule {
  bool enabled = false;
  MinMaxCurve z;
};

// Where particles are born and which way they go, in the system's frame:
//   Sphere      a point within the radius; outwards
//   Hemisphere  the same with z >= 0
//   Cone        a point of the base disc (radius, in x-y); along +z tilted outwards, by `angle`
//               degrees at the rim and proportionally nearer the axis
//   Box         a point within `box` (size, centred); along +z
//   Circle      a point within the radius and the arc (degrees from +x) in x-y; outwards
//   Edge        a point of the segment from (-radius, 0, 0) to (radius, 0, 0); along +y
struct ShapeModule {
  bool enabled = false;
  ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
  float radius = 1;
  float angle = 25;
  float arc = 360;
  Vector3 box{1, 1, 1};
};

struct ParticleSystemBurst {
  float time = 0;  // seconds into the cycle
  int count = 0;
};

class ParticleSystem : public Component {
 public:
  // The largest maximum template data may set; a larger one is refused (logged), as the live
  // particles of a system may grow to it.
  static constexpr int kMaxDataParticles = 100000;

  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  bool isEmitting() const;
  // Live particles, or playing; of the child systems too with with_children.
  bool IsAlive(bool with_children = true) const;
  // Starts from the beginning (playback time 0) unless playing; a paused system resumes.
  void Play(bool with_children = true);
  // Stops emitting; the live particles go on to the end of their lifetimes.
  void Stop(bool with_children = true);
  // Freezes the system until Play.
  void Pause(bool with_children = true);
  // Removes the live particles; the play state stays.
  void Clear(bool with_children = true);

  // Seconds of one cycle; values below 0.05 are refused (logged, kept).
  float duration() const { return duration_; }
  void SetDuration(float seconds);
  bool loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  // Seconds from Play to the first emission; negative values count as 0.
  float startDelayMultiplier() const { return start_delay_; }
  void SetStartDelayMultiplier(float seconds) { start_delay_ = std::max(seconds, 0.0f); }
  // Seconds each emitted particle lives; values <= 0 are refused (logged, kept).
  float startLifetimeMultiplier() const { return start_lifetime_; }
  void SetStartLifetimeMultiplier(float seconds);
  // Playback speed against the host clock; negative values are refused (logged, kept).
  float simulationSpeed() const { return simulation_speed_; }
  void SetSimulationSpeed(float speed);

  // Speed at birth: a constant, or a value between two constants picked per particle.
  float startSpeedMin() const { return start_speed_min_; }
  float startSpeedMax() const { return start_speed_max_; }
  void SetStartSpeed(float speed) { start_speed_min_ = start_speed_max_ = speed; }
  void SetStartSpeed(float min, float max) {
    start_speed_min_ = min;
    start_speed_max_ = max;
  }
  float startSize() const { return start_size_; }
  void SetStartSize(float size) { start_size_ = size; }
  const Color& startColor() const { return start_color_; }
  void SetStartColor(const Color& c) { start_color_ = c; }
  // Degrees about z.
  float startRotation() const { return start_rotation_; }
  void SetStartRotation(float degrees) { start_rotation_ = degrees; }
  // Times the world's gravity (0, -9.81, 0).
  float gravityModifier() const { return gravity_modifier_; }
  void SetGravityModifier(float g) { gravity_modifier_ = g; }
  uint32_t randomSeed() const { return random_seed_; }
  // Takes effect at the next Play from the start.
  void SetRandomSeed(uint32_t seed) { random_seed_ = seed; }

  bool emissionEnabled() const { return emission_enabled_; }
  void SetEmissionEnabled(bool enabled) { emission_enabled_ = enabled; }
  // Particles per second; negative values count as 0.
  float rateOverTimeMultiplier() const { return rate_over_time_; }
  void SetRateOverTimeMultiplier(float rate) { rate_over_time_ = std::max(rate, 0.0f); }
  int burstCount() const { return static_cast<int>(bursts_.size()); }
  const std::vector<ParticleSystemBurst>& bursts() const { return bursts_; }
  // Negative times and counts count as 0.
  void SetBursts(std::vector<ParticleSystemBurst> bursts);

  // Seconds of playback since Play (simulation seconds, the start delay included).
  double playbackTime() const { return playback_; }

  int maxParticles() const { return max_particles_; }
  // Negative counts as 0; live particles past the new maximum are dropped.
  void SetMaxParticles(int count);
  ParticleSystemSimulationSpace simulationSpace() const { return simulation_space_; }
  void SetSimulationSpace(ParticleSystemSimulationSpace s) { simulation_space_ = s; }
  // The transform a system in Custom space simulates in (held weakly: usually one of the
  // effect's own objects); null when none or gone.
  std::shared_ptr<Transform> customSimulationSpace() const { return custom_space_.lock(); }
  void SetCustomSimulationSpace(const std::shared_ptr<Transform>& t) { custom_space_ = t; }

  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Copies the live particles into the front of `buffer` (as many as fit); answers how many.
  int GetParticles(std::vector<Particle>& buffer) const;
  // Replaces the live particles; those past the maximum are dropped.
  void SetParticles(std::vector<Particle> particles);

  // Seconds counted by Simulate since its last restart (the host clock leaves it alone).
  float time() const { return time_; }
  // Advances that time by `t` (from 0 with restart), of the child systems too with
  // with_children. Nothing is emitted or aged.
  void Simulate(float t, bool with_children = true, bool restart = true);

  TextureSheetAnimationModule& textureSheetAnimation() { return texture_sheet_; }
  const TextureSheetAnimationModule& textureSheetAnimation() const { return texture_sheet_; }
  VelocityOverLifetimeModule& velocityOverLifetime() { return velocity_over_lifetime_; }
  const VelocityOverLifetimeModule& velocityOverLifetime() const { return velocity_over_lifetime_; }
  ForceOverLifetimeModule& forceOverLifetime() { return force_over_lifetime_; }
  LimitVelocityOverLifetimeModule& limitVelocityOverLifetime() { return limit_velocity_; }
  SizeOverLifetimeModule& sizeOverLifetime() { return size_over_lifetime_; }
  ColorOverLifetimeModule& colorOverLifetime() { return color_over_lifetime_; }
  RotationOverLifetimeModule& rotationOverLifetime() { return rotation_over_lifetime_; }
  ShapeModule& shape() { return shape_; }

  // The host clock's step.
  void Update() override;
  // Advances this system alone by `seconds` of simulation time (the host clock's frame times
  // the simulation speed).
  void Step(double seconds);

  // "OnDeserialize": {"maxParticles": 1000, "simulationSpace": 0, "customSimulationSpace":
  //                   "<path below the template root>", "duration": 5, "loop": true,
  //                   "startDelay": 0, "startLifetime": 5, "simulationSpeed": 1,
  //                   "emission": true, "rateOverTime": 0, "bursts": [{"time": 0, "count": 30}],
  //                   "playing": false}.
  // "OnTemplateBuilt": resolves the custom space's path (a path the template lacks is logged and
  // leaves none).
  bool OnMessage(std::string_view method, const std::string& arg) override;
  bool ConflictsWith(const Component& existing) const override {
    return IsKind<ParticleSystem>(existing);
  }
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<ParticleSystem>(*this);
  }
  void RemapCopiedReferences(const TransformCopyMap& map) override;
  // The particle buffer of its maximum count.
  int64_t GetRuntimeMemorySize() const override;

 private:
  template <typename Fn>
  void ForSystems(bool with_children, Fn&& fn);
  // `place`: the particles move, so each is placed on the shape at its start speed.
  void Emit(double from, double to, bool place);
  void ReadModules(const nlohmann::json& data);
  // Moves every particle from `first` on by dt (each by its own age when `own_age`).
  void Move(size_t first, double dt, bool own_age);
  bool Moves() const;
  // No over-lifetime module is on: only the start velocity and gravity move the particles.
  bool OnlyFalls() const;
  // The gravity of the modifier, in the simulation space.
  Vector3 Gravity() const;
  // A new particle's position and velocity from the shape, in the simulation space.
  void Place(Particle& p);

  bool playing_ = false;
  bool paused_ = false;
  float duration_ = 5;
  bool loop_ = true;
  float start_delay_ = 0;
  float start_lifetime_ = 5;
  float simulation_speed_ = 1;
  bool emission_enabled_ = true;
  float rate_over_time_ = 0;
  std::vector<ParticleSystemBurst> bursts_;
  double playback_ = 0;
  // Emission seconds already emitted through; negative before the first emission.
  double emitted_through_ = -1;
  int max_particles_ = 1000;
  ParticleSystemSimulationSpace simulation_space_ = ParticleSystemSimulationSpace::Local;
  std::weak_ptr<Transform> custom_space_;
  std::optional<std::string> custom_space_path_;  // from template data, until it is built
  std::vector<Particle> particles_;
  float time_ = 0;
  TextureSheetAnimationModule texture_sheet_;
  VelocityOverLifetimeModule velocity_over_lifetime_;
  ForceOverLifetimeModule force_over_lifetime_;
  LimitVelocityOverLifetimeModule limit_velocity_;
  SizeOverLifetimeModule size_over_lifetime_;
  ColorOverLifetimeModule color_over_lifetime_;
  RotationOverLifetimeModule rotation_over_lifetime_;
  ShapeModule shape_;
  float start_speed_min_ = 0, start_speed_max_ = 0;
  float start_size_ = 1;
  Color start_color_{1, 1, 1, 1};
  float start_rotation_ = 0;
  float gravity_modifier_ = 0;
  uint32_t random_seed_ = 0;
  Random random_;
};

}  // namespace orv::host
