#pragma once
// A texture a camera draws into, as data (nothing is drawn, it holds no pixels): its size, depth
// buffer bits and format. It stands wherever a 2D texture is shown (a raw image, a material slot),
// which is why it is one.
//
// Temporary textures come from GetTemporary and go back through ReleaseTemporary; the counters
// let callers and tests see that every taken texture was given back. The active target is the
// texture the next drawing goes to (none: the screen). Which formats the device supports is a
// table tests can change (every format is supported at the start).
//
// Ownership: shared. Main thread only.

#include <memory>
#include <string>

#include "host/render/texture.h"

namespace orv::host {

enum class RenderTextureFormat : int {
  ARGB32 = 0,
  Depth = 1,
  ARGBHalf = 2,
  RGB565 = 4,
  ARGB4444 = 5,
  R8 = 16,
};

class RenderTexture : public Texture2D {
 public:
  static std::shared_ptr<RenderTexture> Create(int width, int height, int depth,
                                               RenderTextureFormat format, std::string name = {});

  int depth() const { return depth_; }
  RenderTextureFormat renderFormat() const { return render_format_; }
  bool isTemporary() const { return temporary_; }
  // A new size (what setting the platform texture's width and height does).
  void Resize(int width, int height) { SetSize(width, height); }

  // A texture of the size, depth bits and format, counted as taken.
  static std::shared_ptr<RenderTexture> GetTemporary(
      int width, int height, int depth = 0,
      RenderTextureFormat format = RenderTextureFormat::ARGB32);
  // Gives a temporary texture back (counted as released); a null, a non-temporary or an already
  // released texture is logged and ignored.
  static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
  static int temporaryTaken();
  static int temporaryReleased();

  static const std::shared_ptr<RenderTexture>& active();
  static void SetActive(std::shared_ptr<RenderTexture> texture);

  static bool SupportsFormat(RenderTextureFormat format);
  static void SetFormatSupported(RenderTextureFormat format, bool supported);

  // Counters, active target and format table back at the start (Host::Reset).
  static void Reset();

 private:
  explicit RenderTexture(std::string name) : Texture2D(std::move(name)) {}
  int depth_ = 0;
  RenderTextureFormat render_format_ = RenderTextureFormat::ARGB32;
  bool temporary_ = false;
  bool released_ = false;
};

}  // namespace orv::host
