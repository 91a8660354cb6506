// Object templates of effects whose components carry arbitrary "data": the bytes after the first
// are cut at NUL bytes into up to four pieces, each the data of one component (JSON when it parses,
// else the text itself as a JSON string) on its own child of the template root, whose types come
// from the list below starting at the first byte. The template is decoded as a bundle decodes it,
// inside a bundle that also holds a material "spark" and a mesh "glow" for the data to name; it is
// checked, instantiated, played for three frames and checked again. Traps when a renderer holds a
// material or mesh other than the bundle's own of that kind, a sorting layer that does not exist, a
// line with more points than data may ask for, a copy whose fields differ from its template's, a
// custom simulation space outside the system's own tree, or a system with more live particles than
// its maximum. The asset behaviours (fan, chain, curves, light fade, ripple, cinematic models and
// blur, the camera's bloom) join the type list with their readers; a fan may name any child of its
// own by path.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include "engine/effects/asset_component_types.h"
#include "engine/effects/bloom_effect.h"
#include "fuzz/fuzz_support.h"
#include "host/assets/asset_bundle.h"
#include "host/loop/host.h"
#include "host/particles/particle_system.h"
#include "host/physics/world_component_types.h"
#include "host/render/line_renderer.h"
#include "host/render/particle_system_renderer.h"
#include "host/render/sorting_layer.h"
#include "host/render/trail_renderer.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace {

using namespace orv::host;
using nlohmann::json;

// The component types whose data readers are fuzzed (later components add theirs here).
const char* const kTypes[] = {"ParticleSystem",          "ParticleSystemRenderer",
                              "TrailRenderer",           "LineRenderer",
                              "EffectNWayMotion",        "ChainLightingFx",
                              "EffectControlParameters", "EffectLightsFade",
                              "SceneRippleEffect",       "CinemaBlinkObject",
                              "CinemaFadeOutObject",     "CinemaDisolveEffect",
                              "CinemaMotionBlur",        "BloomEffect"};

std::shared_ptr<AssetBundle> HostBundle() {
  RegisterWorldComponentTypes();
  orv::RegisterAssetComponentTypes();
  return orv::fuzz::LoadBundle(
      "effect",
      {{"spark", "material", "spark.json", orv::fuzz::Bytes("{}")},
       {"glow", "mesh", "glow.json",
        orv::fuzz::Bytes(R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "triangles": [0,1,2]})")}});
}

bool Inside(const std::shared_ptr<Transform>& t, const SceneObject& root) {
  for (auto p = t; p; p = p->parent())
    if (p == root.transform()) return true;
  return false;
}

void CheckRenderer(const Renderer& r, AssetBundle& bundle) {
  const auto spark = bundle.LoadAsset("spark");
  for (const auto& m : r.sharedMaterials())
    if (m && m != spark) std::abort();
  if (!SortingLayer::IsValid(r.sortingLayerID())) std::abort();
}

void CheckTree(const SceneObject& root, AssetBundle& bundle) {
  for (const auto& r : root.GetComponentsInChildren<Renderer>(true)) CheckRenderer(*r, bundle);
  for (const auto& p : root.GetComponentsInChildren<ParticleSystemRenderer>(true))
    if (p->mesh() && p->mesh() != bundle.LoadAsset("glow")) std::abort();
  for (const auto& l : root.GetComponentsInChildren<LineRenderer>(true))
    if (l->positionCount() > LineRenderer::kMaxDataPositions) std::abort();
  for (const auto& ps : root.GetComponentsInChildren<ParticleSystem>(true)) {
    if (auto space = ps->customSimulationSpace(); space && !Inside(space, root)) std::abort();
    if (ps->particleCount() > ps->maxParticles()) std::abort();
  }
}

// A copy's data fields against its template's, component by component in tree order.
void CheckCopy(const SceneObject& original, const SceneObject& copy) {
  const auto a = original.GetComponentsInChildren<Renderer>(true);
  const auto b = copy.GetComponentsInChildren<Renderer>(true);
  if (a.size() != b.size()) std::abort();
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i]->sharedMaterials() != b[i]->sharedMaterials() ||
        a[i]->sortingLayerID() != b[i]->sortingLayerID() ||
        a[i]->sortingOrder() != b[i]->sortingOrder() || a[i]->enabled() != b[i]->enabled())
      std::abort();
  }
  const auto la = original.GetComponentsInChildren<LineRenderer>(true);
  const auto lb = copy.GetComponentsInChildren<LineRenderer>(true);
  for (size_t i = 0; i < la.size() && i < lb.size(); ++i)
    if (la[i]->positionCount() != lb[i]->positionCount()) std::abort();
  const auto ba = original.GetComponentsInChildren<orv::BloomEffect>(true);
  const auto bb = copy.GetComponentsInChildren<orv::BloomEffect>(true);
  if (ba.size() != bb.size()) std::abort();
  // Field by field: values past the floats are infinite, which a distance cannot compare.
  auto same = [](const Vector4& a, const Vector4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  };
  for (size_t i = 0; i < ba.size(); ++i) {
    const auto& x = *ba[i];
    const auto& y = *bb[i];
    if (!same(x._FilterValue, y._FilterValue) || !same(x._Offsets, y._Offsets) ||
        x._StretchWidth != y._StretchWidth || x._AlphaMask != y._AlphaMask ||
        x._Combine != y._Combine || x.testMode != y.testMode)
      std::abort();
  }
  const auto pa = original.GetComponentsInChildren<ParticleSystem>(true);
  const auto pb = copy.GetComponentsInChildren<ParticleSystem>(true);
  if (pa.size() != pb.size()) std::abort();
  for (size_t i = 0; i < pa.size(); ++i) {
    if (pa[i]->maxParticles() != pb[i]->maxParticles() ||
        pa[i]->isPlaying() != pb[i]->isPlaying() ||
        (pa[i]->customSimulationSpace() != nullptr) != (pb[i]->customSimulationSpace() != nullptr))
      std::abort();
  }
}

json Template(const std::string& text, int first) {
  json children = json::array({{{"name", "Core"}, {"children", {{{"name", "Anchor"}}}}}});
  size_t at = 0;
  for (int i = 0; i < 4 && at <= text.size(); ++i) {
    size_t end = text.find('\0', at);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(at, end - at);
    json data = json::parse(piece, nullptr, false);
    if (data.is_discarded()) data = piece;
    children.push_back(
        {{"name", "c" + std::to_string(i)},
         {"components",
          {{{"type", kTypes[(first + i) % std::size(kTypes)]}, {"data", std::move(data)}}}}});
    at = end + 1;
  }
  return {{"name", "fx"}, {"children", std::move(children)}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::shared_ptr<AssetBundle> bundle = HostBundle();
  if (size < 1 || size > 65536) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string dumped =
      Template(text, data[0]).dump(-1, ' ', false, json::error_handler_t::replace);
  const BundleManifestEntry entry{"fuzzed", AssetKind::Template, "template", "fuzzed.json"};
  auto decoded = BundleDecoder::Decode(*bundle, entry, {dumped.begin(), dumped.end()});
  auto tmpl = std::dynamic_pointer_cast<SceneObject>(decoded);
  // Settings of the wrong kind (data that is no JSON object, say) refuse the whole template,
  // with the decoder's one line: nothing of it is left to check.
  if (!tmpl) return 0;
  CheckTree(*tmpl, *bundle);
  auto copy = Object::Instantiate(tmpl);
  if (!copy) std::abort();
  CheckCopy(*tmpl, *copy);
  CheckTree(*copy, *bundle);
  for (auto ps : copy->GetComponentsInChildren<ParticleSystem>(true)) ps->Play();
  for (int f = 0; f < 3; ++f) {
    copy->transform()->SetPosition({static_cast<float>(f), 0, 0});
    Host::Frame(0.25);
  }
  CheckTree(*copy, *bundle);
  Host::Reset();
  return 0;
}
