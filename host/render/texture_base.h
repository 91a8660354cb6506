#pragma once
// What every texture kind shares: its wrap mode, filtering, anisotropy level and which kind it is.
// Material slots hold any kind; lookups that need one kind (a 2D texture, a cube map) ask for it.
//
// Ownership: shared. Main thread only.
#include <string>

#include "host/scene/object.h"

namespace orv::host {

enum class TextureWrapMode : int { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };
enum class TextureDimension : int { Tex2D = 2, Cube = 4 };
enum class FilterMode : int { Point = 0, Bilinear = 1, Trilinear = 2 };

class Texture : public Object {
 public:
  TextureWrapMode wrapMode() const { return wrap_mode_; }
  void SetWrapMode(TextureWrapMode mode) { wrap_mode_ = mode; }
  FilterMode filterMode() const { return filter_mode_; }
  void SetFilterMode(FilterMode mode) { filter_mode_ = mode; }
  // 0 to 16; values outside are clamped.
  int anisoLevel() const { return aniso_level_; }
  void SetAnisoLevel(int level) { aniso_level_ = level < 0 ? 0 : (level > 16 ? 16 : level); }
  virtual TextureDimension dimension() const = 0;

 protected:
  explicit Texture(std::string name) : Object(std::move(name)) {}

 private:
  TextureWrapMode wrap_mode_ = TextureWrapMode::Repeat;
  FilterMode filter_mode_ = FilterMode::Bilinear;
  int aniso_level_ = 1;
};

}  // namespace orv::host
