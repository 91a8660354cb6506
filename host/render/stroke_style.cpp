/*
 * Fills the four stroke values from template data by key, each read separately over its current
 * value.
 */
#include "host/render/stroke_style.h"

#include "host/scene/template_assets.h"

namespace orv::host {

void StrokeStyle::Read(const nlohmann::json& data) {
  TemplateAssets::Read(data, "startWidth", startWidth);
  TemplateAssets::Read(data, "endWidth", endWidth);
  TemplateAssets::Read(data, "startColor", startColor);
  TemplateAssets::Read(data, "endColor", endColor);
}

}  // namespace orv::host
