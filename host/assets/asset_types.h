#pragma once
// The plain asset types a bundle holds besides textures, shaders, materials and object templates:
// text and bytes, sprites (a rectangle of a texture), audio clips (described, not decoded) and
// fonts (the font file's bytes). AssetKind names every type for lookups by name and type.
//
// Ownership: shared; the bundle that made an asset hands it out. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/math/rect.h"
#include "host/math/vector2.h"
#include "host/render/texture.h"
#include "host/scene/object.h"

namespace orv::host {

class SceneObject;

enum class AssetKind : int {
  Any = 0,
  Text = 1,  // "text" and "bytes" entries: a TextAsset
  Texture = 2,
  Sprite = 3,
  Shader = 4,
  Material = 5,
  AudioClip = 6,
  Font = 7,
  Template = 8,  // a scene object template
  Mesh = 9,
  Scene = 10,  // a SceneAsset: the scene's root objects as templates
};

// The manifest's type word for a kind ("text" for Text) and back; Any for an unknown word.
const char* AssetKindName(AssetKind kind);
AssetKind AssetKindFromName(std::string_view word);
// The kind of a loaded asset object; Any for an object of no asset type.
AssetKind KindOf(const Object& asset);

class TextAsset : public Object {
 public:
  static std::shared_ptr<TextAsset> Create(std::string name, std::vector<uint8_t> bytes) {
    std::shared_ptr<TextAsset> t(new TextAsset(std::move(name)));
    t->bytes_ = std::move(bytes);
    return t;
  }
  std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  explicit TextAsset(std::string name) : Object(std::move(name)) {}
  std::vector<uint8_t> bytes_;
};

class Sprite : public Object {
 public:
  static std::shared_ptr<Sprite> Create(std::string name, std::shared_ptr<Texture2D> texture,
                                        const Rect& rect, const Vector2& pivot) {
    std::shared_ptr<Sprite> s(new Sprite(std::move(name)));
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    s->pivot_ = pivot;
    return s;
  }
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  const Rect& rect() const { return rect_; }
  const Vector2& pivot() const { return pivot_; }

 private:
  explicit Sprite(std::string name) : Object(std::move(name)) {}
  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_;
};

class AudioClip : public Object {
 public:
  static std::shared_ptr<AudioClip> Create(std::string name, float length, int frequency,
                                           int channels) {
    std::shared_ptr<AudioClip> c(new AudioClip(std::move(name)));
    c->length_ = length;
    c->frequency_ = frequency;
    c->channels_ = channels;
    return c;
  }
  float length() const { return length_; }
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  int samples() const { return static_cast<int>(length_ * static_cast<float>(frequency_)); }

 private:
  explicit AudioClip(std::string name) : Object(std::move(name)) {}
  float length_ = 0;
  int frequency_ = 44100;
  int channels_ = 1;
};

// A scene of a bundle: its root objects as templates, built into the scene when it is loaded
// (SceneLoader).
class SceneAsset : public Object {
 public:
  static std::shared_ptr<SceneAsset> Create(std::string name,
                                            std::vector<std::shared_ptr<SceneObject>> roots) {
    std::shared_ptr<SceneAsset> s(new SceneAsset(std::move(name)));
    s->roots_ = std::move(roots);
    return s;
  }
  const std::vector<std::shared_ptr<SceneObject>>& roots() const { return roots_; }

 private:
  explicit SceneAsset(std::string name) : Object(std::move(name)) {}
  std::vector<std::shared_ptr<SceneObject>> roots_;
};

class Font : public Object {
 public:
  static std::shared_ptr<Font> Create(std::string name, std::vector<uint8_t> file_bytes) {
    std::shared_ptr<Font> f(new Font(std::move(name)));
    f->bytes_ = std::move(file_bytes);
    return f;
  }
  const std::vector<uint8_t>& fileBytes() const { return bytes_; }

 private:
  explicit Font(std::string name) : Object(std::move(name)) {}
  std::vector<uint8_t> bytes_;
};

}  // namespace orv::host
