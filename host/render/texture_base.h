#pragma once
// What every texture kind shares: its wrap mode and which kind it is. Material slots hold any
// kind; lookups that need one kind (a 2D texture, a cube map) ask for it.
//
// Ownership: shared. Main thread only.
#include <string>

#include "host/scene/object.h"

namespace orv::host {

enum class TextureWrapMode : int { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };
enum class TextureDimension : int { Tex2D = 2, Cube = 4 };

class Texture : public Object {
 public:
  TextureWrapMode wrapMode() const { return wrap_mode_; }
  void SetWrapMode(TextureWrapMode mode) { wrap_mode_ = mode; }
  virtual TextureDimension dimension() const = 0;

 protected:
  explicit Texture(std::string name) : Object(std::move(name)) {}

 private:
  TextureWrapMode wrap_mode_ = TextureWrapMode::Repeat;
};

}  // namespace orv::host
