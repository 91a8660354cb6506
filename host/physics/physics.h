#pragma once
// Scene queries of the stand-in platform: colliders are shapes on scene objects, and Physics casts
// rays and lines against them. There is no simulation (no bodies, no contacts).
//   BoxCollider   a box of `size` around `center`, in the object's space (its transform's
//                 position, rotation and scale)
//   MeshCollider  the triangles of a mesh in world space through its transform; both faces of a
//                 triangle are hit
// A query considers enabled colliders on active objects whose layer is in the mask. Triggers
// count unless the query (or queriesHitTriggers, for UseGlobal) says to ignore them. A ray that
// starts inside a box does not hit that box. Hits report point, distance along the ray, the
// surface normal (facing the ray's origin), the collider and its scene object. All hits are
// ordered nearest first; equal distances keep the colliders' creation order.
//
// Ownership: objects own their colliders; a hit holds its collider. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "host/math/bounds.h"
#include "host/math/mathf.h"
#include "host/math/matrix4x4.h"
#include "host/math/ray.h"
#include "host/math/vector3.h"
#include "host/render/mesh.h"
#include "host/scene/component.h"

namespace orv::host {

class Collider;
class SceneObject;

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  std::shared_ptr<Collider> collider;
  std::shared_ptr<SceneObject> gameObject() const;
};

enum class QueryTriggerInteraction : int { UseGlobal = 0, Ignore = 1, Collide = 2 };

class Collider : public Component {
 public:
  ~Collider() override;
  bool isTrigger() const { return trigger_; }
  void SetIsTrigger(bool v) { trigger_ = v; }
  // The world box around the shape.
  virtual Bounds bounds() const = 0;
  // The nearest hit of this shape along the ray within max_distance, ignoring layer and state.
  virtual bool Raycast(const Ray& ray, float max_distance, RaycastHit* hit) const = 0;
  // Order of creation (a copy is a new collider); ties between equal distances follow it.
  uint64_t creationOrder() const { return order_; }

  void Awake() override;
  void OnDestroy() override;

 protected:
  Collider();
  Collider(const Collider& other);
  // "isTrigger" of a template's data.
  void ReadCommon(const std::string& data);

 private:
  bool trigger_ = false;
  uint64_t order_ = 0;
  bool registered_ = false;
};

class BoxCollider : public Collider {
 public:
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c) { center_ = c; }
  const Vector3& size() const { return size_; }
  void SetSize(const Vector3& s) { size_ = s; }
  Bounds bounds() const override;
  bool Raycast(const Ray& ray, float max_distance, RaycastHit* hit) const override;

  // "OnDeserialize": {"center": [x, y, z], "size": [x, y, z], "isTrigger": false}.
  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<BoxCollider>(*this); }

 private:
  Vector3 center_;
  Vector3 size_ = Vector3::one();
};

class MeshCollider : public Collider {
 public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);
  Bounds bounds() const override;
  bool Raycast(const Ray& ray, float max_distance, RaycastHit* hit) const override;

  // "OnDeserialize": {"mesh": "<mesh asset of the bundle>", "isTrigger": false}.
  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<Component> Clone() const override;

 private:
  // World-space triangles (first vertex and two edges), rebuilt when the mesh or the transform
  // changed since the last query.
  struct Tri {
    Vector3 v0, e1, e2;
  };
  void Refresh() const;
  std::shared_ptr<Mesh> mesh_;
  mutable std::vector<Tri> tris_;
  mutable Bounds world_bounds_;
  mutable uint64_t cached_version_ = ~uint64_t{0};
  mutable const Mesh* cached_mesh_ = nullptr;
  mutable Matrix4x4 cached_matrix_;
};

class Physics {
 public:
  // Every layer but 2 ("Ignore Raycast").
  static constexpr int DefaultRaycastLayers = ~(1 << 2);
  static constexpr int AllLayers = -1;

  static bool Raycast(const Ray& ray, RaycastHit* hit, float max_distance = Mathf::Infinity,
                      int layer_mask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> RaycastAll(
      const Ray& ray, float max_distance = Mathf::Infinity, int layer_mask = DefaultRaycastLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // From a towards b, hits no further than b.
  static bool Linecast(const Vector3& a, const Vector3& b, RaycastHit* hit,
                       int layer_mask = DefaultRaycastLayers,
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool v);
  // Colliders awake in the scene (enabled or not).
  static int colliderCount();
  // The trigger pass of one physics step: every pair of enabled colliders on active objects of
  // two different scene objects, at least one a trigger, whose world bounds overlap, is a contact.
  // New contacts send OnTriggerEnter, continuing ones OnTriggerStay, ended ones OnTriggerExit (not
  // when a side is gone), to every live component of each object with the other object.
  static void StepTriggers();
  static void Reset();
};

// The ray-triangle test the mesh collider uses: distance t along the ray when it crosses the
// triangle (v0, v0 + e1, v0 + e2) at t in [0, max_distance].
bool RayTriangle(const Vector3& origin, const Vector3& dir, const Vector3& v0, const Vector3& e1,
                 const Vector3& e2, float max_distance, float* t);

}  // namespace orv::host
