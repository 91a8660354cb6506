#pragma once
// A maskable graphic that shows, as interface geometry, the live particles of the particle
// system on its own object (one quad per particle, or a quad stretched along the particle's
// velocity), or the mesh of its mesh filter or skinned mesh renderer, so that an effect or a model
// sorts and masks like any other widget. The engine's own renderers on the object are switched
// off (the particle renderer) or emptied (the mesh filter and skinned renderer, whose meshes the
// graphic keeps), so only the graphic draws.
//
// Placed on window templates ("OnDeserialize" sets the fields below by their names); not seen by
// Lua. The sibling components are read once, at creation. The particle buffer and the scratch
// lists are reused by every rebuild. Main thread only.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/math/color.h"
#include "host/math/matrix4x4.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/particles/particle_system.h"
#include "host/render/mesh.h"
#include "host/ui/maskable_graphic.h"

namespace orv::host {
class ParticleSystemRenderer;
class SkinnedMeshRenderer;
class Transform;
class VertexHelper;
}  // namespace orv::host

namespace orv {

enum class UiParticleRenderMode : int { Billboard = 0, StreachedBillboard = 1, Mesh = 2 };

class UIParticles : public host::MaskableGraphic {
 public:
  // Template settings.
  float m_StretchedSpeedScale = 1;
  float m_StretchedLenghScale = 1;
  bool m_IgnoreTimescale = false;
  float m_Scale = 1;
  bool MeshUseParticlesColor = false;
  bool m_StaticRefresh = false;

  const std::shared_ptr<host::ParticleSystem>& ParticleSystemPro() const {
    return m_ParticleSystem;
  }
  // Dirties the whole graphic on a change only.
  void SetParticleSystemPro(std::shared_ptr<host::ParticleSystem> system);
  UiParticleRenderMode RenderMode() const { return m_RenderMode; }
  void SetRenderMode(UiParticleRenderMode mode);

  // The creation step: reads the siblings, takes a material, switches the particle renderer off.
  void Awake() override;
  // The toolkit's step, then the particle renderer's shared material becomes the graphic's.
  void SetMaterialDirty() override;
  // The material's "_MainTex" when it has one and it is set; else the white texture (a material
  // of its own without that property is logged at every query).
  std::shared_ptr<host::Texture2D> mainTexture() const override;
  // Particles, the cached mesh, or without any source the toolkit's rect quad.
  void OnPopulateMesh(host::VertexHelper& vh) override;
  // Asks for a rebuild while the system plays (every frame) or once with static refresh.
  void Update() override;

  void ReadTemplate(host::TemplateReader& data) override;
  // A copy keeps the cached meshes (its own filter may be empty already) and finds its own
  // siblings when it wakes.
  std::shared_ptr<Component> Clone() const override;

  // The particle buffer's length (it grows to the system's maximum and never shrinks).
  size_t particleBufferSize() const { return m_Particles.size(); }

 private:
  bool HasMeshSource() const;
  void AddBillboard(host::VertexHelper& vh, const host::Particle& p);
  void StretchedSizeAndRotation(const host::Particle& p, float normalized_age, host::Vector3& size,
                                host::Quaternion& rotation) const;
  void TextureSheetUvs(const host::Particle& p, float age);
  // One copy of the mesh; `p` null for the copy without particles.
  void AddMeshCopy(host::VertexHelper& vh, const host::Particle* p);
  // False when the vertex cannot be skinned (a weight, bind pose or bone missing).
  bool SkinVertex(size_t i);

  std::shared_ptr<host::ParticleSystem> m_ParticleSystem;
  std::shared_ptr<host::MeshFilter> meshFilter;
  std::shared_ptr<host::SkinnedMeshRenderer> skinnedMeshRenderer;
  UiParticleRenderMode m_RenderMode = UiParticleRenderMode::Billboard;
  std::shared_ptr<host::Mesh> m_SkinnedMesh;
  std::shared_ptr<host::Mesh> m_MFMesh;
  bool refresh = false;
  std::shared_ptr<host::Mesh> _mesh;
  host::Vector3 leftTop, rightTop, rightBottom, leftBottom;
  std::vector<host::Matrix4x4> bindposesMatrix4x4;
  std::vector<host::BoneWeight> boneWeights;
  std::vector<host::Vector2> Uvs;
  std::vector<host::Vector3> Vertices;
  std::vector<host::Color> Colors;
  std::vector<int> Triangles;
  std::array<host::Vector2, 4> uvs{};
  std::vector<std::shared_ptr<host::Transform>> bones;
  std::shared_ptr<host::ParticleSystemRenderer> m_ParticleSystemRenderer;
  std::vector<host::Particle> m_Particles;
};

}  // namespace orv
