/*
 * Keeps one process-wide list of awake colliders and answers ray queries and trigger steps from
 * it. Colliders enter the list in Awake and leave it in OnDestroy or, failing that, in their
 * destructor. A ray query filters the list by state, layer and trigger setting, then lets each
 * shape run its own ray test. StepTriggers pairs the same colliders by world bounds and compares
 * the result with the contacts of the previous step to choose the callbacks to send.
 */
#include "host/physics/physics.h"

#include <algorithm>
#include <map>
#include <cmath>

#include <nlohmann/json.hpp>

#include "host/log/host_log.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"
#include "host/scene/transform.h"

namespace orv::host {
namespace {

using nlohmann::json;

// Weak references, so a remembered contact never keeps a collider alive; TellBoth skips the pair
// once either side is gone.
struct Contact {
  std::weak_ptr<Collider> a, b;
};

struct World {
  std::vector<Collider*> colliders;  // awake ones, in creation order of registration
  // Trigger contacts of the last step, by the colliders' instance ids (smaller first).
  std::map<std::pair<int, int>, Contact> contacts;
  // Only counts up, so every collider, copies included, gets a unique order.
  uint64_t next_order = 1;
  bool hit_triggers = true;
};

// Built on first use, so a collider constructed during static initialization still finds a ready
// world.
World& W() {
  static World w;
  return w;
}

// All or nothing: a missing key, a short array or one non-numeric element among the first three
// yields the whole fallback. Elements after the third are ignored.
Vector3 Vec3(const json& j, const char* key, Vector3 fallback) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() < 3) return fallback;
  for (size_t i = 0; i < 3; ++i)
    if (!(*it)[i].is_number()) return fallback;
  return Vector3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
}

// The mask is tested by layer bit: DefaultRaycastLayers has bit 2 cleared, so an object on layer 2
// is refused. The global trigger switch matters only for UseGlobal; Collide lets triggers through
// whatever it says.
bool Counts(const Collider& c, int mask, QueryTriggerInteraction q) {
  if (!c.isActiveAndEnabled()) return false;
  const SceneObject* o = c.sceneObject();
  if (!o || !o->activeInHierarchy() || (mask & (1 << o->layer())) == 0) return false;
  if (c.isTrigger()) {
    if (q == QueryTriggerInteraction::Ignore) return false;
    if (q == QueryTriggerInteraction::UseGlobal && !W().hit_triggers) return false;
  }
  return true;
}

// Ray against the box's bounds (slabs); entry distance, or false.
bool RayAabb(const Vector3& o, const Vector3& d, const Bounds& b, float max_distance) {
  // [t0, t1] is the part of the ray inside the slabs handled so far. Starting at 0 accepts an
  // origin inside the box and rejects a box behind it. For x from 2 to 4, origin 0 and direction
  // 1, the range becomes [2, 4]; with max_distance 1 it is empty and the test fails.
  float t0 = 0, t1 = max_distance;
  const Vector3 mn = b.min(), mx = b.max();
  for (int a = 0; a < 3; ++a) {
    // A ray parallel to this slab would divide by almost zero; it can only pass if its origin
    // already lies between the two planes.
    if (std::fabs(d[a]) < 1e-12f) {
      if (o[a] < mn[a] || o[a] > mx[a]) return false;
      continue;
    }
    float ta = (mn[a] - o[a]) / d[a], tb = (mx[a] - o[a]) / d[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<SceneObject> RaycastHit::gameObject() const {
  return collider ? collider->gameObject() : nullptr;
}

// Solves o + d * t = v0 + u * e1 + v * e2 by Cramer's rule, leaving early once u or v falls
// outside the triangle. With v0 at zero, e1 (1, 0, 0), e2 (0, 1, 0), o (0.25, 0.25, -1) and d (0,
// 0, 1), det is -1, u and v are 0.25 and t is 1. *t is written only on a hit.
bool RayTriangle(const Vector3& o, const Vector3& d, const Vector3& v0, const Vector3& e1,
                 const Vector3& e2, float max_distance, float* t) {
  const Vector3 p = Vector3::Cross(d, e2);
  const float det = Vector3::Dot(e1, p);
  // Near zero means the ray runs parallel to the plane or the triangle has no area. Taking the
  // absolute value lets both faces count.
  if (std::fabs(det) < 1e-12f) return false;
  const float inv = 1.0f / det;
  const Vector3 s = o - v0;
  const float u = Vector3::Dot(s, p) * inv;
  if (u < 0.0f || u > 1.0f) return false;
  const Vector3 q = Vector3::Cross(s, e1);
  const float v = Vector3::Dot(d, q) * inv;
  if (v < 0.0f || u + v > 1.0f) return false;
  const float dist = Vector3::Dot(e2, q) * inv;
  if (dist < 0.0f || dist > max_distance) return false;
  *t = dist;
  return true;
}

Collider::Collider() : order_(W().next_order++) {}
// registered_ is deliberately not copied: the copy is not in the list until its own Awake, and
// copying the flag would make that Awake return early.
Collider::Collider(const Collider& other)
    : Component(other), trigger_(other.trigger_), order_(W().next_order++) {}

// The list holds raw pointers, so a collider that dies without OnDestroy must still take itself
// out.
Collider::~Collider() {
  if (registered_) std::erase(W().colliders, this);
}

void Collider::Awake() {
  if (registered_) return;
  registered_ = true;
  auto& list = W().colliders;
  // Kept in creation order, so that equal distances sort stably by it.
  auto at = std::upper_bound(list.begin(), list.end(), order_,
                             [](uint64_t o, const Collider* c) { return o < c->order_; });
  // Awake order may differ from creation order: if collider 3 wakes before collider 1, the list
  // still reads 1, 3.
  list.insert(at, this);
}

void Collider::OnDestroy() {
  if (!registered_) return;
  registered_ = false;
  std::erase(W().colliders, this);
}

// Anything but a JSON boolean leaves the current trigger flag alone.
void Collider::ReadCommon(const std::string& data) {
  const json j = TemplateAssets::ParseData(data, "Collider");
  if (auto it = j.find("isTrigger"); it != j.end() && it->is_boolean()) trigger_ = it->get<bool>();
}

// Encloses the eight transformed corners, so a rotated box gets bounds larger than itself. The
// bits of i pick the signs: 5 is binary 101, giving +x, -y, +z. Corner 0 seeds the bounds, which
// keeps unrelated points out of them.
Bounds BoxCollider::bounds() const {
  auto t = transform();
  const Vector3 h = size_ * 0.5f;
  Bounds out(t ? t->TransformPoint(center_ - h) : center_ - h, Vector3::zero());
  for (int i = 1; i < 8; ++i) {
    const Vector3 c =
        center_ + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    out.Encapsulate(t ? t->TransformPoint(c) : c);
  }
  return out;
}

bool BoxCollider::Raycast(const Ray& ray, float max_distance, RaycastHit* hit) const {
  auto t = transform();
  if (!t) return false;
  const Matrix4x4 to_world = t->localToWorldMatrix();
  const Matrix4x4 to_local = to_world.inverse();
  // The slab test runs in the box's own space; distances come back in world units.
  const Vector3 o = to_local.MultiplyPoint3x4(ray.origin) - center_;
  // Not normalized, so the same t names the same point in local and world space. At scale 2, a
  // unit box at the origin and a world ray from x = -5 along +x give a local origin of -2.5 and
  // direction 0.5; t0 is 4, and the world hit at x = -1 is 4 away.
  const Vector3 d = to_local.MultiplyVector(ray.direction);
  // A negative size would otherwise swap the low and high faces and break the range checks below.
  const Vector3 h = Vector3(std::fabs(size_.x), std::fabs(size_.y), std::fabs(size_.z)) * 0.5f;
  // Unlike RayAabb this starts below zero, so an entry behind the origin stays visible to the t0 <
  // 0 test.
  float t0 = -Mathf::Infinity, t1 = Mathf::Infinity;
  int axis = -1;
  float sign = 0;
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(d[a]) < 1e-12f) {
      if (o[a] < -h[a] || o[a] > h[a]) return false;
      continue;
    }
    float ta = (-h[a] - o[a]) / d[a], tb = (h[a] - o[a]) / d[a];
    // The entry face is the low one, with normal -1, unless the ray travels towards negative
    // values and the swap makes it the high one.
    float s = -1;
    if (ta > tb) {
      std::swap(ta, tb);
      s = 1;
    }
    if (ta > t0) {
      t0 = ta;
      axis = a;
      sign = s;
    }
    t1 = std::min(t1, tb);
  }
  // axis stays -1 when no slab gave an entry, as with a zero direction. An origin exactly on the
  // entry face has t0 equal to 0 and still hits.
  if (axis < 0 || t0 > t1 || t0 < 0) return false;  // a miss, or the origin is inside
  const Vector3 local_point = o + d * t0 + center_;
  const Vector3 point = to_world.MultiplyPoint3x4(local_point);
  const float dist = Vector3::Distance(ray.origin, point);
  if (dist > max_distance) return false;
  Vector3 n;
  n[axis] = sign;
  // Normals go through the inverse transpose, so that scaled boxes keep them perpendicular.
  hit->normal = to_local.transpose().MultiplyVector(n).normalized();
  hit->point = point;
  hit->distance = dist;
  return true;
}

bool BoxCollider::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const json j = TemplateAssets::ParseData(arg, "BoxCollider");
  center_ = Vec3(j, "center", center_);
  size_ = Vec3(j, "size", size_);
  ReadCommon(arg);
  return true;
}

// Clearing the cache key forces a rebuild even if the new mesh has the address and version of the
// old one.
void MeshCollider::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  cached_mesh_ = nullptr;
}

// Rebuilds only when mesh, mesh version or matrix differ from the last build. Without a mesh the
// check never matches, but the rebuild then ends after resetting the bounds to the object's
// position.
void MeshCollider::Refresh() const {
  auto t = transform();
  const Matrix4x4 m = t ? t->localToWorldMatrix() : Matrix4x4::identity();
  if (cached_mesh_ == mesh_.get() && mesh_ && cached_version_ == mesh_->version() &&
      cached_matrix_ == m)
    return;
  cached_mesh_ = mesh_.get();
  cached_version_ = mesh_ ? mesh_->version() : 0;
  cached_matrix_ = m;
  tris_.clear();
  world_bounds_ = Bounds(m.MultiplyPoint3x4(Vector3::zero()), Vector3::zero());
  if (!mesh_) return;
  const auto& v = mesh_->vertices();
  bool first = true;
  for (int s = 0; s < mesh_->subMeshCount(); ++s) {
    const auto& idx = mesh_->GetTriangles(s);
    // Leftover indices that do not fill a triangle are dropped: seven indices give two triangles.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      const Vector3 a = m.MultiplyPoint3x4(v[static_cast<size_t>(idx[i])]);
      const Vector3 b = m.MultiplyPoint3x4(v[static_cast<size_t>(idx[i + 1])]);
      const Vector3 c = m.MultiplyPoint3x4(v[static_cast<size_t>(idx[i + 2])]);
      tris_.push_back({a, b - a, c - a});
      // The first vertex replaces the placeholder bounds, which would otherwise stretch them to
      // the object's position.
      if (first) {
        world_bounds_ = Bounds(a, Vector3::zero());
        first = false;
      }
      world_bounds_.Encapsulate(a);
      world_bounds_.Encapsulate(b);
      world_bounds_.Encapsulate(c);
    }
  }
}

Bounds MeshCollider::bounds() const {
  Refresh();
  return world_bounds_;
}

bool MeshCollider::Raycast(const Ray& ray, float max_distance, RaycastHit* hit) const {
  Refresh();
  if (tris_.empty() || !RayAabb(ray.origin, ray.direction, world_bounds_, max_distance))
    return false;
  float best = max_distance;
  const Tri* best_tri = nullptr;
  for (const Tri& tri : tris_) {
    float t;
    // best doubles as the distance limit, so later triangles must be closer. RayTriangle also
    // accepts t equal to best, hence the extra test: the first of two equal triangles wins, yet a
    // hit exactly at max_distance counts.
    if (RayTriangle(ray.origin, ray.direction, tri.v0, tri.e1, tri.e2, best, &t) &&
        (!best_tri || t < best)) {
      best = t;
      best_tri = &tri;
    }
  }
  if (!best_tri) return false;
  Vector3 n = Vector3::Cross(best_tri->e1, best_tri->e2).normalized();
  if (Vector3::Dot(n, ray.direction) > 0) n = n * -1.0f;
  hit->point = ray.GetPoint(best);
  hit->distance = best;
  hit->normal = n;
  return true;
}

bool MeshCollider::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  bool named = false;
  auto mesh = Mesh::NamedInTemplateData(arg, &named);
  // Without a named mesh the current one stays.
  if (named) SetSharedMesh(std::move(mesh));
  ReadCommon(arg);
  return true;
}

// Dropping the copied key makes the clone rebuild its triangles on its first query; the mesh
// itself stays shared.
std::shared_ptr<Component> MeshCollider::Clone() const {
  auto c = std::make_shared<MeshCollider>(*this);
  c->cached_mesh_ = nullptr;
  return c;
}

namespace {

bool TakesPart(const Collider& c) {
  if (c.destroyed() || !c.enabled()) return false;
  auto go = c.gameObject();
  return go && go->activeInHierarchy();
}

void Tell(const std::shared_ptr<SceneObject>& to, const std::shared_ptr<SceneObject>& other,
          void (Component::*fn)(const std::shared_ptr<SceneObject>&)) {
  const auto components = to->components();  // a callback may add or remove components
  for (const auto& c : components) {
    // Tested just before each call, since an earlier callback may have destroyed this component.
    if (c && !c->destroyed()) (c.get()->*fn)(other);
  }
}

void TellBoth(const Contact& k, void (Component::*fn)(const std::shared_ptr<SceneObject>&)) {
  auto a = k.a.lock();
  auto b = k.b.lock();
  if (!a || !b || a->destroyed() || b->destroyed()) return;
  auto ga = a->gameObject();
  auto gb = b->gameObject();
  if (!ga || !gb) return;
  Tell(ga, gb, fn);
  Tell(gb, ga, fn);
}

}  // namespace

// Ended contacts are reported before new and continuing ones. If the last step held 1-2 and 2-3
// and this one holds 2-3 and 3-4, then 1-2 exits, 2-3 stays and 3-4 enters. Disabling a collider
// also ends its contacts.
void Physics::StepTriggers() {
  World& w = W();
  std::map<std::pair<int, int>, Contact> now;
  const std::vector<Collider*> list = w.colliders;
  for (size_t i = 0; i < list.size(); ++i) {
    for (size_t j = i + 1; j < list.size(); ++j) {
      Collider* a = list[i];
      Collider* b = list[j];
      if (!a->isTrigger() && !b->isTrigger()) continue;
      if (!TakesPart(*a) || !TakesPart(*b) || a->gameObject() == b->gameObject()) continue;
      if (!a->bounds().Intersects(b->bounds())) continue;
      const int ia = a->GetInstanceID();
      const int ib = b->GetInstanceID();
      // Ordering the ids gives a pair one key whichever comes first in the list: 9 and 4 are
      // stored as {4, 9}.
      now[{std::min(ia, ib), std::max(ia, ib)}] =
          Contact{std::static_pointer_cast<Collider>(a->shared_from_this()),
                  std::static_pointer_cast<Collider>(b->shared_from_this())};
    }
  }
  auto before = std::move(w.contacts);
  // Stored before any callback runs; the loops below use local maps, so a callback that calls
  // Reset cannot disturb them.
  w.contacts = now;
  for (const auto& [key, contact] : before) {
    if (!now.contains(key)) TellBoth(contact, &Component::OnTriggerExit);
  }
  for (const auto& [key, contact] : now) {
    TellBoth(contact, before.contains(key) ? &Component::OnTriggerStay : &Component::OnTriggerEnter);
  }
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float max_distance, int layer_mask,
                                            QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> hits;
  // Written as a negation so that NaN is refused along with negative distances.
  if (!(max_distance >= 0)) return hits;
  // Copied: a collider's lazy refresh never changes the list, but keep queries re-entrant.
  const std::vector<Collider*> list = W().colliders;
  for (Collider* c : list) {
    if (!Counts(*c, layer_mask, triggers)) continue;
    RaycastHit h;
    if (c->Raycast(ray, max_distance, &h)) {
      h.collider = std::static_pointer_cast<Collider>(c->shared_from_this());
      hits.push_back(std::move(h));
    }
  }
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.distance < b.distance;
  });
  return hits;
}

bool Physics::Raycast(const Ray& ray, RaycastHit* hit, float max_distance, int layer_mask,
                      QueryTriggerInteraction triggers) {
  bool found = false;
  RaycastHit best;
  if (!(max_distance >= 0)) return false;
  for (Collider* c : W().colliders) {
    if (!Counts(*c, layer_mask, triggers)) continue;
    RaycastHit h;
    // Strictly nearer only: of equal distances the earlier collider wins.
    if (c->Raycast(ray, max_distance, &h) && (!found || h.distance < best.distance)) {
      h.collider = std::static_pointer_cast<Collider>(c->shared_from_this());
      best = std::move(h);
      found = true;
    }
  }
  // hit may be null when only the answer matters, and is left untouched on a miss.
  if (found && hit) *hit = std::move(best);
  return found;
}

bool Physics::Linecast(const Vector3& a, const Vector3& b, RaycastHit* hit, int layer_mask,
                       QueryTriggerInteraction triggers) {
  const Vector3 d = b - a;
  const float len = d.magnitude();
  // Coinciding end points give no direction to cast along.
  if (len <= 0) return false;
  return Raycast(Ray(a, d), hit, len, layer_mask, triggers);
}

bool Physics::queriesHitTriggers() { return W().hit_triggers; }
void Physics::SetQueriesHitTriggers(bool v) { W().hit_triggers = v; }
int Physics::colliderCount() { return static_cast<int>(W().colliders.size()); }
// Drops contacts without sending OnTriggerExit, so pairs still overlapping get OnTriggerEnter
// again on the next step. Registered colliders and the order counter remain.
void Physics::Reset() {
  W().hit_triggers = true;
  W().contacts.clear();
}

}  // namespace orv::host
