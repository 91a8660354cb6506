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

#include "host/assets/font.h"
#include "host/math/rect.h"
#include "host/math/vector2.h"
#include "host/math/vector4.h"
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
  Clip = 11,   // an AnimationClip
  Data = 12,   // an engine-defined DataAsset, by a type word registered in DataAssets
  Video = 13,  // a VideoClip (host/video)
};

// The manifest's type word for a kind ("text" for Text; "data" for Data, whose entries carry
// their registered word instead) and back; Any for an unknown word. AssetKindFromName knows the
// registered data-asset words, AssetKindFromBuiltinName only the host's own.
const char* AssetKindName(AssetKind kind);
AssetKind AssetKindFromName(std::string_view word);
AssetKind AssetKindFromBuiltinName(std::string_view word);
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

// How a sprite's mesh covers its rectangle: the whole rectangle, or tight around its pixels
// (the toolkit draws both as the rectangle).
enum class SpriteMeshType : int { FullRect = 0, Tight = 1 };

// A rectangle of a texture in pixels with a pivot (fraction of the rectangle), a pixels-per-unit
// scale and a border (left, bottom, right, top in pixels) that sliced and tiled images keep.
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
  // Null, with an error logged, when there is no texture or the rectangle leaves it.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                        const Vector2& pivot, float pixelsPerUnit = 100,
                                        uint32_t extrude = 0,
                                        SpriteMeshType meshType = SpriteMeshType::Tight,
                                        const Vector4& border = {});

  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  const Rect& rect() const { return rect_; }
  // The rectangle in the texture (this host packs no sprites, so the same rectangle).
  const Rect& textureRect() const { return rect_; }
  const Vector2& pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixels_per_unit_; }
  void SetPixelsPerUnit(float ppu) { pixels_per_unit_ = ppu > 0 ? ppu : 100; }
  // Left, bottom, right, top, in pixels.
  const Vector4& border() const { return border_; }
  void SetBorder(const Vector4& border) { border_ = border; }
  SpriteMeshType meshType() const { return mesh_type_; }
  uint32_t extrude() const { return extrude_; }

  // The rectangle's uvs (xMin, yMin, xMax, yMax) in its texture, and those of its inner
  // rectangle (the rectangle less the border).
  Vector4 outerUV() const;
  Vector4 innerUV() const;

 private:
  explicit Sprite(std::string name) : Object(std::move(name)) {}
  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_;
  float pixels_per_unit_ = 100;
  Vector4 border_;
  SpriteMeshType mesh_type_ = SpriteMeshType::Tight;
  uint32_t extrude_ = 0;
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

  // The sample data (host/audio): each load and unload answers whether it worked and is
  // journaled (AudioJournal). A clip comes out of its bundle without its data loaded.
  bool LoadAudioData();
  bool UnloadAudioData();
  bool dataLoaded() const { return data_loaded_; }
  // Tests: every later load, or unload, fails (until Host::Reset).
  static void FailDataLoads(bool fail);
  static void FailDataUnloads(bool fail);
  // 16-bit samples of every channel while the data is loaded.
  int64_t GetRuntimeMemorySize() const override;

 private:
  explicit AudioClip(std::string name) : Object(std::move(name)) {}
  bool data_loaded_ = false;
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

}  // namespace orv::host
