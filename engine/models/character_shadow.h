#pragma once
// CharacterShadow: soft shadows of the characters on the ground. A child "ChildCamProjector" of
// the one shadow object "ProjectShadowObj" carries an orthographic camera, looking straight
// down, that renders the chosen layers with a flat replacement shader into a small temporary
// texture, and a projector that casts that texture downward through a multiplying material.
// Lua creates the object once and drives it: the layers, the target model (the child follows
// the main camera only while one is set), the texture size and offset, on and off.
//
// The shadow texture is made in the first late step after the texture is missing, m_textureSize
// wide and m_textureSize / the projector's aspect high, and given back when the component is
// disabled, which also forgets the target.
//
// Ownership: the shadow object survives scene loads and owns the child; the component holds its
// temporary texture between enable and disable. Main thread only.
#include <memory>

#include "engine/models/model_data.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/render/camera.h"
#include "host/render/material.h"
#include "host/render/projector.h"
#include "host/render/render_texture.h"
#include "host/render/texture.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv {

class CharacterShadow : public host::Component {
 public:
  static inline std::shared_ptr<host::SceneObject> ProjectorShadowObject;

  // Set and read by Lua; the placement does not use them.
  host::Vector3 m_targetOffset{5, -10, -2};
  float m_targetForward = 0;
  float m_lightness = 0.5f;
  int m_textureSize = 512;
  std::shared_ptr<host::Texture2D> m_fadeoutTexture;
  int m_cameraCullingLayer = 0;
  int m_projectIgnoreLayers = 0;
  std::shared_ptr<ModelData> m_targetModel;
  std::shared_ptr<host::Transform> m_childTransform;
  std::shared_ptr<host::Camera> m_child;
  std::shared_ptr<host::RenderTexture> m_shadowmap;
  std::shared_ptr<host::Material> m_ProjectorMaterial;
  std::shared_ptr<host::Projector> m_projectCom;
  host::Vector2 m_UVOffset{-0.01f, 0.005f};

  // The component of the shadow object, made (and kept across scene loads) when missing.
  static std::shared_ptr<CharacterShadow> CreateProjectShadow();
  void SetTarget(const std::shared_ptr<ModelData>& target, const host::Vector3& targetOffset,
                 float forward);
  // `orthoSize` and `castDis` are not used; the lightness counts from the start, the size from
  // the next shadow texture, the offset at once.
  void SetArg(float orthoSize, float castDis, float lightness, int texSize, float offsetX,
              float offsetY);
  void SetActive(bool flag);
  // The child camera's culling mask (-1 before the child exists).
  int GetShadowCullingMask() const;
  void SetShadowCullingMask(int mask);
  // The projector's ignored layers (-1 before the child exists).
  int GetProjectIgnoreLayer() const;
  void SetProjectIgnoreLayer(int mask);
  // Puts `layer` on the object under `tr` and on each descendant whose layer is `whereLayer`.
  static void SetLayerRecursive(const std::shared_ptr<host::Transform>& tr, int layer,
                                int whereLayer);

  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<CharacterShadow>(*this);
  }

 private:
  const std::shared_ptr<host::Material>& ProjectorMaterial();
  // The fall-off texture (loaded when missing), clamped, as the material's "_FalloffTex".
  void ApplyFalloff();
};

}  // namespace orv
