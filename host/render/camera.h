#pragma once
// A camera of the stand-in platform: the settings the engine gives it (clear flags and colour,
// culling mask, projection, clip planes, depth, rendering path, HDR, occlusion culling, MSAA, the
// target texture, a replacement shader with its tag) and the geometry it answers: conversions
// between world, viewport (0..1 over the camera's viewport rectangle) and screen points (pixels),
// and rays through them. The view is the camera's world position and rotation looking along its
// forward axis (+z); the object's scale plays no part. Point z values are distances along that
// axis in world units.
//
// Nothing is rasterised: the frame's render step (RenderStep) renders every enabled camera in
// depth order, running the before- and after-render callbacks and the image effects of its object
// and recording each render in the DrawLog; Render() does the same for one camera at once.
//
// One per object. Main thread only.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host/math/bounds.h"
#include "host/math/color.h"
#include "host/math/ray.h"
#include "host/math/rect.h"
#include "host/math/vector3.h"
#include "host/scene/component.h"

namespace orv::host {

class RenderTexture;
class Shader;

// A plane of a camera's view volume in world space: a point p is on the inner side when
// dot(normal, p) + distance >= 0.
struct FrustumPlane {
  Vector3 normal;
  float distance = 0;
};

enum class CameraClearFlags : int { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

enum class RenderingPath : int {
  UsePlayerSettings = -1,
  VertexLit = 0,
  Forward = 1,
  DeferredLighting = 2,
  DeferredShading = 3,
};

class Camera : public Component {
 public:
  Camera() = default;

  // The first enabled camera on an active object tagged "MainCamera"; null when none.
  static std::shared_ptr<Camera> main();
  // Every enabled camera on an active object, in the order they were enabled.
  static std::vector<std::shared_ptr<Camera>> allCameras();

  CameraClearFlags clearFlags() const { return clear_flags_; }
  void SetClearFlags(CameraClearFlags v) { clear_flags_ = v; }
  const Color& backgroundColor() const { return background_; }
  void SetBackgroundColor(const Color& v) { background_ = v; }
  int cullingMask() const { return culling_mask_; }
  void SetCullingMask(int v) { culling_mask_ = v; }
  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool v) { orthographic_ = v; }
  // Half the view height in world units (orthographic).
  float orthographicSize() const { return orthographic_size_; }
  void SetOrthographicSize(float v) { orthographic_size_ = v; }
  // Vertical, in degrees (perspective).
  float fieldOfView() const { return field_of_view_; }
  void SetFieldOfView(float v) { field_of_view_ = v; }
  // Width over height; the pixel rectangle's unless set.
  float aspect() const;
  void SetAspect(float v) { aspect_ = v; }
  void ResetAspect() { aspect_ = 0; }
  float nearClipPlane() const { return near_; }
  void SetNearClipPlane(float v) { near_ = v; }
  float farClipPlane() const { return far_; }
  void SetFarClipPlane(float v) { far_ = v; }
  float depth() const { return depth_; }
  void SetDepth(float v) { depth_ = v; }
  RenderingPath renderingPath() const { return rendering_path_; }
  void SetRenderingPath(RenderingPath v) { rendering_path_ = v; }
  bool allowHDR() const { return allow_hdr_; }
  void SetAllowHDR(bool v) { allow_hdr_ = v; }
  bool useOcclusionCulling() const { return occlusion_culling_; }
  void SetUseOcclusionCulling(bool v) { occlusion_culling_ = v; }
  bool allowMSAA() const { return allow_msaa_; }
  void SetAllowMSAA(bool v) { allow_msaa_ = v; }
  // Per render layer: the distance beyond which objects of that layer are culled; 0 means the far
  // clip plane. Read and written as a whole table, as the platform does.
  using LayerDistances = std::array<float, 32>;
  const LayerDistances& layerCullDistances() const { return layer_cull_distances_; }
  void SetLayerCullDistances(const LayerDistances& v) { layer_cull_distances_ = v; }
  // Where the camera draws; none: the screen.
  const std::shared_ptr<RenderTexture>& targetTexture() const { return target_texture_; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> t) { target_texture_ = std::move(t); }

  // Renders every object with `shader` in place of its own; with a tag, only the objects whose
  // shader has that tag (the tag's value picks the replacement's sub-shader). Recorded with each
  // render.
  void SetReplacementShader(std::shared_ptr<Shader> shader, std::string tag);
  void ResetReplacementShader();
  const std::shared_ptr<Shader>& replacementShader() const { return replacement_shader_; }
  const std::string& replacementTag() const { return replacement_tag_; }

  // Every setting of `other` (those above, the viewport rectangle, the target texture and the
  // replacement shader), and its world position and rotation.
  void CopyFrom(const Camera& other);
  // Renders this camera now (see RenderStep), enabled or not.
  void Render();

  // The viewport as fractions of the screen, and in pixels.
  const Rect& rect() const { return rect_; }
  void SetRect(const Rect& v) { rect_ = v; }
  Rect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;

  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  // From the near plane, through the point.
  Ray ViewportPointToRay(const Vector3& viewport) const;
  Ray ScreenPointToRay(const Vector3& screen) const;

  // The six planes of the view volume (near, far, left, right, bottom, top) in world space, from
  // the projection, the clip planes and the aspect: a pyramid cut at the clip planes
  // (perspective) or a box (orthographic).
  std::array<FrustumPlane, 6> FrustumPlanes() const;
  // Whether a world box meets the view volume. Conservative, as culling is: a box that lies
  // outside every plane's corner region is refused; one near an edge of the volume may be
  // accepted though it misses it.
  bool SeesBounds(const Bounds& world) const;

  bool ConflictsWith(const Component& existing) const override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Camera>(*this); }
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Half the view's width and height at distance 1 (perspective) or in world units (ortho).
  Vector3 HalfExtents() const;

  CameraClearFlags clear_flags_ = CameraClearFlags::Skybox;
  Color background_{0.19215687f, 0.3019608f, 0.4745098f, 0};
  int culling_mask_ = -1;
  bool orthographic_ = false;
  float orthographic_size_ = 5;
  float field_of_view_ = 60;
  float aspect_ = 0;  // 0: from the pixel rectangle
  float near_ = 0.3f;
  float far_ = 1000;
  float depth_ = 0;
  RenderingPath rendering_path_ = RenderingPath::UsePlayerSettings;
  bool allow_hdr_ = true;
  bool occlusion_culling_ = true;
  bool allow_msaa_ = true;
  LayerDistances layer_cull_distances_{};
  Rect rect_{0, 0, 1, 1};
  std::shared_ptr<RenderTexture> target_texture_;
  std::shared_ptr<Shader> replacement_shader_;
  std::string replacement_tag_;
};

}  // namespace orv::host
