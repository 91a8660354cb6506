/*
 * Compares the objects hit by this frame's ray with those of the previous frame. Update fills
 * _tempList, restores what is only in _effectList, makes the current hits transparent and then
 * swaps the lists, so _effectList holds the last result. originals_ keeps the shader and alpha
 * from before the first change, and MakeOpaque restores only objects that have an entry there.
 */
#include "engine/effects/model_transparent_effect.h"

#include <algorithm>

#include "engine/resources/shader_manager.h"
#include "host/physics/physics.h"
#include "host/render/renderer.h"
#include "host/scene/layer_mask.h"
#include "host/scene/transform.h"

namespace orv {

namespace {

constexpr const char* kTransparentShader = "K7/Scene/Etc/TransparentDiffuse2";
constexpr const char* kColor = "_Color";

// The renderer's own first material when it has "_Color"; none otherwise.
std::shared_ptr<host::Material> OwnColorMaterial(const std::shared_ptr<host::SceneObject>& obj) {
  if (!host::Alive(obj)) return nullptr;
  auto renderer = obj->GetComponent<host::Renderer>();
  // The shared material is tested first because material() can create a copy for this renderer,
  // which would be wasted on one without the property.
  if (!renderer || !renderer->sharedMaterial() || !renderer->sharedMaterial()->HasProperty(kColor))
    return nullptr;
  return renderer->material();
}

bool Contains(const std::vector<std::shared_ptr<host::SceneObject>>& list,
              const std::shared_ptr<host::SceneObject>& obj) {
  return std::find(list.begin(), list.end(), obj) != list.end();
}

}  // namespace

void ModelTransparentEffect::Awake() { _layMask = host::LayerMask::GetMask({"Transparent"}); }

void ModelTransparentEffect::Update() {
  if (!host::Alive(_mainRole)) return;
  // The camera and the main role both move: the ray is taken anew each frame.
  _position = transform()->position();
  // Left unnormalised so that its length is the cast distance: a camera at (0, 10, -10) and a role
  // at the origin give (0, -8.5, 10), about 13.1 long.
  _direction = _mainRole->transform()->position() + host::Vector3(0, 1.5f, 0) - _position;
  _distance = _direction.magnitude();
  _tempList.clear();
  if (_distance > 0) {
    for (const auto& hit :
         host::Physics::RaycastAll(host::Ray(_position, _direction), _distance, _layMask)) {
      auto obj = hit.gameObject();
      // An object with several colliders can be hit more than once but is listed once.
      if (host::Alive(obj) && !Contains(_tempList, obj)) _tempList.push_back(std::move(obj));
    }
  }
  for (const auto& obj : _effectList)
    if (!Contains(_tempList, obj)) MakeOpaque(obj);
  for (const auto& obj : _tempList) MakeTransparent(obj);
  _effectList.swap(_tempList);
  _tempList.clear();
}

void ModelTransparentEffect::MakeTransparent(const ObjectPtr& obj) {
  auto material = OwnColorMaterial(obj);
  if (!material) return;
  host::Color color = material->GetColor(kColor);
  // Only the first time: later frames see the transparent look, not the object's own.
  originals_.try_emplace(obj.get(), Original{material->shader(), color.a});
  material->SetShader(ShaderManager::Instance().FindShader(kTransparentShader));
  color.a = _alpha;
  material->SetColor(kColor, color);
}

void ModelTransparentEffect::MakeOpaque(const ObjectPtr& obj) {
  auto it = originals_.find(obj.get());
  if (it == originals_.end()) return;
  // Copied out because erasing the entry would leave a reference into it dangling.
  const Original original = it->second;
  originals_.erase(it);
  auto material = OwnColorMaterial(obj);
  if (!material) return;
  material->SetShader(original.shader);
  // The colour is read now and only its alpha replaced, so a tint changed meanwhile is kept.
  host::Color color = material->GetColor(kColor);
  color.a = original.alpha;
  material->SetColor(kColor, color);
}

}  // namespace orv
