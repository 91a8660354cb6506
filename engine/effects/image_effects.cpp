/*
 * Copies a frame from a source to a destination texture, optionally through a material whose
 * shader properties are set just beforehand. The twirl and the red screen write their properties
 * and then share one material copy, while the motion blur runs its own chain of blits through two
 * temporaries. Nothing is kept between calls but the blur's property ids and whatever was last
 * written to the caller's material.
 */
#include "engine/effects/image_effects.h"

#include <algorithm>
#include <numbers>

#include "engine/resources/sync_res_loader.h"
#include "host/math/matrix4x4.h"
#include "host/math/quaternion.h"
#include "host/render/graphics.h"

namespace orv {

void ImageEffects::RenderDistortion(const std::shared_ptr<host::Material>& material,
                                    const std::shared_ptr<host::RenderTexture>& source,
                                    const std::shared_ptr<host::RenderTexture>& destination,
                                    float angle, host::Vector2 center, host::Vector2 radius) {
  // A centre of (0.3, 0.25) with 30 degrees becomes (0.3, 0.75) with -30: mirroring y also
  // reverses the sense of a rotation, so both change together, before either reaches the material.
  if (source && source->texelSize().y < 0) {
    center.y = 1 - center.y;
    angle = -angle;
  }
  if (material) {
    material->SetMatrix("_RotationMatrix",
                        host::Matrix4x4::TRS({}, host::Quaternion::Euler(0, 0, angle), {1, 1, 1}));
    material->SetVector("_CenterRadius", {center.x, center.y, radius.x, radius.y});
    // The rotation matrix above is built from degrees, but this property gets radians: 90 gives
    // about 1.571.
    material->SetFloat("_Angle", angle * std::numbers::pi_v<float> / 180);
  }
  BlitWithMaterial(material, source, destination);
}

std::shared_ptr<host::Texture2D> ImageEffects::LoadRedScreenTexture() {
  return SyncResLoader::LoadTexture(kRedScreenTexture);
}

void ImageEffects::RenderRedScreen(const std::shared_ptr<host::Material>& material,
                                   const std::shared_ptr<host::RenderTexture>& source,
                                   const std::shared_ptr<host::RenderTexture>& destination,
                                   float speed, const std::shared_ptr<host::Texture2D>& redScreen) {
  if (material) {
    material->SetTexture("_RedScreen", redScreen);
    material->SetFloat("_Speed", speed);
  }
  BlitWithMaterial(material, source, destination);
}

void ImageEffects::RenderMotionBlur(const std::shared_ptr<host::Material>& material,
                                    const std::shared_ptr<host::RenderTexture>& source,
                                    const std::shared_ptr<host::RenderTexture>& destination,
                                    float sampleDist, int width, int height) {
  // The comparison with 0 is exact, so a tiny or a negative distance still runs the whole chain.
  if (!material || sampleDist == 0) {
    host::Graphics::Blit(source, destination);
    return;
  }
  // The ids are looked up once, on the first call that gets this far, and reused by later ones.
  static const int kSampleDist = host::Shader::PropertyToID("_SampleDist");
  static const int kBlurTex = host::Shader::PropertyToID("_BlurTex");
  static const int kMainTex = host::Shader::PropertyToID("_MainTex");
  material->SetFloat(kSampleDist, sampleDist);
  auto reduced = host::RenderTexture::GetTemporary(
      width, height, 0, host::RenderTextureFormat::Default, host::FilterMode::Bilinear);
  host::Graphics::Blit(source, reduced);
  // A second texture is needed because pass 0 reads the first one while it writes.
  auto blurred = host::RenderTexture::GetTemporary(
      width, height, 0, host::RenderTextureFormat::Default, host::FilterMode::Bilinear);
  host::Graphics::Blit(reduced, blurred, material, 0);
  material->SetTexture(kMainTex, source);
  material->SetTexture(kBlurTex, blurred);
  host::Graphics::Blit(source, destination, material, 1);
  // Released only after the last blit, which still reads the blurred texture through "_BlurTex".
  host::RenderTexture::ReleaseTemporary(reduced);
  host::RenderTexture::ReleaseTemporary(blurred);
}

int ImageEffects::ReducedSide(int stored, int screen, int count) {
  // With nothing stored, a screen side of 1920 and a count of 4 give 480; a count of 0 divides by
  // 1 and gives 1920; 3 over 8 truncates to 0 and is lifted to 1. A stored side above 0 ignores
  // screen and count.
  return std::max(stored > 0 ? stored : screen / std::max(count, 1), 1);
}

void ImageEffects::Blit(const std::shared_ptr<host::RenderTexture>& source,
                        const std::shared_ptr<host::RenderTexture>& destination) {
  host::Graphics::Blit(source, destination);
}

// Without a material (no shader to make one from) the frame still reaches its destination.
void ImageEffects::BlitWithMaterial(const std::shared_ptr<host::Material>& material,
                                    const std::shared_ptr<host::RenderTexture>& source,
                                    const std::shared_ptr<host::RenderTexture>& destination) {
  if (material) {
    host::Graphics::Blit(source, destination, material);
  } else {
    host::Graphics::Blit(source, destination);
  }
}

}  // namespace orv
