/*
 * Computes a root canvas's scale factor and reference pixels per unit from the screen and the
 * chosen mode. Enabled scalers register in a shared list, which HandleAll walks to apply them
 * again, and each also applies itself on enabling. Handle does the work and skips nested canvases.
 */
#include "host/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/math/mathf.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "host/ui/canvas.h"

namespace orv::host {
namespace {

std::vector<std::weak_ptr<CanvasScaler>>& LiveScalers() {
  static auto* list = new std::vector<std::weak_ptr<CanvasScaler>>();
  return *list;
}

float DotsPerUnit(CanvasScaler::Unit unit) {
  switch (unit) {
    case CanvasScaler::Unit::Centimeters:
      return 2.54f;
    case CanvasScaler::Unit::Millimeters:
      return 25.4f;
    case CanvasScaler::Unit::Inches:
      return 1;
    case CanvasScaler::Unit::Points:
      return 72;
    case CanvasScaler::Unit::Picas:
      return 6;
  }
  return 1;
}

}  // namespace

std::vector<RequiredComponent> CanvasScaler::RequiredComponents() const {
  return {Requires<Canvas>()};
}

bool CanvasScaler::ConflictsWith(const Component& existing) const {
  return IsKind<CanvasScaler>(existing);
}

void CanvasScaler::SetReferenceResolution(const Vector2& v) {
  // The floor keeps ScaleForScreen from dividing by zero.
  const float kMin = 0.00001f;
  Set(reference_resolution_, Vector2(std::max(v.x, kMin), std::max(v.y, kMin)));
}

float CanvasScaler::ScaleForScreen(const Vector2& screen) const {
  const Vector2 ref = reference_resolution_;
  switch (match_mode_) {
    case ScreenMatchMode::MatchWidthOrHeight: {
      // Blending logarithms treats doubling and halving as equal steps. With width ratio 4, height
      // ratio 1 and match 0.5, the logs 2 and 0 blend to 1, giving scale 2 where a plain average
      // gives 2.5.
      const float log_w = std::log2(screen.x / ref.x);
      const float log_h = std::log2(screen.y / ref.y);
      return std::pow(2.0f, Mathf::Lerp(log_w, log_h, match_));
    }
    case ScreenMatchMode::Expand:
      return std::min(screen.x / ref.x, screen.y / ref.y);
    case ScreenMatchMode::Shrink:
      return std::max(screen.x / ref.x, screen.y / ref.y);
  }
  return 1;
}

void CanvasScaler::Handle() {
  if (!isActiveAndEnabled()) return;
  auto canvas = GetComponent<Canvas>();
  if (!canvas || !canvas->isRootCanvas()) return;
  if (canvas->renderMode() == RenderMode::WorldSpace) {
    // The screen size plays no part for a world-space canvas.
    canvas->SetScaleFactor(dynamic_ppu_);
    canvas->SetReferencePixelsPerUnit(reference_ppu_);
    return;
  }
  float scale = 1;
  float ppu = reference_ppu_;
  switch (mode_) {
    case ScaleMode::ConstantPixelSize:
      scale = scale_factor_;
      break;
    case ScaleMode::ScaleWithScreenSize:
      scale = ScaleForScreen(
          {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
      break;
    case ScaleMode::ConstantPhysicalSize: {
      const float dpi = Screen::dpi() > 0 ? Screen::dpi() : fallback_dpi_;
      // At 96 dpi in points the scale is 96 / 72 = 1.33; a reference of 100 with a sprite dpi of
      // 96 gives 100 * 72 / 96 = 75 pixels per unit.
      const float per_unit = DotsPerUnit(unit_);
      scale = dpi / per_unit;
      ppu = reference_ppu_ * per_unit / sprite_dpi_;
      break;
    }
  }
  canvas->SetScaleFactor(scale);
  canvas->SetReferencePixelsPerUnit(ppu);
}

void CanvasScaler::HandleAll() {
  // Iterates over a copy, so a scaler enabled or disabled along the way cannot invalidate the
  // loop.
  const auto scalers = LiveScalers();
  for (const auto& weak : scalers)
    if (auto s = weak.lock()) s->Handle();
}

void CanvasScaler::OnEnable() {
  LiveScalers().push_back(std::static_pointer_cast<CanvasScaler>(shared_from_this()));
  Handle();
}

void CanvasScaler::OnDisable() {
  // Expired entries are dropped in the same pass.
  std::erase_if(LiveScalers(), [&](const std::weak_ptr<CanvasScaler>& w) {
    auto s = w.lock();
    return !s || s.get() == this;
  });
  if (auto canvas = GetComponent<Canvas>()) {
    // Puts back the canvas's own defaults, so the last computed scale does not linger.
    canvas->SetScaleFactor(1);
    canvas->SetReferencePixelsPerUnit(100);
  }
}

}  // namespace orv::host
