/*
 * Builds a small scene on process-wide host, screen and batch state, which is reset both before
 * setup and on destruction. Two worlds must therefore not be alive at once: either one's reset
 * would hit the other.
 */
#include "tests/support/scene_world.h"

#include <vector>

#include "app/orv-client/game_layers.h"
#include "engine/resources/batch_manager.h"
#include "host/loop/host.h"
#include "host/physics/world_component_types.h"
#include "host/screen/screen.h"
#include "host/ui/ui_component_types.h"

namespace orv::test {

std::shared_ptr<host::Mesh> MakeGridMesh(int cells, float cell, const char* name) {
  auto mesh = host::Mesh::Create(name);
  std::vector<host::Vector3> v;
  // Vertices run along x first, so (x, z) has index z * (cells + 1) + x, as the triangles below
  // assume.
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x)
      v.emplace_back(static_cast<float>(x) * cell, 0.0f, static_cast<float>(z) * cell);
  std::vector<int> idx;
  const int row = cells + 1;
  for (int z = 0; z < cells; ++z) {
    for (int x = 0; x < cells; ++x) {
      const int a = z * row + x;
      // With cells = 2, the quad at x = 1, z = 0 gives (1, 4, 2) and (2, 4, 5); both wind the same
      // way, so they face the same side.
      idx.insert(idx.end(), {a, a + row, a + 1, a + 1, a + row, a + row + 1});
    }
  }
  mesh->SetVertices(std::move(v));
  mesh->SetTriangles(std::move(idx));
  return mesh;
}

SceneWorld::SceneWorld(int cells, float cell) {
  host::Host::Reset();
  host::Screen::Reset();
  host::Screen::SetResolution(1080, 1920, true);
  BatchManager::Reset();
  host::RegisterUIComponentTypes();
  host::RegisterWorldComponentTypes();
  app::NameGameLayers();

  auto cam = host::SceneObject::Create("MainCamera");
  cam->SetTag("MainCamera");
  camera_ = cam->AddComponent<host::Camera>();

  mesh_ = MakeGridMesh(cells, cell);
  terrain_ = host::SceneObject::Create("Terrain");
  terrain_->SetLayer(kTerrainLayer);
  terrain_->AddComponent<host::MeshFilter>()->SetSharedMesh(mesh_);
  terrain_->AddComponent<host::MeshRenderer>();
  // The collider shares the drawn mesh, so ray hits match the visible terrain.
  terrain_->AddComponent<host::MeshCollider>()->SetSharedMesh(mesh_);
}

SceneWorld::~SceneWorld() {
  host::Host::Reset();
  host::Screen::Reset();
  BatchManager::Reset();
}

void SceneWorld::Step(double dt) {
  host::Host::Frame(dt);
  // Runs after the host frame, and is skipped when no manager exists.
  if (auto* m = BatchManager::instance()) m->OnLateUpdate();
}

void SceneWorld::Steps(int frames, double dt) {
  for (int i = 0; i < frames; ++i) Step(dt);
}

}  // namespace orv::test
