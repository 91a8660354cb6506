#pragma once
// A particle emitter as data: nothing is simulated or drawn. It holds what a simulation would
// have produced, set by whoever drives it (tests, the effects): the live particles (position, 3D
// rotation and size, start and remaining lifetime, colour, velocity, random seed), the main
// settings (maximum count, simulation space), whether it plays, the time simulated so far, and
// the texture-sheet and velocity-over-lifetime modules with their curves. The particles' size
// and colour are their current ones as set: no over-lifetime module changes them.
//
// The renderer beside it on the same object is the ParticleSystemRenderer (host/render).
// Ownership: an object owns its components. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/math/color32.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"

namespace orv::host {

enum class ParticleSystemSimulationSpace : int { Local = 0, World = 1, Custom = 2 };
enum class ParticleSystemAnimationType : int { WholeSheet = 0, SingleRow = 1 };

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

class ParticleSystem : public Component {
 public:
  bool isPlaying() const { return playing_; }
  void Play() { playing_ = true; }
  void Stop() { playing_ = false; }

  int maxParticles() const { return max_particles_; }
  // Negative counts as 0; live particles past the new maximum are dropped.
  void SetMaxParticles(int count);
  ParticleSystemSimulationSpace simulationSpace() const { return simulation_space_; }
  void SetSimulationSpace(ParticleSystemSimulationSpace s) { simulation_space_ = s; }

  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Copies the live particles into the front of `buffer` (as many as fit); answers how many.
  int GetParticles(std::vector<Particle>& buffer) const;
  // Replaces the live particles; those past the maximum are dropped.
  void SetParticles(std::vector<Particle> particles);

  // Seconds simulated since the last restart.
  float time() const { return time_; }
  // Advances the simulated time by `t` (from 0 with restart), of the child systems too with
  // with_children.
  void Simulate(float t, bool with_children = true, bool restart = true);

  TextureSheetAnimationModule& textureSheetAnimation() { return texture_sheet_; }
  const TextureSheetAnimationModule& textureSheetAnimation() const { return texture_sheet_; }
  VelocityOverLifetimeModule& velocityOverLifetime() { return velocity_over_lifetime_; }
  const VelocityOverLifetimeModule& velocityOverLifetime() const { return velocity_over_lifetime_; }

  // "OnDeserialize": {"maxParticles": 1000, "simulationSpace": 0, "playing": false}.
  bool OnMessage(std::string_view method, const std::string& arg) override;
  bool ConflictsWith(const Component& existing) const override {
    return IsKind<ParticleSystem>(existing);
  }
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<ParticleSystem>(*this);
  }

 private:
  bool playing_ = false;
  int max_particles_ = 1000;
  ParticleSystemSimulationSpace simulation_space_ = ParticleSystemSimulationSpace::Local;
  std::vector<Particle> particles_;
  float time_ = 0;
  TextureSheetAnimationModule texture_sheet_;
  VelocityOverLifetimeModule velocity_over_lifetime_;
};

}  // namespace orv::host
