#pragma once
// ImageEffects: the blit routines the full-screen effects share: plain copies, copies through a
// material, the twirl's distortion and the red screen's pulse. The red-screen texture is loaded
// by its caller (once per component) and handed in. Main thread only.
#include <memory>

#include "host/math/vector2.h"
#include "host/render/material.h"
#include "host/render/render_texture.h"

namespace orv {

class ImageEffects {
 public:
  static constexpr const char* kRedScreenTexture = "textures/RedScreen.png";

  // Twirls the source about `center` (uv) within `radius` by `angle` degrees; a source the device
  // stores upside down gets the centre mirrored in y and the angle reversed.
  static void RenderDistortion(const std::shared_ptr<host::Material>& material,
                               const std::shared_ptr<host::RenderTexture>& source,
                               const std::shared_ptr<host::RenderTexture>& destination, float angle,
                               host::Vector2 center, host::Vector2 radius);
  // The red-screen texture as the resource store has it (none, warned, when missing).
  static std::shared_ptr<host::Texture2D> LoadRedScreenTexture();
  static void RenderRedScreen(const std::shared_ptr<host::Material>& material,
                              const std::shared_ptr<host::RenderTexture>& source,
                              const std::shared_ptr<host::RenderTexture>& destination, float speed,
                              const std::shared_ptr<host::Texture2D>& redScreen);
  // The motion blur's copy: with a sample distance (written as "_SampleDist"), the source
  // reduced into a width x height temporary, blurred with pass 0 into a second one ("_BlurTex"),
  // then combined with the source into the destination with pass 1; both temporaries are given
  // back. A distance of exactly 0 or no material: a plain copy.
  static void RenderMotionBlur(const std::shared_ptr<host::Material>& material,
                               const std::shared_ptr<host::RenderTexture>& source,
                               const std::shared_ptr<host::RenderTexture>& destination,
                               float sampleDist, int width, int height);
  // A side of the reduced blur textures: `stored` when set, else the screen's side over the
  // count; at least 1 pixel (a device refuses textures of no size).
  static int ReducedSide(int stored, int screen, int count);

  static void Blit(const std::shared_ptr<host::RenderTexture>& source,
                   const std::shared_ptr<host::RenderTexture>& destination);
  static void BlitWithMaterial(const std::shared_ptr<host::Material>& material,
                               const std::shared_ptr<host::RenderTexture>& source,
                               const std::shared_ptr<host::RenderTexture>& destination);
  static void RenderFlashScreen(const std::shared_ptr<host::Material>& material,
                                const std::shared_ptr<host::RenderTexture>& source,
                                const std::shared_ptr<host::RenderTexture>& destination) {
    BlitWithMaterial(material, source, destination);
  }
};

}  // namespace orv
