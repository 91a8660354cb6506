#pragma once
// The frame's render step (Host::Frame runs it after the canvas update, before the end-of-frame
// routines). Nothing is rasterised: each camera's render is a Render operation in the DrawLog.
//
// Run renders every enabled camera on an active object in depth order (lowest first; equal
// depths in the order the cameras were enabled). One camera's render, also what Camera::Render
// does for a single camera whether enabled or not:
//   1. OnPreRender of every enabled component of the camera's object, in component order
//   2. the render, recorded with the camera, where it drew, its culling mask and its replacement
//      shader and tag; it draws into the camera's target (null: the screen) as it stands after
//      step 1, or, when the object has image effects (RenderImageHandler components), into a
//      temporary texture of the target's size (the camera's frame)
//   3. OnPostRender of the same components
//   4. the image chain: every enabled image effect gets (source, destination) in component order;
//      the first source is the camera's frame, each destination a temporary texture of the same
//      kind, the last the camera's target from step 2. Each source is given back to the pool once
//      its effect ran, so the pool is balanced after the camera. When the effects were all
//      switched off in step 3, the frame is copied to the target.
// Before the cameras render, the visibility pass: a renderer is seen when it is enabled on an
// active object and its world bounds meet the view volume of at least one enabled camera on an
// active object whose culling mask holds the object's layer (Camera::SeesBounds). On the frame a
// renderer becomes seen, every component of its object gets OnBecameVisible; on the frame it is
// seen by none, or is disabled, deactivated or removed while seen, they get OnBecameInvisible
// (not when its object itself is gone). Leaving events go before entering ones, each in renderer
// creation order; Renderer::isVisible follows.
//
// A callback that throws is logged and the render goes on; a camera destroyed by a callback
// stops there. At the start of the step the DrawLog drops earlier frames' operations; at its end
// idle temporaries are trimmed (RenderTexture::TrimTemporaries).
//
// Main thread only.

namespace orv::host {

class Camera;
class SceneObject;

class RenderStep {
 public:
  static void Run();
  // The active render target is back as it was afterwards.
  static void RenderCamera(Camera& camera);
  // The visibility pass alone (Run starts with it).
  static void UpdateVisibility();
  // Forgets which renderers were seen (Host::Reset), without raising anything.
  static void Reset();

 private:
  static void Render(Camera& camera, const SceneObject& object);
};

}  // namespace orv::host
