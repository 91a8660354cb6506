/*
 * Lets a Lua table act as a screen effect on the main camera. Create attaches or reuses the
 * component, stores the table with its hooks and fits a quad to the screen; the component's frame
 * and render callbacks then forward to those hooks. The quad is shared by the class, hidden on
 * disable and shown again by the next Create.
 */
#include "engine/effects/screen_effect_base.h"

#include <vector>

#include "engine/effects/image_effect_manager.h"
#include "host/lua/call.h"
#include "host/render/camera.h"
#include "host/scene/layer_mask.h"
#include "host/screen/screen.h"

namespace orv {

std::shared_ptr<ScreenEffectBase> ScreenEffectBase::Create(host::lua::TableRef table,
                                                           Fn onPreRender, Fn onEnable,
                                                           Fn onDisable, Fn onDestroy,
                                                           Fn onPostRender, Fn onUpdate,
                                                           Fn onLateUpdate) {
  auto camera = ImageEffectManager::GetMainCamera();
  if (!camera) return nullptr;
  auto object = camera->gameObject();
  if (!host::Alive(object)) return nullptr;
  // An existing component is taken over, so a second Create replaces the table and hooks of the
  // first instead of stacking another effect.
  auto c = object->GetComponent<ScreenEffectBase>();
  if (!c) c = object->AddComponent<ScreenEffectBase>();
  c->table = std::move(table);
  c->onPreRender = std::move(onPreRender);
  c->onEnable = std::move(onEnable);
  c->onDisable = std::move(onDisable);
  c->onDestroy = std::move(onDestroy);
  c->onPostRender = std::move(onPostRender);
  c->onUpdate = std::move(onUpdate);
  c->onLateUpdate = std::move(onLateUpdate);
  BuildQuad(*camera);
  c->SetEnabled(true);
  // An earlier OnDisable may have left the shared quad inactive, and BuildQuad does not change
  // that.
  meshObj->SetActive(true);
  c->CallHook(c->onEnable);
  return c;
}

void ScreenEffectBase::BuildQuad(const host::Camera& camera) {
  // The quad is made anew when its object has died; otherwise only its placement and geometry are
  // refreshed.
  if (!host::Alive(meshObj)) {
    meshObj = host::SceneObject::Create("ScreenEffectMesh");
    meshObj->SetLayer(host::LayerMask::NameToLayer("UI"));
    meshObj->AddComponent<host::MeshFilter>();
    render = meshObj->AddComponent<host::MeshRenderer>();
    mesh = host::Mesh::Create("ScreenEffectMesh");
    meshObj->GetComponent<host::MeshFilter>()->SetSharedMesh(mesh);
  }
  const auto& t = meshObj->transform();
  // The corners below are world points, so the quad needs no parent and an identity transform; any
  // other would shift them.
  t->SetParent(std::shared_ptr<host::Transform>(), false);
  t->SetLocalPosition(host::Vector3::zero());
  t->SetLocalScale(host::Vector3::one());
  t->SetLocalRotation(host::Quaternion::identity());
  const float w = static_cast<float>(host::Screen::width());
  const float h = static_cast<float>(host::Screen::height());
  // Corners are taken at depth 1 for the camera's present pose and screen size, and they follow
  // later changes of either only when BuildQuad runs again.
  auto corner = [&](float x, float y) { return camera.ScreenToWorldPoint({x, y, 1}); };
  const host::Vector3 a = corner(0, 0), b = corner(0, h), c = corner(w, h), d = corner(w, 0);
  // Two triangles, a-b-c and c-d-a, with c and a repeated so that the indices simply run from 0 to
  // 5. Vertices and UVs must keep the same order: c, the top right, pairs with (1, 1).
  mesh->SetVertices(std::vector<host::Vector3>{a, b, c, c, d, a});
  mesh->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 1}, {1, 0}, {0, 0}});
  mesh->SetTriangles({0, 1, 2, 3, 4, 5});
  mesh->RecalculateBounds();
}

// The table goes in as the only argument, so a Lua method receives it as self. Unset hooks are
// skipped.
void ScreenEffectBase::CallHook(const Fn& hook) const {
  if (hook.IsSet()) hook.Call(table);
}

void ScreenEffectBase::Update() { CallHook(onUpdate); }
void ScreenEffectBase::LateUpdate() { CallHook(onLateUpdate); }
void ScreenEffectBase::OnPreRender() { CallHook(onPreRender); }
void ScreenEffectBase::OnPostRender() { CallHook(onPostRender); }

void ScreenEffectBase::OnDisable() {
  if (host::Alive(meshObj)) meshObj->SetActive(false);
  CallHook(onDisable);
}

void ScreenEffectBase::OnDestroy() {
  // The hook runs while the table and references still hold; releasing them first would leave it
  // nothing to work with.
  CallHook(onDestroy);
  for (Fn* f : {&onPreRender, &onEnable, &onDisable, &onDestroy, &onRenderImage, &onPostRender,
                &onUpdate, &onLateUpdate}) {
    f->Release();
  }
  table.Release();
}

}  // namespace orv
