// What the scripts see of render textures: their description and surface, and the temporary
// pool.
#include "host/lua/binder.h"
#include "host/render/render_texture.h"

namespace orv::host {
namespace {

// Gives the script binder plain functions where RenderTexture's own are overloaded or have default
// arguments, so scripts get ARGB32 textures and the C++ defaults for whatever they cannot pass.
std::shared_ptr<RenderTexture> New(int width, int height, int depth) {
  return RenderTexture::Create(width, height, depth, RenderTextureFormat::ARGB32);
}
// Default arguments are not part of a function pointer, so the two-argument and three-argument
// forms each need a function; both are bound under one name.
std::shared_ptr<RenderTexture> Temporary(int width, int height) {
  return RenderTexture::GetTemporary(width, height);
}
std::shared_ptr<RenderTexture> TemporaryWithDepth(int width, int height, int depth) {
  return RenderTexture::GetTemporary(width, height, depth);
}

// Create names both a static factory and a member; this wrapper picks the member.
bool MakeSurface(RenderTexture& t) { return t.Create(); }

}  // namespace

void BindRenderTexture(lua::Binder& b) {
  b.Class<RenderTexture>("RenderTexture")
      .Base<Texture2D>()
      .Static<&New>("New")
      .Static<&Temporary>("GetTemporary")
      .Static<&TemporaryWithDepth>("GetTemporary")
      .Static<&RenderTexture::ReleaseTemporary>("ReleaseTemporary")
      .Property<&RenderTexture::depth>("depth")
      .Property<&RenderTexture::antiAliasing>("antiAliasing")
      .Method<&MakeSurface>("Create")
      .Method<&RenderTexture::Release>("Release")
      .Method<&RenderTexture::IsCreated>("IsCreated");
}

}  // namespace orv::host
