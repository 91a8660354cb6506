// Decoding of the 3D world's bundle entries: the first byte picks the kind of the rest ("mesh",
// "scene", "template" or "video", by its value mod 4), decoded as a bundle decodes it with the
// world's component types registered, inside a bundle that also holds a mesh "ground" and a
// material "stone" for component data to name. Traps when a decoded mesh holds a partial triangle
// or an index outside its vertices, when a component's named asset is anything but the bundle's own
// asset of that kind, when the built objects' ray hits are not nearest first, or when a video
// clip that decodes has an impossible size or length or, played, outruns its length.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/assets/asset_bundle.h"
#include "host/assets/bundle_writer.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/physics/physics.h"
#include "host/physics/world_component_types.h"
#include "host/render/mesh.h"
#include "host/scene/scene_object.h"
#include "host/video/video_player.h"

namespace {

using namespace orv::host;

std::shared_ptr<AssetBundle> HostBundle() {
  RegisterWorldComponentTypes();
  HostLog::SetConsoleEnabled(false);
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("orv-world-fuzz-" + std::to_string(::getpid()) + ".assetpk"))
                               .string();
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  std::string error;
  if (!WriteBundle(
          path,
          {{"ground", "mesh", "ground.json", bytes(R"({"vertices": [0,0,0, 4,0,0, 4,0,4, 0,0,4],
                               "triangles": [0,2,1, 0,3,2]})")},
           {"stone", "material", "stone.json", bytes("{}")}},
          &error))
    std::abort();
  auto bundle = AssetBundle::LoadFromFile(path);
  std::filesystem::remove(path);
  if (!bundle) std::abort();
  return bundle;
}

void CheckMesh(const Mesh& m) {
  const auto n = static_cast<int>(m.vertices().size());
  for (int s = 0; s < m.subMeshCount(); ++s) {
    const auto& idx = m.GetTriangles(s);
    if (idx.size() % 3 != 0) std::abort();
    for (int i : idx)
      if (i < 0 || i >= n) std::abort();
  }
}

void CheckObject(const SceneObject& o, AssetBundle& bundle) {
  const auto ground = bundle.LoadAsset("ground");
  const auto stone = bundle.LoadAsset("stone");
  for (const auto& f : o.GetComponents<MeshFilter>())
    if (f->sharedMesh() && f->sharedMesh() != ground) std::abort();
  for (const auto& c : o.GetComponents<MeshCollider>())
    if (c->sharedMesh() && c->sharedMesh() != ground) std::abort();
  for (const auto& r : o.GetComponents<MeshRenderer>())
    for (const auto& m : r->sharedMaterials())
      if (m && m != stone) std::abort();
  for (const auto& child : o.transform()->children()) CheckObject(*child, bundle);
}

void CastThrough() {
  const Ray rays[] = {Ray({2, 10, 2}, Vector3::down()), Ray({-10, 0.5f, 1}, Vector3::right()),
                      Ray({0, 0, 0}, Vector3(1, 1, 1))};
  for (const auto& ray : rays) {
    const auto hits = Physics::RaycastAll(ray, 1000, Physics::AllLayers);
    for (size_t i = 1; i < hits.size(); ++i)
      if (hits[i].distance < hits[i - 1].distance) std::abort();
    RaycastHit first;
    if (Physics::Raycast(ray, &first, 1000, Physics::AllLayers) != !hits.empty()) std::abort();
  }
}

// A clip that decodes is playable: it plays, and without looping ends within its length.
void PlayThrough(const std::shared_ptr<VideoClip>& clip) {
  if (clip->width() < 1 || clip->height() < 1 || clip->width() > VideoClip::kMaxSize ||
      clip->height() > VideoClip::kMaxSize || !std::isfinite(clip->length()) || clip->length() < 0)
    std::abort();
  auto player = SceneObject::Create("player")->AddComponent<VideoPlayer>();
  player->SetClip(clip);
  player->Play();
  if (!player->isPlaying()) std::abort();
  for (int i = 0; i < 4 && player->isPlaying(); ++i) {
    Host::Frame(0.25);
    if (player->time() > clip->length()) std::abort();
  }
  if (clip->length() < 0.25f && player->isPlaying()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::shared_ptr<AssetBundle> bundle = HostBundle();
  if (size < 1 || size > 65536) return 0;
  static const AssetKind kinds[] = {AssetKind::Mesh, AssetKind::Scene, AssetKind::Template,
                                    AssetKind::Video};
  static const char* words[] = {"mesh", "scene", "template", "video"};
  const int k = data[0] % 4;
  const BundleManifestEntry entry{"fuzzed", kinds[k], words[k], "fuzzed.json"};
  auto decoded = BundleDecoder::Decode(*bundle, entry, std::vector<uint8_t>(data + 1, data + size));
  if (auto mesh = std::dynamic_pointer_cast<Mesh>(decoded)) CheckMesh(*mesh);
  if (auto clip = std::dynamic_pointer_cast<VideoClip>(decoded)) PlayThrough(clip);
  std::vector<std::shared_ptr<SceneObject>> roots;
  if (auto scene = std::dynamic_pointer_cast<SceneAsset>(decoded)) roots = scene->roots();
  if (auto tmpl = std::dynamic_pointer_cast<SceneObject>(decoded)) roots.push_back(tmpl);
  for (const auto& r : roots) {
    CheckObject(*r, *bundle);
    auto copy = Object::Instantiate(r);
    if (!copy) std::abort();
    CheckObject(*copy, *bundle);
  }
  if (!roots.empty()) {
    Host::Frame(0.02);
    CastThrough();
  }
  Host::Reset();
  return 0;
}
