#pragma once
// Drawing outside a camera's render, as the image effects do: copies between textures (plainly or
// through a material and pass), and meshes drawn at once with the material pass last selected
// (Material::SetPass). Nothing is rasterised: each operation goes into the DrawLog. A copy makes
// its destination the active target (RenderTexture::active; null: the screen) and creates its
// surface; a copy through a material gives the material the source as "_MainTex" first.
//
// Process-wide. Main thread only.
#include <memory>

#include "host/math/quaternion.h"
#include "host/math/vector3.h"

namespace orv::host {

class Material;
class Mesh;
class RenderTexture;
class Texture;

class Graphics {
 public:
  static void Blit(const std::shared_ptr<Texture>& source,
                   const std::shared_ptr<RenderTexture>& destination);
  // pass -1: every pass of the material.
  static void Blit(const std::shared_ptr<Texture>& source,
                   const std::shared_ptr<RenderTexture>& destination,
                   const std::shared_ptr<Material>& material, int pass = -1);
  // Into the active target, with the material pass last selected. A null mesh is logged and
  // nothing is drawn.
  static void DrawMeshNow(const std::shared_ptr<Mesh>& mesh, const Vector3& position,
                          const Quaternion& rotation);

  // The material pass that immediate draws use (Material::SetPass selects it).
  static void SetPass(std::shared_ptr<Material> material, int pass);
  static const std::shared_ptr<Material>& passMaterial();
  static int pass();

  // No pass selected (Host::Reset).
  static void Reset();
};

}  // namespace orv::host
