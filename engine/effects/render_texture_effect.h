#pragma once
// RenderTextureEffect: shows 3D content in an interface image. Its object carries two child
// orthographic cameras ("Black Camera", "White Camera") that render the same view, over black and
// over white, into two render textures; a material ("ImageEffect/RawImageShader") combines both
// for a raw image, which shows the white texture through it. The logic makes one with Create (or
// adds one to an object) and places the content in front of the cameras.
//
// The set-up makes only what is missing, so running it again (Create runs it, and so does the
// component's start) changes nothing. A component added without Create keeps a texture size of
// (0, 0) and makes no textures until a size is given. Destroying the component destroys the
// material, the textures and the camera objects it made.
//
// Ownership: the component owns what the set-up made; the image is the caller's. Main thread.
#include <memory>
#include <string>

#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/render/camera.h"
#include "host/render/material.h"
#include "host/render/render_texture.h"
#include "host/scene/component.h"
#include "host/ui/raw_image.h"

namespace orv {

class RenderTextureEffect : public host::Component {
 public:
  using ImagePtr = std::shared_ptr<host::RawImage>;

  std::shared_ptr<host::Camera> m_BlackCamera;
  std::shared_ptr<host::Camera> m_WhiteCamera;
  float m_OrthographicSize = 3.2f;
  host::Vector2 m_TextureSize;
  std::shared_ptr<host::RenderTexture> m_BlackTexture;
  std::shared_ptr<host::RenderTexture> m_WhiteTexture;
  std::shared_ptr<host::Material> m_Material;
  ImagePtr m_Image;

  // A new object `name` at world position `pos` with the component, its size and image set and
  // the set-up run.
  static std::shared_ptr<RenderTextureEffect> Create(const std::string& name,
                                                     const host::Vector3& pos,
                                                     const host::Vector2& size,
                                                     const ImagePtr& img);

  // Cameras, textures, targets, material and the image, each made only when missing.
  void Setup();
  // The white texture on the image, and the combining material when there is one.
  void AddImage(const ImagePtr& img);

  float orthographicSize() const { return m_OrthographicSize; }
  void SetOrthographicSize(float size);
  // "_Grey" of the material: 1 or 0. Nothing without a material.
  void SetGrey(bool grey);
  bool grey() const;
  // The world position of the component's object.
  host::Vector3 Center() const;

  void Start() override { Setup(); }
  void OnDestroy() override;

 private:
  std::shared_ptr<host::Camera> MakeCamera(const std::string& name, const host::Color& background);
  std::shared_ptr<host::RenderTexture> MakeTexture(const std::string& name) const;
};

}  // namespace orv
