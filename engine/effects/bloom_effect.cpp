/*
 * Filters a camera frame into a small texture, runs two further passes over it and combines the
 * result with the frame. Values arrive through SetArgs or an OnDeserialize message and are stored
 * in fields; both set hasChange, and the next OnRenderImage copies the fields to the material.
 * Start must have found the shader first, otherwise frames are passed on unchanged.
 */
#include "engine/effects/bloom_effect.h"

#include <algorithm>

#include "engine/resources/shader_manager.h"
#include "host/render/graphics.h"
#include "host/render/render_texture.h"
#include "host/scene/template_assets.h"

namespace orv {

namespace {

// Looked up once, so that setting values during a frame needs no name lookup.
const int kFilterValueId = host::Shader::PropertyToID("_FilterValue");
const int kOffsetsId = host::Shader::PropertyToID("_Offsets");
const int kAlphaMaskId = host::Shader::PropertyToID("_AlphaMask");
const int kStretchWidthId = host::Shader::PropertyToID("_StretchWidth");
const int kCombineId = host::Shader::PropertyToID("_Combine");
const int kBloomId = host::Shader::PropertyToID("_Bloom");
const int kMainTexId = host::Shader::PropertyToID("_MainTex");

}  // namespace

void BloomEffect::SetArgs(const host::Vector4& filterValue, const host::Vector4& offsets,
                          float stretchWidth, float combine, float alphaMask) {
  _FilterValue = filterValue;
  _Offsets = offsets;
  _StretchWidth = stretchWidth;
  _Combine = combine;
  _AlphaMask = alphaMask;
  // Without this flag the new values would stay in the fields, unless testMode is on.
  hasChange = true;
}

void BloomEffect::Start() {
  shader = ShaderManager::Instance().FindShader(kShaderName);
  ImageEffectBase::Start();
}

// The values live in the material: a new one needs them again.
void BloomEffect::ReleaseMaterial() {
  hasChange = true;
  ImageEffectBase::ReleaseMaterial();
}

void BloomEffect::OnRenderImage(const std::shared_ptr<host::RenderTexture>& source,
                                const std::shared_ptr<host::RenderTexture>& destination) {
  const std::shared_ptr<host::Material>& m = material();
  if (!m || !shader || !source) {
    // The frame still reaches its destination.
    host::Graphics::Blit(source, destination);
    return;
  }
  // testMode copies the values on each frame, so fields edited directly show without a call to
  // SetArgs.
  if (hasChange || testMode) {
    m->SetVector(kFilterValueId, _FilterValue);
    m->SetVector(kOffsetsId, _Offsets);
    m->SetFloat(kAlphaMaskId, _AlphaMask);
    m->SetFloat(kStretchWidthId, _StretchWidth);
    m->SetFloat(kCombineId, _Combine);
    hasChange = false;
  }
  // Integer division, with a floor of 1 for tiny frames: 1920x1080 gives 480x270, and a width of 3
  // gives 1 instead of 0.
  const int w = std::max(source->width() / 4, 1);
  const int h = std::max(source->height() / 4, 1);
  auto take = [&] {
    return host::RenderTexture::GetTemporary(w, h, 0, host::RenderTextureFormat::Default,
                                             host::FilterMode::Bilinear);
  };
  auto a = take();
  auto b = take();
  host::Graphics::Blit(source, a, m, 0);
  a->SetFilterMode(host::FilterMode::Bilinear);
  host::Graphics::Blit(a, b, m, 1);
  // Given back as soon as b holds its result, so no more than two of the three temporaries are
  // held at once.
  host::RenderTexture::ReleaseTemporary(a);
  auto c = take();
  host::Graphics::Blit(b, c, m, 2);
  m->SetTexture(kBloomId, c);
  m->SetTexture(kMainTexId, source);
  host::Graphics::Blit(source, destination, m, 3);
  host::RenderTexture::ReleaseTemporary(b);
  // Released after the last blit, because the material samples c there as the bloom texture.
  host::RenderTexture::ReleaseTemporary(c);
}

bool BloomEffect::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const auto data = host::TemplateAssets::ParseData(arg, "BloomEffect");
  auto vector4 = [&](const char* key, host::Vector4& out) {
    auto it = data.find(key);
    // A missing key or a value that is not an array keeps the old vector. Short arrays and
    // non-numbers change just the slots they cover: [1, 2] sets x and y and leaves z and w.
    if (it == data.end() || !it->is_array()) return;
    float* slots[] = {&out.x, &out.y, &out.z, &out.w};
    for (size_t i = 0; i < 4 && i < it->size(); ++i)
      if ((*it)[i].is_number()) *slots[i] = (*it)[i].get<float>();
  };
  vector4("_FilterValue", _FilterValue);
  vector4("_Offsets", _Offsets);
  host::TemplateAssets::Read(data, "_StretchWidth", _StretchWidth);
  host::TemplateAssets::Read(data, "_AlphaMask", _AlphaMask);
  host::TemplateAssets::Read(data, "_Combine", _Combine);
  host::TemplateAssets::Read(data, "testMode", testMode);
  hasChange = true;
  return true;
}

}  // namespace orv
