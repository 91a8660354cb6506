#pragma once
// Hands the sprite renderer of its scene object to Lua (cached when the component is created).
// Needs a sprite renderer (added with it). Main thread only.

#include <memory>

#include "host/render/sprite_renderer.h"
#include "host/scene/scene_object.h"

namespace orv {

class UGUISpriteRenderer : public host::Component {
 public:
  std::shared_ptr<host::SpriteRenderer> SpriteRendererProty() const { return spriteRenderer; }

  void Awake() override;
  std::vector<host::RequiredComponent> RequiredComponents() const override;
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<UGUISpriteRenderer>();
  }

 private:
  std::shared_ptr<host::SpriteRenderer> spriteRenderer;
};

}  // namespace orv
