// Object template decoding of bundles: the input is the bytes of one "template" entry, decoded as
// a bundle decodes it (component types from the toolkit's and the engine's registration lists,
// so every component's template reader sees the fuzzed settings; the bundle holds a texture and
// a sprite that the settings may name). A template that decodes is instantiated into the scene
// and every rect transform of the copy is checked against the rect rules: its rect and local
// position must agree with its anchors, pivot, size delta, anchored position and its parent's
// rect. Traps on a disagreement.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/ui_widget_types.h"
#include "engine/ui_lists/list_component_types.h"
#include "fuzz/fuzz_support.h"
#include "host/assets/asset_bundle.h"
#include "host/image/image_codec.h"
#include "host/loop/host.h"
#include "host/math/mathf.h"
#include "host/scene/scene_object.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_component_types.h"

namespace {

using namespace orv::host;

bool Close(float got, float want) {
  if (!std::isfinite(got) || !std::isfinite(want)) return true;  // overflowing input
  return std::fabs(got - want) <= 1e-3f * (1.0f + std::fabs(want));
}

void Check(const Transform& t) {
  if (const auto* rt = dynamic_cast<const RectTransform*>(&t)) {
    const auto* parent = dynamic_cast<const RectTransform*>(rt->parentRaw());
    const Rect pr = parent ? parent->rect() : Rect();
    for (int i = 0; i < 2; ++i) {
      const float size =
          pr.size()[i] * (rt->anchorMax()[i] - rt->anchorMin()[i]) + rt->sizeDelta()[i];
      const float local = rt->anchoredPosition()[i] + pr.position()[i] +
                          pr.size()[i] * Mathf::LerpUnclamped(rt->anchorMin()[i],
                                                              rt->anchorMax()[i], rt->pivot()[i]);
      if (!Close(rt->rect().size()[i], size) || !Close(rt->localPosition()[i], local) ||
          !Close(rt->rect().position()[i], -rt->pivot()[i] * size))
        std::abort();
    }
  }
  for (const auto& child : t.children()) Check(*child->transform());
}

std::shared_ptr<AssetBundle> HostBundle() {
  RegisterUIComponentTypes();
  orv::RegisterUIWidgetTypes();
  orv::RegisterListComponentTypes();
  return orv::fuzz::LoadBundle(
      "template",
      {{"seed", "template", "seed.json", orv::fuzz::Bytes(R"({"name": "seed"})")},
       {"pixels", "texture", "pixels.png",
        orv::fuzz::Bytes(image::EncodePng(image::Image{2, 2, std::vector<uint8_t>(16, 255)}))},
       {"face", "sprite", "face.json",
        orv::fuzz::Bytes(R"({"texture": "pixels", "rect": [0, 0, 1, 1]})")}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::shared_ptr<AssetBundle> bundle = HostBundle();
  if (size > 65536) return 0;
  const BundleManifestEntry entry{"fuzzed", AssetKind::Template, "template", "fuzzed.json"};
  auto decoded = BundleDecoder::Decode(*bundle, entry, std::vector<uint8_t>(data, data + size));
  auto tmpl = std::dynamic_pointer_cast<SceneObject>(decoded);
  if (tmpl) {
    Check(*tmpl->transform());
    auto copy = Object::Instantiate(tmpl);
    if (!copy) std::abort();
    Check(*copy->transform());
    Host::Frame(0.02);  // the canvas update places canvases and runs the layout pass
    Check(*copy->transform());
  }
  Host::Reset();
  return 0;
}
