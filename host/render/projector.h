#pragma once
// A projector as data: it would cast its material's textures along its forward axis (+z) onto
// whatever lies within its frustum, except the layers it ignores. The settings are those a
// camera's view has (clip planes, orthographic switch and half height, field of view, aspect)
// plus the ignored layer mask and the material. Nothing is projected.
//
// Ownership: an object owns its components; the material is shared. Main thread only.
#include <memory>

#include "host/render/material.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"

namespace orv::host {

class Projector : public Component {
 public:
  float nearClipPlane() const { return near_; }
  void SetNearClipPlane(float v) { near_ = v; }
  float farClipPlane() const { return far_; }
  void SetFarClipPlane(float v) { far_ = v; }
  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool v) { orthographic_ = v; }
  // Half the projected height in world units (orthographic).
  float orthographicSize() const { return orthographic_size_; }
  void SetOrthographicSize(float v) { orthographic_size_ = v; }
  // Vertical, in degrees (perspective).
  float fieldOfView() const { return field_of_view_; }
  void SetFieldOfView(float v) { field_of_view_ = v; }
  // Width over height.
  float aspectRatio() const { return aspect_ratio_; }
  void SetAspectRatio(float v) { aspect_ratio_ = v; }
  // Layer mask of the objects the projection leaves alone.
  int ignoreLayers() const { return ignore_layers_; }
  void SetIgnoreLayers(int v) { ignore_layers_ = v; }
  const std::shared_ptr<Material>& material() const { return material_; }
  void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }

  bool ConflictsWith(const Component& existing) const override {
    return IsKind<Projector>(existing);
  }
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Projector>(*this); }

 private:
  float near_ = 0.1f;
  float far_ = 100;
  bool orthographic_ = false;
  float orthographic_size_ = 10;
  float field_of_view_ = 30;
  float aspect_ratio_ = 1;
  int ignore_layers_ = 0;
  std::shared_ptr<Material> material_;
};

}  // namespace orv::host
