#pragma once
// A graphic that shows a sprite (or its override sprite), in one of four ways:
//   Simple   the sprite over the rect (optionally keeping the sprite's aspect, placed by pivot)
//   Sliced   nine quads: the border (scaled by the pixels-per-unit ratio, shrunk to fit a small
//            rect) keeps its size, the centre (optional) stretches
//   Tiled    the inner rectangle repeated at its own size from the lower-left corner, the last
//            tile of each row and column cut (with its uvs), the border around it
//   Filled   a part of the sprite: horizontal or vertical from an origin edge, or radial (90 from
//            a corner, 180 from an edge's middle, 360 from the centre), clockwise or not, by an
//            amount clamped to 0..1; radial fills are up to four quads
// Without a sprite it draws the white rect quad. Sliced and tiled without a border draw as
// simple and as whole-sprite tiles. The pixels-per-unit ratio is the sprite's over the canvas's
// reference. Also a layout element (preferred size = the sprite's size in units) and a ray
// filter (with an alpha threshold above 0 the sprite's pixel under the point decides).
// Main thread only.

#include <memory>

#include "host/assets/asset_types.h"
#include "host/ui/canvas_raycast_filter.h"
#include "host/ui/layout_interfaces.h"
#include "host/ui/maskable_graphic.h"

namespace orv::host {

class Image : public MaskableGraphic, public ILayoutElement, public ICanvasRaycastFilter {
 public:
  enum class Type : int { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod : int {
    Horizontal = 0,
    Vertical = 1,
    Radial90 = 2,
    Radial180 = 3,
    Radial360 = 4
  };
  enum class OriginHorizontal : int { Left = 0, Right = 1 };
  enum class OriginVertical : int { Bottom = 0, Top = 1 };
  enum class Origin90 : int { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
  enum class Origin180 : int { Bottom = 0, Left = 1, Top = 2, Right = 3 };
  enum class Origin360 : int { Bottom = 0, Right = 1, Top = 2, Left = 3 };

  Image() = default;

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> sprite);
  const std::shared_ptr<Sprite>& overrideSprite() const { return override_sprite_; }
  void SetOverrideSprite(std::shared_ptr<Sprite> sprite);
  // The override sprite when set, else the sprite.
  const std::shared_ptr<Sprite>& activeSprite() const {
    return override_sprite_ ? override_sprite_ : sprite_;
  }

  Type type() const { return type_; }
  void SetType(Type type);
  bool preserveAspect() const { return preserve_aspect_; }
  void SetPreserveAspect(bool on);
  bool fillCenter() const { return fill_center_; }
  void SetFillCenter(bool on);
  FillMethod fillMethod() const { return fill_method_; }
  // Resets the origin to 0.
  void SetFillMethod(FillMethod method);
  float fillAmount() const { return fill_amount_; }
  void SetFillAmount(float amount);
  bool fillClockwise() const { return fill_clockwise_; }
  void SetFillClockwise(bool on);
  int fillOrigin() const { return fill_origin_; }
  void SetFillOrigin(int origin);
  float alphaHitTestMinimumThreshold() const { return alpha_threshold_; }
  void SetAlphaHitTestMinimumThreshold(float t) { alpha_threshold_ = t; }

  bool hasBorder() const;
  // The active sprite's pixels per unit over the canvas's reference (1 without either).
  float pixelsPerUnit() const;
  // The size delta becomes the sprite's size in units (anchors joined); nothing without a sprite.
  void SetNativeSize();

  std::shared_ptr<Texture2D> mainTexture() const override;
  void OnPopulateMesh(VertexHelper& vh) override;
  bool IsRaycastLocationValid(const Vector2& screen_point, const Camera* camera) const override;

  float minWidth() const override { return 0; }
  float preferredWidth() const override;
  float flexibleWidth() const override { return -1; }
  float minHeight() const override { return 0; }
  float preferredHeight() const override;
  float flexibleHeight() const override { return -1; }
  int layoutPriority() const override { return 0; }

  void ReadTemplate(TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Image>(*this); }

 private:
  Rect DrawingDimensions() const;
  void GenerateSimple(VertexHelper& vh) const;
  void GenerateSliced(VertexHelper& vh) const;
  void GenerateTiled(VertexHelper& vh) const;
  void GenerateFilled(VertexHelper& vh) const;
  // The border in units, shrunk (keeping proportions) to fit the rect.
  Vector4 AdjustedBorder(const Rect& r) const;

  std::shared_ptr<Sprite> sprite_;
  std::shared_ptr<Sprite> override_sprite_;
  Type type_ = Type::Simple;
  bool preserve_aspect_ = false;
  bool fill_center_ = true;
  FillMethod fill_method_ = FillMethod::Radial360;
  float fill_amount_ = 1;
  bool fill_clockwise_ = true;
  int fill_origin_ = 0;
  float alpha_threshold_ = 0;
};

}  // namespace orv::host
