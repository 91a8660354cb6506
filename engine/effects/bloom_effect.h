#pragma once
// BloomEffect: the bloom that camera assets carry (its values come with the asset's "data"). The
// frame is filtered into a quarter-size texture, blurred twice and combined over the frame with
// "_FilterValue", "_Offsets", "_StretchWidth", "_AlphaMask" and "_Combine", which reach the
// material after SetArgs, after a new material was made, and every frame in `testMode`.
// Main thread only.
#include <memory>
#include <string>
#include <string_view>

#include "engine/effects/image_effect_base.h"
#include "host/math/vector4.h"
#include "host/render/render_image_handler.h"

namespace orv {

class BloomEffect : public ImageEffectBase, public host::RenderImageHandler {
 public:
  static constexpr const char* kShaderName = "K7/ScreenEffect/Bloom_Effect_Shader";

  bool hasChange = false;
  host::Vector4 _FilterValue{0, 0, 0, 0};
  host::Vector4 _Offsets{0, 0, 0, 0};
  float _StretchWidth = 0;
  float _AlphaMask = 0;
  float _Combine = 0;
  bool testMode = false;

  BloomEffect() = default;

  void SetArgs(const host::Vector4& filterValue, const host::Vector4& offsets, float stretchWidth,
               float combine, float alphaMask);

  void Start() override;
  void OnRenderImage(const std::shared_ptr<host::RenderTexture>& source,
                     const std::shared_ptr<host::RenderTexture>& destination) override;
  // "OnDeserialize": the values of the asset (`_FilterValue` and `_Offsets` as [x, y, z, w]).
  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::shared_ptr<BloomEffect>(new BloomEffect(*this));
  }

 protected:
  BloomEffect(const BloomEffect& other) = default;
  void ReleaseMaterial() override;
};

}  // namespace orv
