// What the scripts see of cameras.
#include "host/lua/binder.h"
#include "host/math/math_lua.h"
#include "host/render/camera.h"
#include "host/render/render_texture.h"
#include "host/render/shader.h"

namespace orv::host {
namespace {

// Returns a copy where the member getter returns a reference, so changing the result cannot alter
// the camera; a new colour has to go through the setter.
Color Background(const Camera& c) { return c.backgroundColor(); }
// A copy as well: the viewport changes only when a whole rectangle is passed to SetRect.
Rect ViewportRect(const Camera& c) { return c.rect(); }
// Returning the shared pointer by value gives the receiver its own share, so the texture outlives
// a later change of target. Null stands for the screen.
std::shared_ptr<RenderTexture> Target(const Camera& c) { return c.targetTexture(); }
// The member takes a reference, which cannot be null, so this adapter takes the pointer and leaves
// `self` unchanged when it is null.
void CopyFrom(Camera& self, const std::shared_ptr<Camera>& other) {
  if (other) self.CopyFrom(*other);
}

}  // namespace

// A property with two functions has a getter and a setter; one with a single function, such as
// pixelRect, has a getter only. The quoted names are what scripts use, so a C++ member can be
// renamed freely while a changed string breaks scripts.
void BindCamera(lua::Binder& b) {
  b.Class<Camera>("Camera")
      .Base<Component>()
      .StaticProperty<&Camera::main>("main")
      .Property<&Camera::clearFlags, &Camera::SetClearFlags>("clearFlags")
      .Property<&Background, &Camera::SetBackgroundColor>("backgroundColor")
      .Property<&Camera::cullingMask, &Camera::SetCullingMask>("cullingMask")
      .Property<&Camera::orthographic, &Camera::SetOrthographic>("orthographic")
      .Property<&Camera::orthographicSize, &Camera::SetOrthographicSize>("orthographicSize")
      .Property<&Camera::fieldOfView, &Camera::SetFieldOfView>("fieldOfView")
      .Property<&Camera::aspect, &Camera::SetAspect>("aspect")
      .Property<&Camera::nearClipPlane, &Camera::SetNearClipPlane>("nearClipPlane")
      .Property<&Camera::farClipPlane, &Camera::SetFarClipPlane>("farClipPlane")
      .Property<&Camera::depth, &Camera::SetDepth>("depth")
      .Property<&Camera::renderingPath, &Camera::SetRenderingPath>("renderingPath")
      .Property<&Camera::allowHDR, &Camera::SetAllowHDR>("allowHDR")
      .Property<&Camera::useOcclusionCulling, &Camera::SetUseOcclusionCulling>(
          "useOcclusionCulling")
      .Property<&Camera::allowMSAA, &Camera::SetAllowMSAA>("allowMSAA")
      .Property<&ViewportRect, &Camera::SetRect>("rect")
      .Property<&Camera::pixelRect>("pixelRect")
      .Property<&Camera::pixelWidth>("pixelWidth")
      .Property<&Camera::pixelHeight>("pixelHeight")
      .Property<&Target, &Camera::SetTargetTexture>("targetTexture")
      .Method<&Camera::ResetAspect>("ResetAspect")
      .Method<&CopyFrom>("CopyFrom")
      .Method<&Camera::SetReplacementShader>("SetReplacementShader")
      .Method<&Camera::ResetReplacementShader>("ResetReplacementShader")
      .Method<&Camera::Render>("Render")
      .Method<&Camera::WorldToScreenPoint>("WorldToScreenPoint")
      .Method<&Camera::ScreenToWorldPoint>("ScreenToWorldPoint")
      .Method<&Camera::WorldToViewportPoint>("WorldToViewportPoint")
      .Method<&Camera::ViewportToWorldPoint>("ViewportToWorldPoint")
      .Method<&Camera::ScreenToViewportPoint>("ScreenToViewportPoint")
      .Method<&Camera::ViewportToScreenPoint>("ViewportToScreenPoint");
  // These numbers repeat the enum in camera.h by hand; change both together, or names and
  // clearFlags values no longer agree.
  b.Enum("CameraClearFlags", {{"Skybox", 1}, {"SolidColor", 2}, {"Depth", 3}, {"Nothing", 4}});
  // Also kept in step by hand. It starts at -1, the value a new camera holds.
  b.Enum("RenderingPath", {{"UsePlayerSettings", -1},
                           {"VertexLit", 0},
                           {"Forward", 1},
                           {"DeferredLighting", 2},
                           {"DeferredShading", 3}});
}

}  // namespace orv::host
