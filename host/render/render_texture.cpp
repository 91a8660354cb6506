#include "host/render/render_texture.h"

#include <set>

#include "host/log/host_log.h"

namespace orv::host {
namespace {

struct RenderTextureState {
  int taken = 0;
  int released = 0;
  std::shared_ptr<RenderTexture> active;
  std::set<RenderTextureFormat> unsupported;
};

RenderTextureState& State() {
  static auto* state = new RenderTextureState();
  return *state;
}

}  // namespace

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depth,
                                                     RenderTextureFormat format, std::string name) {
  std::shared_ptr<RenderTexture> t(new RenderTexture(std::move(name)));
  t->SetSize(width, height);
  t->depth_ = depth;
  t->render_format_ = format;
  return t;
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth,
                                                           RenderTextureFormat format) {
  auto t = Create(width, height, depth, format, "TempBuffer");
  t->temporary_ = true;
  ++State().taken;
  return t;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
  if (!texture || !texture->temporary_ || texture->released_) {
    HostLog::LogWarning("RenderTexture.ReleaseTemporary: not a taken temporary texture");
    return;
  }
  texture->released_ = true;
  ++State().released;
}

int RenderTexture::temporaryTaken() { return State().taken; }
int RenderTexture::temporaryReleased() { return State().released; }

const std::shared_ptr<RenderTexture>& RenderTexture::active() { return State().active; }
void RenderTexture::SetActive(std::shared_ptr<RenderTexture> texture) {
  State().active = std::move(texture);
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

void RenderTexture::Reset() { State() = RenderTextureState(); }

}  // namespace orv::host
