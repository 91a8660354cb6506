#pragma once
// The scale of a root canvas (Canvas::scaleFactor), from one of three rules:
//   constant pixel size     the scale factor set here
//   scale with screen size  against a reference resolution (rw, rh) on a screen (sw, sh):
//                             match width or height  2^lerp(log2(sw / rw), log2(sh / rh), match)
//                             expand                 min(sw / rw, sh / rh)
//                             shrink                 max(sw / rw, sh / rh)
//   constant physical size  screen dpi (the fallback when unknown) / the unit's dots per unit
// A world-space canvas takes the dynamic pixels per unit instead. The scale is applied at once on
// every setting change and when the scaler is enabled, and at every canvas update (which follows
// a screen size change); a disabled scaler gives its canvas the scale 1 back. Only a root canvas
// is scaled.
//
// One per object; needs a canvas (added with it). Main thread only.

#include <memory>

#include "host/math/vector2.h"
#include "host/scene/component.h"

namespace orv::host {

class CanvasScaler : public Component {
 public:
  enum class ScaleMode : int {
    ConstantPixelSize = 0,
    ScaleWithScreenSize = 1,
    ConstantPhysicalSize = 2
  };
  enum class ScreenMatchMode : int { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
  enum class Unit : int { Centimeters = 0, Millimeters = 1, Inches = 2, Points = 3, Picas = 4 };

  CanvasScaler() = default;

  ScaleMode uiScaleMode() const { return mode_; }
  void SetUiScaleMode(ScaleMode v) { Set(mode_, v); }
  float referencePixelsPerUnit() const { return reference_ppu_; }
  void SetReferencePixelsPerUnit(float v) { Set(reference_ppu_, v); }
  float scaleFactor() const { return scale_factor_; }
  // Values below 0.01 become 0.01.
  void SetScaleFactor(float v) { Set(scale_factor_, v < 0.01f ? 0.01f : v); }
  const Vector2& referenceResolution() const { return reference_resolution_; }
  // A component below 0.00001 becomes 0.00001 (the ratio needs a non-zero reference).
  void SetReferenceResolution(const Vector2& v);
  ScreenMatchMode screenMatchMode() const { return match_mode_; }
  void SetScreenMatchMode(ScreenMatchMode v) { Set(match_mode_, v); }
  // 0 follows the width, 1 the height (clamped to 0..1 when applied).
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float v) { Set(match_, v); }
  Unit physicalUnit() const { return unit_; }
  void SetPhysicalUnit(Unit v) { Set(unit_, v); }
  float fallbackScreenDPI() const { return fallback_dpi_; }
  void SetFallbackScreenDPI(float v) { Set(fallback_dpi_, v); }
  float defaultSpriteDPI() const { return sprite_dpi_; }
  void SetDefaultSpriteDPI(float v) { Set(sprite_dpi_, v < 1 ? 1 : v); }
  float dynamicPixelsPerUnit() const { return dynamic_ppu_; }
  void SetDynamicPixelsPerUnit(float v) { Set(dynamic_ppu_, v); }

  // Applies the rule to the canvas now (nothing when idle or the canvas is not a root).
  void Handle();
  // The scale the rule gives for a screen of this size (scale with screen size).
  float ScaleForScreen(const Vector2& screen) const;

  // Every live scaler applies its rule (the canvas update's first step).
  static void HandleAll();

  void OnEnable() override;
  void OnDisable() override;
  std::vector<RequiredComponent> RequiredComponents() const override;
  bool ConflictsWith(const Component& existing) const override;
  void ReadTemplate(TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<CanvasScaler>(*this);
  }

 private:
  template <typename T>
  void Set(T& field, T value) {
    field = value;
    Handle();
  }

  ScaleMode mode_ = ScaleMode::ConstantPixelSize;
  float reference_ppu_ = 100;
  float scale_factor_ = 1;
  Vector2 reference_resolution_{800, 600};
  ScreenMatchMode match_mode_ = ScreenMatchMode::MatchWidthOrHeight;
  float match_ = 0;
  Unit unit_ = Unit::Points;
  float fallback_dpi_ = 96;
  float sprite_dpi_ = 96;
  float dynamic_ppu_ = 1;
};

}  // namespace orv::host
