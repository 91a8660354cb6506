/*
 * Forwards line settings to the renderer on the same object and mirrors its points in a list.
 * SetPosition grows the renderer and writes both sides, while removal and pruning change the list
 * first and then hand it over whole through ApplyList. The setters that forward to the renderer do
 * nothing while CurLineRenderer is null; Awake looks it up.
 */
#include "engine/ui/ui_line_renderer.h"
#include "host/scene/template_reader.h"

#include "host/log/host_log.h"
#include "host/render/shader.h"
#include "host/scene/scene_object.h"

namespace orv {

int UILineRenderer::VLength() const {
  return CurLineRenderer ? CurLineRenderer->positionCount() : 0;
}

void UILineRenderer::SetVLength(int count) {
  if (CurLineRenderer) CurLineRenderer->SetPositionCount(count);
  if (count == 0) pointList.clear();
}

void UILineRenderer::SetColor(const host::Color& _color) {
  if (material) material->SetColor("_Color", _color);
}

void UILineRenderer::SetSortingLayer(const std::string& layer) {
  if (CurLineRenderer) CurLineRenderer->SetSortingLayerName(layer);
}

void UILineRenderer::SetUseWorldSpace(bool use) {
  if (CurLineRenderer) CurLineRenderer->SetUseWorldSpace(use);
}

void UILineRenderer::SetUseLoop(bool use) {
  if (CurLineRenderer) CurLineRenderer->SetLoop(use);
}

void UILineRenderer::SetOrderInLayer(int _order) {
  if (CurLineRenderer) CurLineRenderer->SetSortingOrder(_order);
}

void UILineRenderer::SetAllWidth(float w) {
  SetStartWidth(w);
  SetEndWidth(w);
}

void UILineRenderer::SetStartWidth(float w) {
  if (CurLineRenderer) CurLineRenderer->SetStartWidth(w);
}

void UILineRenderer::SetEndWidth(float w) {
  if (CurLineRenderer) CurLineRenderer->SetEndWidth(w);
}

void UILineRenderer::SetPosition(const host::Vector3& point) {
  // The old count is the new point's index, and the renderer must grow before the write: with 2
  // positions it grows to 3 and the point goes in at 2.
  const int index = VLength();
  SetVLength(index + 1);
  SetPositionByIndex(index, point);
}

void UILineRenderer::SetPositionByIndex(int index, const host::Vector3& point) {
  if (index < 0) return;
  if (CurLineRenderer) CurLineRenderer->SetPosition(index, point);
  if (index >= 0 && static_cast<size_t>(index) < pointList.size())
    pointList[static_cast<size_t>(index)] = point;
  else
    pointList.push_back(point);
}

host::Vector3 UILineRenderer::GetPoint(int index) const {
  if (index >= 0 && static_cast<size_t>(index) < pointList.size())
    return pointList[static_cast<size_t>(index)];
  host::HostLog::LogWarning("No has by index!");
  return host::Vector3::zero();
}

void UILineRenderer::RemovePosition(int index) {
  if (index >= 0 && static_cast<size_t>(index) < pointList.size())
    pointList.erase(pointList.begin() + index);
  // Runs for an index out of range too, so the renderer is matched to the list even when nothing
  // was dropped.
  ApplyList();
}

void UILineRenderer::TestBlock() {
  if (!isBlock || VLength() <= 1 || pointList.size() < 2) return;
  // With the default limit of 1, points 0.8 apart lose the second one, and so do points exactly 1
  // apart. One call drops at most one point.
  if (host::Vector3::Distance(pointList[0], pointList[1]) <= liminaValue) {
    pointList.erase(pointList.begin() + 1);
    ApplyList();
  }
}

void UILineRenderer::ApplyList() {
  // For an empty list this is SetVLength(0), whose clearing of the list then changes nothing.
  SetVLength(static_cast<int>(pointList.size()));
  if (CurLineRenderer) CurLineRenderer->SetPositions(pointList);
}

void UILineRenderer::Awake() {
  CurLineRenderer = GetComponent<host::LineRenderer>();
  SetVLength(0);
  material = host::Material::Create(host::Shader::Find("UI/Default"), "UILineRenderer");
  material->SetColor("_Color", host::Color::red());
  if (CurLineRenderer) CurLineRenderer->SetSharedMaterial(material);
}

std::vector<host::RequiredComponent> UILineRenderer::RequiredComponents() const {
  return {host::Requires<host::LineRenderer>()};
}

std::shared_ptr<host::Component> UILineRenderer::Clone() const {
  // A copy finds its own object's renderer and makes its own material when it wakes.
  auto copy = std::make_shared<UILineRenderer>(*this);
  // The copy constructor copied both pointers; without the reset, setters called on the copy would
  // change the original's line until the copy wakes.
  copy->CurLineRenderer = nullptr;
  copy->material = nullptr;
  return copy;
}

void UILineRenderer::ReadTemplate(host::TemplateReader& data) {
  // A read that yields no asset leaves the present material in place.
  if (auto m = data.ReadAsset<host::Material>("material", "material")) material = std::move(m);
  data.Read("isBlock", isBlock);
  data.Read("liminaValue", liminaValue);
  data.Read("pointList", pointList);
}

}  // namespace orv
