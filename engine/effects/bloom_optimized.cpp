/*
 * Runs the bloom passes over a frame with a chain of temporaries in which rt is the latest result.
 * Settings stored by SetArg are read afresh on each frame, so they need no change flag. A frame
 * without a material is copied through.
 */
#include "engine/effects/bloom_optimized.h"

#include <algorithm>

#include "engine/resources/shader_manager.h"
#include "host/render/graphics.h"
#include "host/render/render_texture.h"

namespace orv {

void BloomOptimized::SetArg(int _resolution, int _blurType, float _threshold, float _intensity,
                            float _blurSize, int _iterations) {
  resolution = static_cast<Resolution>(_resolution);
  blurType = static_cast<BlurType>(_blurType);
  threshold = _threshold;
  intensity = _intensity;
  blurSize = _blurSize;
  blurIterations = _iterations;
}

void BloomOptimized::Awake() { shader = ShaderManager::Instance().FindShader(kShaderName); }

void BloomOptimized::OnRenderImage(const std::shared_ptr<host::RenderTexture>& source,
                                   const std::shared_ptr<host::RenderTexture>& destination) {
  const std::shared_ptr<host::Material>& m = material();
  if (!m || !source) {
    host::Graphics::Blit(source, destination);
    return;
  }
  const bool low = resolution == Resolution::Low;
  const int divider = low ? 4 : 2;
  // Low quarters the sides and halves the blur width; 1920x1080 becomes 480x270, against 960x540
  // at High.
  const float widthMod = low ? 0.5f : 1.0f;
  m->SetVector(ParameterId, {blurSize * widthMod, 0, threshold, intensity});
  source->SetFilterMode(host::FilterMode::Bilinear);
  const int w = std::max(source->width() / divider, 1);
  const int h = std::max(source->height() / divider, 1);
  const host::RenderTextureFormat format = source->renderFormat();
  auto take = [&] {
    return host::RenderTexture::GetTemporary(w, h, 0, format, host::FilterMode::Bilinear);
  };
  auto rt = take();
  host::Graphics::Blit(source, rt, m, 1);
  // Standard uses passes 2 and 3, Sgx passes 4 and 5.
  const int passOffset = blurType == BlurType::Standard ? 0 : 2;
  for (int i = 0; i < blurIterations; ++i) {
    // The blur widens by 1 per round: at Low with blurSize 1 the widths are 0.5, 1.5, 2.5.
    m->SetVector(ParameterId,
                 {blurSize * widthMod + static_cast<float>(i), 0, threshold, intensity});
    for (int pass : {2 + passOffset, 3 + passOffset}) {
      // Taken before rt is released, so a pass does not read and write one texture.
      auto next = take();
      host::Graphics::Blit(rt, next, m, pass);
      host::RenderTexture::ReleaseTemporary(rt);
      rt = next;
    }
  }
  m->SetTexture(BloomId, rt);
  host::Graphics::Blit(source, destination, m, 0);
  host::RenderTexture::ReleaseTemporary(rt);
}

}  // namespace orv
