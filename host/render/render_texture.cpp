/*
 * Keeps render textures as descriptions with an optional surface, and one process-wide record of
 * live surfaces, temporaries, the active target and refused formats. Create() adds a texture's
 * byte estimate to the totals and Release() takes the same estimate off, which is why the setters
 * here refuse changes in between. A temporary goes from GetTemporary to its user, back through
 * ReleaseTemporary into the pool, and from there to the next matching request or out through
 * TrimTemporaries. Pooled textures keep their surfaces, so they still count as created.
 */
#include "host/render/render_texture.h"

#include <set>
#include <vector>

#include "host/log/host_log.h"
#include "host/loop/time.h"

namespace orv::host {
namespace {

// taken and released only grow until Reset, while created and created_bytes go up and down with
// the surfaces. unsupported lists the exceptions, so an empty set means that every format is
// accepted.
struct RenderTextureState {
  int taken = 0;
  int released = 0;
  int created = 0;
  int64_t created_bytes = 0;
  std::shared_ptr<RenderTexture> active;
  std::set<RenderTextureFormat> unsupported;
  // Given-back temporaries, oldest first.
  std::vector<std::shared_ptr<RenderTexture>> pool;
  // Grows at each Reset, so that surfaces made before it are not counted off.
  int generation = 0;
};

// Never deleted, because textures destroyed during program exit still reach it through Release().
RenderTextureState& State() {
  static auto* state = new RenderTextureState();
  return *state;
}

int BytesPerPixel(RenderTextureFormat format) {
  switch (format) {
    case RenderTextureFormat::Depth:
      return 0;
    case RenderTextureFormat::ARGBHalf:
      return 8;
    case RenderTextureFormat::RGB565:
    case RenderTextureFormat::ARGB4444:
      return 2;
    case RenderTextureFormat::R8:
      return 1;
    case RenderTextureFormat::ARGB32:
    case RenderTextureFormat::Default:
      break;
  }
  return 4;
}

// Rounds down to a supported depth: 32 gives 24, 20 gives 16, and 15 or a negative value gives 0.
int NormalDepth(int depth) { return depth >= 24 ? 24 : (depth >= 16 ? 16 : 0); }

bool ValidSamples(int samples) {
  return samples == 1 || samples == 2 || samples == 4 || samples == 8;
}

}  // namespace

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depth,
                                                     RenderTextureFormat format, std::string name) {
  // The constructor is private, so make_shared could not call it.
  std::shared_ptr<RenderTexture> t(new RenderTexture(std::move(name)));
  t->SetSize(width, height);
  t->SetDepth(depth);
  t->render_format_ = format;
  return t;
}

RenderTexture::~RenderTexture() { Release(); }

// Drops the surface at once even if shared pointers still hold the texture. The destructor's later
// Release() then finds nothing to do, so the surface is counted off once.
void RenderTexture::OnObjectDestroyed() { Release(); }

// Guards the totals: a 64x64 ARGB32 surface without depth adds 16384 bytes, and if its width could
// become 128 while it exists, Release() would take off 32768.
bool RenderTexture::Describable(const char* what) const {
  if (!created_) return true;
  HostLog::LogError(std::string("Setting ") + what +
                    " of already created render texture is not supported!");
  return false;
}

bool RenderTexture::SetWidth(int width) {
  if (!Describable("width")) return false;
  SetSize(width, height());
  return true;
}

bool RenderTexture::SetHeight(int height) {
  if (!Describable("height")) return false;
  SetSize(width(), height);
  return true;
}

bool RenderTexture::SetDepth(int depth) {
  if (!Describable("depth")) return false;
  depth_ = NormalDepth(depth);
  return true;
}

bool RenderTexture::SetFormat(RenderTextureFormat format) {
  if (!Describable("format")) return false;
  render_format_ = format;
  return true;
}

bool RenderTexture::SetAntiAliasing(int samples) {
  if (!ValidSamples(samples)) {
    HostLog::LogError("RenderTexture.antiAliasing must be 1, 2, 4 or 8, not " +
                      std::to_string(samples));
    return false;
  }
  if (!Describable("anti-aliasing")) return false;
  anti_aliasing_ = samples;
  return true;
}

bool RenderTexture::SetUseMipMap(bool use) {
  if (!Describable("mip maps")) return false;
  use_mip_map_ = use;
  return true;
}

// A 256x128 ARGB32 texture with 24 depth bits and 4 samples takes 32768 * (4 + 3) * 4 = 917504
// bytes. Mip maps add a third, 305834 after rounding down, since each level has a quarter of the
// pixels of the one before. The cast comes before the multiplication so that large sizes do not
// overflow int.
int64_t RenderTexture::Bytes() const {
  const int64_t pixels = static_cast<int64_t>(width()) * height();
  int64_t bytes = pixels * (BytesPerPixel(render_format_) + depth_ / 8) * anti_aliasing_;
  if (use_mip_map_) bytes += bytes / 3;
  return bytes;
}

bool RenderTexture::Create() {
  // An existing surface passes before the other checks, even if its format has been marked
  // unsupported since.
  if (created_) return true;
  if (destroyed()) return false;
  if (width() <= 0 || height() <= 0) {
    HostLog::LogError("RenderTexture.Create failed: width & height must be larger than 0");
    return false;
  }
  if (!SupportsFormat(render_format_)) {
    HostLog::LogError("RenderTexture.Create failed: format unsupported");
    return false;
  }
  created_ = true;
  generation_ = State().generation;
  ++State().created;
  State().created_bytes += Bytes();
  return true;
}

// May be called repeatedly. The generation test matters because Reset puts the totals at zero, and
// taking off an older surface would make them negative.
void RenderTexture::Release() {
  if (!created_) return;
  created_ = false;
  // A surface made before the last Reset no longer counts.
  if (generation_ != State().generation) return;
  --State().created;
  State().created_bytes -= Bytes();
}

// Depth is compared with the stored value, so the caller must round it first; an unrounded 32
// would never match a stored 24.
bool RenderTexture::Matches(int width, int height, int depth, RenderTextureFormat format,
                            FilterMode filter, int anti_aliasing) const {
  return this->width() == width && this->height() == height && depth_ == depth &&
         render_format_ == format && filterMode() == filter && anti_aliasing_ == anti_aliasing;
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth,
                                                           RenderTextureFormat format,
                                                           FilterMode filter, int anti_aliasing) {
  RenderTextureState& s = State();
  // The request as a new texture would store it, so that it matches a pooled one.
  width = width < 0 ? 0 : width;
  height = height < 0 ? 0 : height;
  depth = NormalDepth(depth);
  if (!ValidSamples(anti_aliasing)) anti_aliasing = 1;
  std::shared_ptr<RenderTexture> t;
  for (auto it = s.pool.begin(); it != s.pool.end(); ++it) {
    if (!(*it)->destroyed() &&
        (*it)->Matches(width, height, depth, format, filter, anti_aliasing)) {
      t = std::move(*it);
      s.pool.erase(it);
      break;
    }
  }
  if (!t) {
    t = Create(width, height, depth, format, "TempBuffer");
    // Set directly because the count was checked above, and before Create() so that the byte
    // estimate includes the samples.
    t->anti_aliasing_ = anti_aliasing;
    t->SetFilterMode(filter);
    t->temporary_ = true;
  }
  t->released_ = false;
  // Returns at once for a pooled texture that still has its surface. A failure is logged, but the
  // texture is handed out and counted as taken, so it must be given back like the rest.
  t->Create();
  ++s.taken;
  return t;
}

// The released_ flag keeps a texture from entering the pool twice, which would let two users take
// it at once. A destroyed texture counts as released but is not pooled.
void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
  if (!texture || !texture->temporary_ || texture->released_) {
    HostLog::LogWarning("RenderTexture.ReleaseTemporary: not a taken temporary texture");
    return;
  }
  texture->released_ = true;
  texture->idle_since_frame_ = Time::frameCount();
  ++State().released;
  if (!texture->destroyed()) State().pool.push_back(texture);
}

int RenderTexture::temporaryTaken() { return State().taken; }
int RenderTexture::temporaryReleased() { return State().released; }
int RenderTexture::temporaryPooled() { return static_cast<int>(State().pool.size()); }

void RenderTexture::TrimTemporaries() {
  auto& pool = State().pool;
  const int now = Time::frameCount();
  std::erase_if(pool, [now](const std::shared_ptr<RenderTexture>& t) {
    // A texture given back on frame 100 stays through frame 114 and goes on frame 115. Release()
    // is called explicitly because someone may still hold a pointer to it.
    if (now - t->idle_since_frame_ < kTemporaryIdleFrames && !t->destroyed()) return false;
    t->Release();
    return true;
  });
}

int RenderTexture::createdCount() { return State().created; }
int64_t RenderTexture::createdBytes() { return State().created_bytes; }

// Returns a reference to the slot itself, so a caller that wants to restore the target later must
// copy the pointer.
const std::shared_ptr<RenderTexture>& RenderTexture::active() { return State().active; }
void RenderTexture::SetActive(const std::shared_ptr<RenderTexture>& texture) {
  // Copies draw into the same target over and over: keep the count untouched then.
  if (State().active != texture) State().active = texture;
}

bool RenderTexture::SupportsFormat(RenderTextureFormat format) {
  return !State().unsupported.contains(format);
}

void RenderTexture::SetFormatSupported(RenderTextureFormat format, bool supported) {
  if (supported)
    State().unsupported.erase(format);
  else
    State().unsupported.insert(format);
}

void RenderTexture::Reset() {
  RenderTextureState& s = State();
  // Textures still held elsewhere keep their surface record but no longer count.
  for (const auto& t : s.pool) t->Release();
  // The number is carried over by hand because assigning a fresh state sets it back to zero, which
  // would let older surfaces pass for current ones.
  const int generation = s.generation + 1;
  s = RenderTextureState();
  s.generation = generation;
}

int64_t RenderTexture::GetRuntimeMemorySize() const {
  return Object::GetRuntimeMemorySize() + (created_ ? Bytes() : 0);
}

}  // namespace orv::host
