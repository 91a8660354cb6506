#pragma once
// What a text effect asks of a text graphic beside it that is not a label (the rich text, which
// lives above this floor and implements it): whether it has a font and that font's texture, which
// the effect's material takes ahead of a label's, and the base colour a one-colour gradient hands
// it. Main thread only.

#include <memory>

#include "host/math/color.h"
#include "host/render/texture.h"

namespace orv {

class IEffectText {
 public:
  virtual ~IEffectText() = default;
  virtual bool HasEffectFont() const = 0;
  virtual std::shared_ptr<host::Texture2D> EffectFontTexture() const = 0;
  virtual void SetContentColor(const host::Color& value) = 0;
};

}  // namespace orv
