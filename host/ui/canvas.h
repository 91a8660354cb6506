#pragma once
// The root of a drawn interface tree. A root canvas (no live canvas above it) in a screen-space
// mode drives its rect transform: the rect is the screen size divided by the scale factor
// (anchors at the origin, pivot in the centre), and
//   overlay      one canvas unit per scaled pixel, centred on the screen centre in world space
//                (scale = the scale factor, no rotation);
//   camera       placed in front of its camera at the plane distance with the camera's rotation,
//                uniformly scaled so that the rect fills the camera's view exactly (scale = view
//                height / rect height); without a camera it behaves as overlay;
//   world space  not driven: the rect is the object's own.
// The placement runs when the canvas is enabled, on every change of its mode, camera, plane
// distance or scale factor, and at every canvas update (CanvasUpdateRegistry), so a screen or
// camera change is followed by the next frame. Nested canvases only carry their sorting values.
//
// One per object; needs a rect transform (added with it). Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "host/scene/component.h"

namespace orv::host {

class Camera;
class RectTransform;

enum class RenderMode : int { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// Extra vertex channels the canvas hands to its shaders (bits).
namespace AdditionalCanvasShaderChannels {
constexpr int None = 0;
constexpr int TexCoord1 = 1;
constexpr int TexCoord2 = 2;
constexpr int TexCoord3 = 4;
constexpr int Normal = 8;
constexpr int Tangent = 16;
}  // namespace AdditionalCanvasShaderChannels

class Canvas : public Component {
 public:
  Canvas() = default;

  RenderMode renderMode() const { return render_mode_; }
  void SetRenderMode(RenderMode mode);
  std::shared_ptr<Camera> worldCamera() const { return camera_.lock(); }
  void SetWorldCamera(const std::shared_ptr<Camera>& camera);
  float planeDistance() const { return plane_distance_; }
  void SetPlaneDistance(float distance);

  int sortingLayerID() const { return sorting_layer_id_; }
  // An unknown id or name is refused with an error; the layer stays.
  void SetSortingLayerID(int id);
  std::string sortingLayerName() const;
  void SetSortingLayerName(const std::string& name);
  int sortingOrder() const { return sorting_order_; }
  void SetSortingOrder(int order) { sorting_order_ = order; }
  // A nested canvas sorts on its own values only with this set.
  bool overrideSorting() const { return override_sorting_; }
  void SetOverrideSorting(bool on) { override_sorting_ = on; }
  bool pixelPerfect() const { return pixel_perfect_; }
  void SetPixelPerfect(bool on) { pixel_perfect_ = on; }
  // AdditionalCanvasShaderChannels bits.
  int additionalShaderChannels() const { return channels_; }
  void SetAdditionalShaderChannels(int channels) { channels_ = channels; }

  // No live canvas above this one.
  bool isRootCanvas() const;
  // The topmost live canvas from this one up (this one for a root).
  std::shared_ptr<Canvas> rootCanvas() const;
  // Set by the canvas scaler; drives the rect of a root screen-space canvas.
  float scaleFactor() const { return scale_factor_; }
  void SetScaleFactor(float factor);
  float referencePixelsPerUnit() const { return reference_ppu_; }
  void SetReferencePixelsPerUnit(float ppu) { reference_ppu_ = ppu; }

  // Places this canvas as described above (nothing for a nested, world-space or idle canvas).
  void Place();

  // Runs the canvas update now (CanvasUpdateRegistry::PerformUpdate).
  static void ForceUpdateCanvases();
  // Places every live root canvas (the canvas update's second step).
  static void PlaceRootCanvases();
  // The live root canvases, in enable order.
  static std::vector<std::shared_ptr<Canvas>> liveRootCanvases();

  void OnEnable() override;
  void OnDisable() override;
  std::vector<RequiredComponent> RequiredComponents() const override;
  bool ConflictsWith(const Component& existing) const override;
  void ReadTemplate(TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Canvas>(*this); }

 private:
  RenderMode render_mode_ = RenderMode::ScreenSpaceOverlay;
  std::weak_ptr<Camera> camera_;
  float plane_distance_ = 100;
  int sorting_layer_id_ = 0;
  int sorting_order_ = 0;
  bool override_sorting_ = false;
  bool pixel_perfect_ = false;
  int channels_ = AdditionalCanvasShaderChannels::None;
  float scale_factor_ = 1;
  float reference_ppu_ = 100;
};

}  // namespace orv::host
