#pragma once
// A texture a camera draws into, as data (nothing is drawn, it holds no pixels): its size, depth
// buffer bits, format, anti-aliasing samples and mip-map switch, plus the filtering and anisotropy
// every texture has. It stands wherever a 2D texture is shown (a raw image, a material slot),
// which is why it is one.
//
// A texture made with Create exists as a description until Create() makes the device surface (a
// draw into it does the same); Release() gives the surface back. Size, depth, format,
// anti-aliasing and mip maps are fixed while the surface exists: changing them is refused with an
// error until Release(). Filtering and anisotropy change at any time. The live surfaces are
// counted, with an estimate of their memory.
//
// Temporary textures come from GetTemporary and go back through ReleaseTemporary. A given-back
// texture waits in a pool and is handed out again for a request of the same size, depth, format,
// filter and anti-aliasing; textures idle for kTemporaryIdleFrames frames are released
// (TrimTemporaries, run by the frame's render step). The counters let callers and tests see that
// every taken texture was given back. The active target is the texture the next drawing goes to
// (none: the screen). Which formats the device supports is a table tests can change (every
// format is supported at the start).
//
// Ownership: shared; the pool holds the idle temporaries. Main thread only.

#include <cstdint>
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
  Default = 7,
  R8 = 16,
};

class RenderTexture : public Texture2D {
 public:
  static constexpr int kTemporaryIdleFrames = 15;

  // A description; the surface is made by Create() or the first draw into it.
  static std::shared_ptr<RenderTexture> Create(int width, int height, int depth,
                                               RenderTextureFormat format, std::string name = {});
  ~RenderTexture() override;

  int depth() const { return depth_; }
  RenderTextureFormat renderFormat() const { return render_format_; }
  // 1 (none), 2, 4 or 8 samples per pixel.
  int antiAliasing() const { return anti_aliasing_; }
  bool useMipMap() const { return use_mip_map_; }
  bool isTemporary() const { return temporary_; }
  // Asks for a power-of-two surface (a hint the device may honour; the size stays as given).
  bool isPowerOfTwo() const { return power_of_two_; }
  void SetIsPowerOfTwo(bool v) { power_of_two_ = v; }

  // Refused with an error while the surface exists (false); negative sizes count as 0, depth is
  // 0, 16 or 24 bits (others: the next lower), anti-aliasing 1, 2, 4 or 8 (others refused).
  bool SetWidth(int width);
  bool SetHeight(int height);
  bool SetDepth(int depth);
  bool SetFormat(RenderTextureFormat format);
  bool SetAntiAliasing(int samples);
  bool SetUseMipMap(bool use);

  // Makes the surface; true when it exists afterwards (already made included). A texture of no
  // size or of a format the device lacks is refused (logged).
  bool Create();
  bool IsCreated() const { return created_; }
  // Gives the surface back; the description stays and may change before the next Create().
  void Release();

  // A texture of the size, depth bits, format, filter and samples, counted as taken: a pooled one
  // that matches, else a new one. Its surface exists.
  static std::shared_ptr<RenderTexture> GetTemporary(
      int width, int height, int depth = 0,
      RenderTextureFormat format = RenderTextureFormat::ARGB32,
      FilterMode filter = FilterMode::Bilinear, int anti_aliasing = 1);
  // Gives a temporary texture back to the pool (counted as released); a null, a non-temporary or
  // an already released texture is logged and ignored.
  static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
  static int temporaryTaken();
  static int temporaryReleased();
  // Taken and not given back.
  static int temporaryInUse() { return temporaryTaken() - temporaryReleased(); }
  // Idle in the pool.
  static int temporaryPooled();
  // Releases the pooled textures idle for kTemporaryIdleFrames frames or more.
  static void TrimTemporaries();

  // Surfaces that exist now, and their estimated bytes (colour, depth, samples and mip chain).
  static int createdCount();
  static int64_t createdBytes();

  static const std::shared_ptr<RenderTexture>& active();
  static void SetActive(const std::shared_ptr<RenderTexture>& texture);

  static bool SupportsFormat(RenderTextureFormat format);
  static void SetFormatSupported(RenderTextureFormat format, bool supported);

  // Counters, pool, active target and format table back at the start (Host::Reset).
  static void Reset();

 protected:
  void OnObjectDestroyed() override;

 private:
  explicit RenderTexture(std::string name) : Texture2D(std::move(name)) {}
  bool Describable(const char* what) const;
  int64_t Bytes() const;
  bool Matches(int width, int height, int depth, RenderTextureFormat format, FilterMode filter,
               int anti_aliasing) const;

  int depth_ = 0;
  RenderTextureFormat render_format_ = RenderTextureFormat::ARGB32;
  int anti_aliasing_ = 1;
  bool use_mip_map_ = false;
  bool power_of_two_ = false;
  bool created_ = false;
  bool temporary_ = false;
  bool released_ = false;
  int idle_since_frame_ = 0;
  int generation_ = 0;
};

}  // namespace orv::host
