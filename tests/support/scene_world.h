#pragma once
// The world the scene tests share: a stepped host loop at 1080 x 1920, a fresh batch manager, the
// game's layers named, the world and interface component types registered, a main camera, and a
// flat terrain mesh (a grid of quads at y = 0) with a mesh collider on the Terrain layer. Input is
// scripted through host::InputScript before a Step.

#include <memory>

#include "host/physics/physics.h"
#include "host/render/camera.h"
#include "host/render/mesh.h"
#include "host/scene/scene_object.h"

namespace orv::test {

class SceneWorld {
 public:
  static constexpr int kTerrainLayer = 8;

  // `cells` quads a side, each `cell` units, from (0, 0, 0) towards +x and +z.
  explicit SceneWorld(int cells = 16, float cell = 1.0f);
  ~SceneWorld();
  SceneWorld(const SceneWorld&) = delete;
  SceneWorld& operator=(const SceneWorld&) = delete;

  // One frame: the host frame, then the batch manager's late step.
  void Step(double dt = 0.033);
  void Steps(int frames, double dt = 0.033);

  const std::shared_ptr<host::Camera>& camera() const { return camera_; }
  const std::shared_ptr<host::SceneObject>& terrain() const { return terrain_; }
  const std::shared_ptr<host::Mesh>& terrainMesh() const { return mesh_; }

 private:
  std::shared_ptr<host::Camera> camera_;
  std::shared_ptr<host::SceneObject> terrain_;
  std::shared_ptr<host::Mesh> mesh_;
};

// A grid of quads at y = 0: (cells + 1)^2 vertices, 2 * cells^2 triangles.
std::shared_ptr<host::Mesh> MakeGridMesh(int cells, float cell, const char* name = "terrain");

}  // namespace orv::test
