// Particles that move: start speed and gravity, force, velocity and limit over lifetime, size,
// colour and rotation over lifetime, the shapes, the seed, local and world space, and the
// modules read from template data. Expected values are worked out by hand beside each check.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/particles/particle_system.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

void ExpectNear(const Vector3& got, const Vector3& want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance) << "y " << got.y << " z " << got.z;
  EXPECT_NEAR(got.y, want.y, tolerance) << "x " << got.x << " z " << got.z;
  EXPECT_NEAR(got.z, want.z, tolerance) << "x " << got.x << " y " << got.y;
}

class ParticleMotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    HostLog::SetConsoleEnabled(false);
    object_ = SceneObject::Create("fx");
    ps_ = object_->AddComponent<ParticleSystem>();
    ps_->SetLoop(false);
    ps_->SetStartLifetimeMultiplier(2);
  }
  void TearDown() override {
    Host::Reset();
    HostLog::Reset();
  }
  // One particle born at time 0.
  void PlayOne(int count = 1) {
    ps_->SetBursts({{0, count}});
    ps_->Play(false);
  }
  std::vector<Particle> Particles() const {
    std::vector<Particle> out(static_cast<size_t>(ps_->particleCount()));
    ps_->GetParticles(out);
    return out;
  }
  std::shared_ptr<SceneObject> object_;
  std::shared_ptr<ParticleSystem> ps_;
};

TEST_F(ParticleMotionTest, StartSpeedAndGravityIntegrateStepByStep) {
  ps_->SetStartSpeed(2);  // along +z with the shape off
  ps_->SetGravityModifier(1);
  PlayOne();
  // Born at 0 and 0.5 s old: v = (0, -9.81 x 0.5, 2) = (0, -4.905, 2); p = v x 0.5.
  ps_->Step(0.5);
  ASSERT_EQ(ps_->particleCount(), 1);
  ExpectNear(Particles()[0].velocity, {0, -4.905f, 2});
  ExpectNear(Particles()[0].position, {0, -2.4525f, 1});
  // Another 0.5 s: v = (0, -9.81, 2); p += v x 0.5 = (0, -7.3575, 2).
  ps_->Step(0.5);
  ExpectNear(Particles()[0].position, {0, -7.3575f, 2});
}

TEST_F(ParticleMotionTest, OverLifetimeModulesShapeTheMotionAndTheLook) {
  struct Case {
    const char* name;
    const char* data;
    double step;
    Vector3 position;
  } cases[] = {
      // Force x 4 for 0.5 s: v = (2, 0, 0), p = (1, 0, 0); velocity over lifetime y 1 adds 0.5.
      {"force and velocity", R"({"forceOverLifetime": {"x": 4},
                                 "velocityOverLifetime": {"y": 1}})",
       0.5, {1, 0.5f, 0}},
      // Speed 10 against a limit of 4 damped by half: 10 - 6 x 0.5 = 7; 0.1 s: z 0.7.
      {"limit", R"({"startSpeed": 10, "limitVelocityOverLifetime": {"limit": 4, "dampen": 0.5}})",
       0.1, {0, 0, 0.7f}},
      // A force given as a curve over life: 0 at birth to 8 at death (2 s), at 1 s (t 0.5) 4.
      {"force curve", R"({"forceOverLifetime": {"x": {"keys": [[0, 0], [1, 8]]}}})", 1.0,
       {4, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ASSERT_TRUE(ps_->OnMessage("OnDeserialize", c.data));
    PlayOne();
    ps_->Step(c.step);
    ASSERT_EQ(ps_->particleCount(), 1);
    ExpectNear(Particles()[0].position, c.position);
    TearDown();
  }
  SetUp();
  // Size 1 -> 3, white -> red with no alpha, 90 degrees a second; at 1 s of a 2 s life (t 0.5):
  // size 2, colour (1, 0.5, 0.5, 0.5) = (255, 128, 128, 128), turned 90 degrees.
  ASSERT_TRUE(ps_->OnMessage("OnDeserialize", R"({"sizeOverLifetime": {"keys": [[0, 1], [1, 3]]},
      "colorOverLifetime": [[0, 1, 1, 1, 1], [1, 1, 0, 0, 0]], "rotationOverLifetime": 90})"));
  PlayOne();
  ps_->Step(1);
  ASSERT_EQ(ps_->particleCount(), 1);
  const Particle p = Particles()[0];
  EXPECT_FLOAT_EQ(p.size3D.x, 2);
  EXPECT_EQ(p.color.r, 255);
  EXPECT_EQ(p.color.g, 128);
  EXPECT_EQ(p.color.a, 128);
  EXPECT_NEAR(p.rotation3D.z, 90, 1e-3);
}

TEST_F(ParticleMotionTest, ShapesPlaceAndAimTheirParticles) {
  struct Case {
    const char* data;
    bool (*fits)(const Particle&);
  } cases[] = {
      {R"({"shape": {"type": "sphere", "radius": 2}})",
       [](const Particle& p) {
         // Within the ball, moving outwards (velocity along the position).
         return p.position.magnitude() <= 2.001f &&
                Vector3::Cross(p.position, p.velocity).magnitude() < 1e-3f;
       }},
      {R"({"shape": {"type": "hemisphere", "radius": 2}})",
       [](const Particle& p) { return p.position.z >= -1e-4f && p.position.magnitude() <= 2.001f; }},
      {R"({"shape": {"type": "cone", "radius": 1, "angle": 30}})",
       [](const Particle& p) {
         // On the base disc (z is the 1e-3 s of motion), within 30 degrees of +z.
         return std::fabs(p.position.z) < 2e-3f && Vector2(p.position.x, p.position.y).magnitude() <= 1.001f &&
                Vector3::Angle(p.velocity, {0, 0, 1}) <= 30.01f;
       }},
      {R"({"shape": {"type": "box", "box": [2, 4, 6]}})",
       [](const Particle& p) {
         return std::fabs(p.position.x) <= 1 && std::fabs(p.position.y) <= 2 &&
                std::fabs(p.position.z) <= 3.01f && p.velocity == Vector3(0, 0, 1);
       }},
      {R"({"shape": {"type": "circle", "radius": 1, "arc": 90}})",
       [](const Particle& p) {
         // The first quarter of the disc, outwards.
         return p.position.z == 0 && p.position.x >= -1e-4f && p.position.y >= -1e-4f &&
                p.position.magnitude() <= 1.001f && p.velocity.z == 0;
       }},
      {R"({"shape": {"type": "edge", "radius": 3}})",
       [](const Particle& p) {
         return std::fabs(p.position.x) <= 3 && std::fabs(p.position.y) < 2e-3f &&
                p.position.z == 0 && p.velocity == Vector3(0, 1, 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    SetUp();
    ps_->SetMaxParticles(200);
    ASSERT_TRUE(ps_->OnMessage("OnDeserialize", c.data));
    ps_->SetStartSpeed(1);
    PlayOne(200);
    ps_->Step(1e-3);
    const auto particles = Particles();
    ASSERT_EQ(particles.size(), 200u);
    int fit = 0;
    float spread = 0;
    for (const auto& p : particles) {
      fit += c.fits(p) ? 1 : 0;
      spread = std::max(spread, (p.position - particles[0].position).magnitude());
    }
    EXPECT_EQ(fit, 200);
    EXPECT_GT(spread, 0.1f);  // not all at one point
    TearDown();
  }
}

TEST_F(ParticleMotionTest, TheSeedMakesRunsRepeat) {
  auto run = [&](uint32_t seed) {
    SetUp();
    EXPECT_TRUE(ps_->OnMessage("OnDeserialize", R"({"shape": {"type": "sphere"},
                                                   "startSpeed": [1, 3]})"));
    ps_->SetRandomSeed(seed);
    PlayOne(5);
    ps_->Step(0.1);
    std::vector<Vector3> out;
    for (const auto& p : Particles()) out.push_back(p.position);
    TearDown();
    return out;
  };
  std::vector<Vector3> a, b, c;
  a = run(7);
  b = run(7);
  c = run(8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST_F(ParticleMotionTest, LocalParticlesMoveWithTheSystemWorldOnesStayWhereTheyWereBorn) {
  object_->transform()->SetPosition({10, 0, 0});
  ps_->SetStartSpeed(1);
  PlayOne();
  ps_->Step(1);
  // Local: one along +z in the system's frame, wherever the system goes.
  ExpectNear(Particles()[0].position, {0, 0, 1});

  SetUp();
  object_->transform()->SetPosition({10, 0, 0});
  object_->transform()->SetLocalEulerAngles({0, 90, 0});  // +z turns to +x
  ps_->SetSimulationSpace(ParticleSystemSimulationSpace::World);
  ps_->SetStartSpeed(1);
  PlayOne();
  ps_->Step(1);
  ASSERT_EQ(ps_->particleCount(), 1);
  ExpectNear(Particles()[0].position, {11, 0, 0});
  object_->transform()->SetPosition({50, 0, 0});
  ps_->Step(0.5);
  ASSERT_EQ(ps_->particleCount(), 1);
  ExpectNear(Particles()[0].position, {11.5f, 0, 0});

  // Gravity in a turned local frame: the system turned 90 degrees about z, so world down
  // (0, -1, 0) is local (-1, 0, 0).
  SetUp();
  object_->transform()->SetLocalEulerAngles({0, 0, 90});
  ps_->SetGravityModifier(1);
  PlayOne();
  ps_->Step(1);
  ASSERT_EQ(ps_->particleCount(), 1);
  ExpectNear(Particles()[0].position, {-9.81f, 0, 0}, 1e-3f);
}

TEST_F(ParticleMotionTest, ModulesOfTheWrongShapeAreLoggedAndLeftAlone) {
  std::vector<std::string> errors;
  HostLog::Subscribe([&](std::string_view text, std::string_view, LogType t) {
    if (t == LogType::Error) errors.emplace_back(text);
  });
  ASSERT_TRUE(ps_->OnMessage("OnDeserialize", R"({"shape": {"type": "star"},
      "sizeOverLifetime": "big", "forceOverLifetime": {"x": {"keys": 3}},
      "shape2": 1, "startColor": [1, 0, 0, 0.5]})"));
  EXPECT_FALSE(ps_->shape().enabled);
  EXPECT_FALSE(ps_->sizeOverLifetime().enabled);
  EXPECT_EQ(errors.size(), 3u);
  EXPECT_EQ(ps_->startColor(), Color(1, 0, 0, 0.5f));
}

}  // namespace
}  // namespace orv::host
