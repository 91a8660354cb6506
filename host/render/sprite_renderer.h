#pragma once
// A renderer that draws one sprite in the world: the sprite, a tint colour and a flip per axis.
// Nothing is drawn; the values are what the engine layer and Lua set and read.
//
// One per object. Main thread only.

#include <memory>

#include "host/assets/asset_types.h"
#include "host/math/color.h"
#include "host/render/renderer.h"

namespace orv::host {

class SpriteRenderer : public Renderer {
 public:
  SpriteRenderer() = default;

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
  const Color& color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  bool flipX() const { return flip_x_; }
  void SetFlipX(bool v) { flip_x_ = v; }
  bool flipY() const { return flip_y_; }
  void SetFlipY(bool v) { flip_y_ = v; }

  bool ConflictsWith(const Component& existing) const override;
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<SpriteRenderer>(*this);
  }

 private:
  std::shared_ptr<Sprite> sprite_;
  Color color_ = Color::white();
  bool flip_x_ = false;
  bool flip_y_ = false;
};

}  // namespace orv::host
