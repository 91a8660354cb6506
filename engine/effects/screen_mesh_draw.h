#pragma once
// The drawing step shared by the screen effects that redirect the main camera into a texture of
// their own and then show that texture on one of the shared grid meshes: the camera draws to the
// screen again, no render texture stays active, the texture becomes the material's main texture
// and the mesh is drawn at the origin, unrotated, with the chosen pass. Also the size of a
// texture reduced from the screen by a divisor, as those effects make them. Main thread only.
#include <memory>

namespace orv::host {
class Camera;
class RenderTexture;
class Material;
class Mesh;
class Texture;
}  // namespace orv::host

namespace orv {

// Nothing is drawn without a material or a mesh; the camera is pointed back at the screen anyway.
void DrawToScreen(host::Camera* camera, const std::shared_ptr<host::Texture>& texture,
                  const std::shared_ptr<host::Material>& material, int pass,
                  const std::shared_ptr<host::Mesh>& mesh);

// Gives a held temporary texture back and empties `texture`; a camera still drawing into it is
// pointed back at the screen first.
void ReleaseScreenTexture(host::Camera* camera, std::shared_ptr<host::RenderTexture>& texture);
// The planar-shadow camera, which the effects render into their texture (and so switch off),
// switched back on when it exists.
void RestorePlaneShadowCamera();

// The divisor a reduced texture is made with: one of 0 or below would divide by zero (and a tiny
// one would ask for a texture millions of pixels wide), so it counts as 1, the full screen.
float ScreenDivisor(float divisor);
// The screen's width and height over the divisor, truncated.
int ReducedScreenWidth(float divisor);
int ReducedScreenHeight(float divisor);

}  // namespace orv
