// Effect templates written by orv-bundle (data/effect): a particle system with its renderer, a
// trail and a line renderer read from their data, naming the bundle's materials, and their copies.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/assets/asset_bundle.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/particles/particle_system.h"
#include "host/physics/world_component_types.h"
#include "host/render/line_renderer.h"
#include "host/render/particle_system_renderer.h"
#include "host/render/trail_renderer.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

// Loads the effect bundle into a freshly reset host and gathers error lines, so each test can
// check both what a template produced and what was complained about.
class EffectTemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    // Registration follows the host reset and precedes the loading, so the component types are in
    // place before any template is read.
    RegisterWorldComponentTypes();
    HostLog::SetConsoleEnabled(false);
    // Subscribed before the bundle is opened, so errors from the loading itself are counted too.
    HostLog::Subscribe([this](std::string_view text, std::string_view, LogType type) {
      if (type == LogType::Error) errors_.emplace_back(text);
    });
    bundle_ = AssetBundle::LoadFromFile(ORV_EFFECT_BUNDLE);
    ASSERT_TRUE(bundle_);
  }
  void TearDown() override {
    // A failed assertion in SetUp skips the test body but not this function, so the bundle can
    // still be null here.
    if (bundle_) bundle_->Unload(true);
    Host::Reset();
    HostLog::Reset();
  }

  // Counts the error lines that contain the text, not its occurrences: a line holding it twice
  // counts once.
  int Logged(const std::string& part) const {
    int n = 0;
    for (const auto& e : errors_) n += e.find(part) != std::string::npos;
    return n;
  }

  std::shared_ptr<AssetBundle> bundle_;
  std::vector<std::string> errors_;
};

// Finds a component by path under the root, with an empty path meaning the root itself. A missing
// child and a missing component both give null, so callers assert the result before using it.
template <typename T>
std::shared_ptr<T> On(const SceneObject& root, const char* path) {
  auto t = *path ? root.transform()->Find(path) : root.transform();
  return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

// The fields the template data set, equal between the template and a copy of it.
void ExpectSameEffect(const SceneObject& a, const SceneObject& b) {
  auto ps = On<ParticleSystem>(a, ""), ps2 = On<ParticleSystem>(b, "");
  ASSERT_TRUE(ps && ps2);
  // Exact equality is right even for floats here, because a copy should carry the same stored
  // values, not recomputed ones.
  EXPECT_EQ(ps2->duration(), ps->duration());
  EXPECT_EQ(ps2->loop(), ps->loop());
  EXPECT_EQ(ps2->startDelayMultiplier(), ps->startDelayMultiplier());
  EXPECT_EQ(ps2->startLifetimeMultiplier(), ps->startLifetimeMultiplier());
  EXPECT_EQ(ps2->rateOverTimeMultiplier(), ps->rateOverTimeMultiplier());
  EXPECT_EQ(ps2->burstCount(), ps->burstCount());
  EXPECT_EQ(ps2->maxParticles(), ps->maxParticles());
  EXPECT_EQ(ps2->simulationSpace(), ps->simulationSpace());
  EXPECT_EQ(ps2->isPlaying(), ps->isPlaying());
  auto pr = On<ParticleSystemRenderer>(a, ""), pr2 = On<ParticleSystemRenderer>(b, "");
  ASSERT_TRUE(pr && pr2);
  // Materials are compared by pointer, so a copy must still share the template's materials. This
  // holds only until material() is called on the copy, which gives it one of its own.
  EXPECT_EQ(pr2->sharedMaterials(), pr->sharedMaterials());
  EXPECT_EQ(pr2->renderMode(), pr->renderMode());
  EXPECT_EQ(pr2->sortingLayerID(), pr->sortingLayerID());
  EXPECT_EQ(pr2->sortingOrder(), pr->sortingOrder());
  auto tr = On<TrailRenderer>(a, "Tail"), tr2 = On<TrailRenderer>(b, "Tail");
  ASSERT_TRUE(tr && tr2);
  EXPECT_EQ(tr2->enabled(), tr->enabled());
  EXPECT_EQ(tr2->time(), tr->time());
  EXPECT_EQ(tr2->startWidth(), tr->startWidth());
  EXPECT_EQ(tr2->endWidth(), tr->endWidth());
  EXPECT_EQ(tr2->startColor(), tr->startColor());
  EXPECT_EQ(tr2->endColor(), tr->endColor());
  EXPECT_EQ(tr2->minVertexDistance(), tr->minVertexDistance());
  EXPECT_EQ(tr2->sharedMaterial(), tr->sharedMaterial());
  EXPECT_EQ(tr2->sortingLayerID(), tr->sortingLayerID());
  EXPECT_EQ(tr2->sortingOrder(), tr->sortingOrder());
  auto lr = On<LineRenderer>(a, "Bolt"), lr2 = On<LineRenderer>(b, "Bolt");
  ASSERT_TRUE(lr && lr2);
  EXPECT_EQ(lr2->positions(), lr->positions());
  EXPECT_EQ(lr2->startWidth(), lr->startWidth());
  EXPECT_EQ(lr2->endWidth(), lr->endWidth());
  EXPECT_EQ(lr2->startColor(), lr->startColor());
  EXPECT_EQ(lr2->endColor(), lr->endColor());
  EXPECT_EQ(lr2->useWorldSpace(), lr->useWorldSpace());
  EXPECT_EQ(lr2->loop(), lr->loop());
  EXPECT_EQ(lr2->shadowCastingMode(), lr->shadowCastingMode());
  EXPECT_EQ(lr2->receiveShadows(), lr->receiveShadows());
  EXPECT_EQ(lr2->sharedMaterial(), lr->sharedMaterial());
}

TEST_F(EffectTemplateTest, ComponentsReadTheirDataAndNameTheBundlesMaterials) {
  auto fire = bundle_->LoadAsset<SceneObject>("fire");
  ASSERT_TRUE(fire);
  // These are the objects the renderers must point to; the checks below compare pointers, so an
  // equal but separate material would fail.
  const auto spark = bundle_->LoadAsset("spark");
  const auto streak = bundle_->LoadAsset("streak");
  ASSERT_TRUE(spark && streak);

  auto ps = On<ParticleSystem>(*fire, "");
  ASSERT_TRUE(ps);
  EXPECT_FLOAT_EQ(ps->duration(), 2);
  EXPECT_FALSE(ps->loop());
  EXPECT_FLOAT_EQ(ps->startDelayMultiplier(), 0.5f);
  EXPECT_FLOAT_EQ(ps->rateOverTimeMultiplier(), 10);
  // Asserted, not just expected, because the next line indexes the first burst.
  ASSERT_EQ(ps->burstCount(), 1);
  EXPECT_EQ(ps->bursts()[0].count, 3);
  EXPECT_EQ(ps->maxParticles(), 50);
  // The template counts as playing although it emits nothing; the copy test below checks that its
  // particle count stays at 0.
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->simulationSpace(), ParticleSystemSimulationSpace::Custom);
  // The simulation space must be the very transform found under this template's own root, not
  // merely one with equal values.
  EXPECT_EQ(ps->customSimulationSpace(), fire->transform()->Find("Core/Anchor"));

  auto pr = On<ParticleSystemRenderer>(*fire, "");
  ASSERT_TRUE(pr);
  EXPECT_EQ(pr->sharedMaterial(), spark);
  EXPECT_EQ(pr->renderMode(), ParticleSystemRenderMode::Stretch);
  EXPECT_EQ(pr->sortingLayerName(), "UI");
  EXPECT_EQ(pr->sortingOrder(), 7);

  auto tr = On<TrailRenderer>(*fire, "Tail");
  ASSERT_TRUE(tr);
  // A disabled trail must still have read the rest of its data, as the following checks show.
  EXPECT_FALSE(tr->enabled());
  EXPECT_FLOAT_EQ(tr->time(), 0.5f);
  EXPECT_FLOAT_EQ(tr->startWidth(), 0.2f);
  EXPECT_FLOAT_EQ(tr->endWidth(), 0);
  EXPECT_EQ(tr->startColor(), Color(1, 1, 0, 1));  // alpha left out
  EXPECT_EQ(tr->endColor(), Color(1, 0, 0, 0));
  EXPECT_FLOAT_EQ(tr->minVertexDistance(), 0.25f);
  EXPECT_EQ(tr->sharedMaterial(), streak);
  EXPECT_EQ(tr->sortingLayerName(), "UI");  // by id
  EXPECT_EQ(tr->sortingOrder(), 3);

  auto lr = On<LineRenderer>(*fire, "Bolt");
  ASSERT_TRUE(lr);
  EXPECT_EQ(lr->sharedMaterial(), spark);
  EXPECT_EQ(lr->positions(), (std::vector<Vector3>{{0, 0, 0}, {1, 2, 3}, {4, 5, 0}}));
  EXPECT_FLOAT_EQ(lr->startWidth(), 0.15f);
  EXPECT_FLOAT_EQ(lr->endWidth(), 0.05f);
  EXPECT_EQ(lr->startColor(), Color(0, 0, 1, 1));
  EXPECT_EQ(lr->endColor(), Color(1, 0, 0, 0.5f));
  EXPECT_FALSE(lr->useWorldSpace());
  EXPECT_TRUE(lr->loop());
  EXPECT_EQ(lr->shadowCastingMode(), ShadowCastingMode::Off);
  EXPECT_FALSE(lr->receiveShadows());
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(EffectTemplateTest, ACopyHasEqualFieldsAndItsReferencesPointIntoTheCopy) {
  auto fire = bundle_->LoadAsset<SceneObject>("fire");
  ASSERT_TRUE(fire);
  auto copy = Object::Instantiate(fire);
  ASSERT_TRUE(copy);
  // Compared before material() is called below, since that call replaces the copy's shared
  // material and the two would no longer match.
  ExpectSameEffect(*fire, *copy);
  auto space = On<ParticleSystem>(*copy, "")->customSimulationSpace();
  ASSERT_TRUE(space);
  // Both hierarchies have a transform at this path, so only the pointers tell whether the
  // reference was moved into the copy or still leads back to the template.
  EXPECT_EQ(space, copy->transform()->Find("Core/Anchor"));
  EXPECT_NE(space, fire->transform()->Find("Core/Anchor"));

  // The copy's own material is a new one; the template keeps the bundle's, and a copy of the copy
  // gets its own again.
  auto pr = On<ParticleSystemRenderer>(*copy, "");
  const auto own = pr->material();
  ASSERT_TRUE(own);
  EXPECT_NE(own, bundle_->LoadAsset("spark"));
  EXPECT_EQ(On<ParticleSystemRenderer>(*fire, "")->sharedMaterial(), bundle_->LoadAsset("spark"));
  auto again = Object::Instantiate(copy);
  // Read through sharedMaterial, so the new material must come from the copying itself and not
  // from a call to material().
  const auto again_own = On<ParticleSystemRenderer>(*again, "")->sharedMaterial();
  EXPECT_NE(again_own, own);
  EXPECT_NE(again_own, bundle_->LoadAsset("spark"));

  // The copy plays in the scene on the host clock (delay 0.5, rate 10); the template does not.
  for (int f = 0; f < 4; ++f) Host::Frame(0.25);
  // Four frames of 0.25 make 1 second; less the delay of 0.5, that leaves half a second at 10
  // particles a second, which is 5.
  EXPECT_EQ(On<ParticleSystem>(*copy, "")->particleCount(), 5);
  EXPECT_EQ(On<ParticleSystem>(*fire, "")->particleCount(), 0);
  EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(EffectTemplateTest, BadNamesAndValuesAreLoggedAndLeaveTheirDefaults) {
  auto smoke = bundle_->LoadAsset<SceneObject>("smoke");
  ASSERT_TRUE(smoke);
  auto pr = On<ParticleSystemRenderer>(*smoke, "");
  ASSERT_TRUE(pr);
  // A missing material and a mesh named as one leave their slots empty.
  EXPECT_EQ(pr->sharedMaterials(), (std::vector<std::shared_ptr<Material>>{
                                       nullptr, nullptr, bundle_->LoadAsset<Material>("streak")}));
  // Failed slots keep their place: the list still has three entries, with the valid material third
  // and not moved up to the front.
  EXPECT_EQ(Logged("material 'ash'"), 1);
  // The name 'glow' does exist in the bundle, as the mesh checked further down, so this error
  // concerns the type of the asset and not a missing name.
  EXPECT_EQ(Logged("material 'glow'"), 1);
  EXPECT_EQ(pr->sortingLayerName(), "Default");
  // An unknown layer is reported whether it was given by name or by id, and the renderer stays on
  // the default layer.
  EXPECT_EQ(Logged("no sorting layer 'Sky'"), 1);
  EXPECT_EQ(Logged("no sorting layer id 9"), 1);
  // The bad references do not stop the reading: the order, the render mode and the mesh of the
  // same renderer still arrive.
  EXPECT_EQ(pr->sortingOrder(), 2);
  EXPECT_EQ(pr->renderMode(), ParticleSystemRenderMode::Mesh);
  EXPECT_EQ(pr->mesh(), bundle_->LoadAsset("glow"));

  // An unresolved path leaves the space null and logs one error; the particle system itself is
  // still created.
  EXPECT_EQ(On<ParticleSystem>(*smoke, "")->customSimulationSpace(), nullptr);
  EXPECT_EQ(Logged("no custom simulation space 'Nowhere'"), 1);

  auto lr = On<LineRenderer>(*smoke, "Wisp");
  ASSERT_TRUE(lr);
  // The excessive count is refused outright and not cut down to some limit, so the line ends up
  // with no positions.
  EXPECT_EQ(lr->positionCount(), 0);
  EXPECT_EQ(Logged("positionCount 100000"), 1);
  EXPECT_FLOAT_EQ(lr->startWidth(), 1);
  // Two materials, two sorting layers, one simulation space and one position count make six, so
  // nothing else in the template was reported.
  EXPECT_EQ(errors_.size(), 6u);
}

}  // namespace
}  // namespace orv::host
