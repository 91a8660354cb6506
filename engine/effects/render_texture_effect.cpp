/*
 * Captures the same view twice, over black and over white, and shows the combined result in an
 * interface image. Setup is the centre: it makes the missing pieces, then wires cameras to
 * textures, textures to the material and the material to the image. Create fills in size and image
 * before calling it, and Start calls it again for components added by hand. The other methods
 * adjust the made pieces and check that they are alive first, so they may be called before or
 * after the set-up.
 */
#include "engine/effects/render_texture_effect.h"

#include "engine/log/q_log.h"
#include "engine/resources/shader_manager.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv {

namespace {

constexpr const char* kShader = "ImageEffect/RawImageShader";

void DestroyIfPresent(const std::shared_ptr<host::Object>& obj) {
  if (host::Alive(obj)) host::Object::Destroy(obj);
}

}  // namespace

std::shared_ptr<RenderTextureEffect> RenderTextureEffect::Create(const std::string& name,
                                                                 const host::Vector3& pos,
                                                                 const host::Vector2& size,
                                                                 const ImagePtr& img) {
  auto go = host::SceneObject::Create(name);
  go->transform()->SetPosition(pos);
  auto effect = go->AddComponent<RenderTextureEffect>();
  // Size and image have to be in place before Setup, which derives the textures from the one and
  // fills the other.
  effect->m_TextureSize = size;
  effect->m_Image = img;
  effect->Setup();
  return effect;
}

std::shared_ptr<host::Camera> RenderTextureEffect::MakeCamera(const std::string& name,
                                                              const host::Color& background) {
  auto go = host::SceneObject::Create(name);
  go->transform()->SetParent(transform(), false);
  // Both cameras get the same local place and size, so their two pictures match pixel for pixel
  // and differ only in what the background lets through.
  go->transform()->SetLocalPosition(host::Vector3(0, 0, -100));
  auto camera = go->AddComponent<host::Camera>();
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(m_OrthographicSize);
  // The background only shows when the camera clears to it: the two clears are what lets the
  // material tell coverage from colour.
  camera->SetClearFlags(host::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(background);
  camera->SetAllowMSAA(false);
  camera->SetAllowHDR(false);
  return camera;
}

std::shared_ptr<host::RenderTexture> RenderTextureEffect::MakeTexture(
    const std::string& name) const {
  // Fractions are cut off: 256.9 gives 256 pixels, and 0.9 gives 0, which makes no texture.
  const int width = static_cast<int>(m_TextureSize.x);
  const int height = static_cast<int>(m_TextureSize.y);
  if (width < 1 || height < 1) {
    QLog::LogWarning("RenderTextureEffect: no texture size on {0}, {1} not made", this->name(),
                     name);
    return nullptr;
  }
  auto texture =
      host::RenderTexture::Create(width, height, 24, host::RenderTextureFormat::ARGB32, name);
  texture->SetAntiAliasing(1);
  texture->SetFilterMode(host::FilterMode::Bilinear);
  texture->SetAnisoLevel(0);
  texture->SetUseMipMap(false);
  return texture;
}

void RenderTextureEffect::Setup() {
  if (!host::Alive(m_BlackCamera)) m_BlackCamera = MakeCamera("Black Camera", host::Color::black());
  if (!host::Alive(m_WhiteCamera)) m_WhiteCamera = MakeCamera("White Camera", host::Color::white());
  // A living texture is kept whatever m_TextureSize says now, so a changed size takes effect only
  // once the old texture is gone and Setup runs again.
  if (!host::Alive(m_BlackTexture)) m_BlackTexture = MakeTexture("Black Texture");
  if (!host::Alive(m_WhiteTexture)) m_WhiteTexture = MakeTexture("White Texture");
  m_BlackCamera->SetTargetTexture(m_BlackTexture);
  m_WhiteCamera->SetTargetTexture(m_WhiteTexture);
  if (!host::Alive(m_Material))
    m_Material = host::Material::Create(ShaderManager::Instance().FindShader(kShader));
  // Set each time, like the targets, so textures made by a later set-up reach the material.
  m_Material->SetTexture("_MainTex", m_WhiteTexture);
  m_Material->SetTexture("_BlackTex", m_BlackTexture);
  AddImage(m_Image);
}

// The image is not stored here. Setup fills only m_Image again, so after textures are rebuilt
// another image needs a new call.
void RenderTextureEffect::AddImage(const ImagePtr& img) {
  if (!host::Alive(img)) return;
  img->SetTexture(m_WhiteTexture);
  if (host::Alive(m_Material)) img->SetMaterial(m_Material);
}

void RenderTextureEffect::SetOrthographicSize(float size) {
  // Kept in the field as well, because cameras made later by Setup read their size from it.
  m_OrthographicSize = size;
  for (const auto& camera : {m_BlackCamera, m_WhiteCamera})
    if (host::Alive(camera)) camera->SetOrthographicSize(size);
}

void RenderTextureEffect::SetGrey(bool grey) {
  if (host::Alive(m_Material)) m_Material->SetFloat("_Grey", grey ? 1.0f : 0.0f);
}

// Reads the flag back from the material, so without one the answer is false even after
// SetGrey(true).
bool RenderTextureEffect::grey() const {
  return host::Alive(m_Material) && m_Material->GetFloat("_Grey") != 0;
}

host::Vector3 RenderTextureEffect::Center() const {
  auto t = transform();
  return t ? t->position() : host::Vector3();
}

void RenderTextureEffect::OnDestroy() {
  DestroyIfPresent(m_Material);
  DestroyIfPresent(m_BlackTexture);
  DestroyIfPresent(m_WhiteTexture);
  // Each camera sits on an object of its own, so the whole object is destroyed, not just the
  // camera component. The image is left alone.
  if (m_BlackCamera) DestroyIfPresent(m_BlackCamera->gameObject());
  if (m_WhiteCamera) DestroyIfPresent(m_WhiteCamera->gameObject());
}

}  // namespace orv
