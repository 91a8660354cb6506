#pragma once
// The Lua face of the line renderer on the same object: it keeps its own list of the points
// beside the renderer's positions, gives the line a plain red material of its own ("UI/Default")
// and can prune the second point when it comes too close to the first (TestBlock).
//
// Needs a line renderer on its object (added with it). Main thread only.

#include <memory>
#include <vector>

#include "host/math/color.h"
#include "host/math/vector3.h"
#include "host/render/line_renderer.h"
#include "host/render/material.h"
#include "host/scene/component.h"

namespace orv {

class UILineRenderer : public host::Component {
 public:
  std::shared_ptr<host::LineRenderer> CurLineRenderer;
  std::shared_ptr<host::Material> material;

  // The renderer's position count; setting 0 also empties the point list.
  int VLength() const;
  void SetVLength(int count);
  float LiminaValue() const { return liminaValue; }
  void SetLimina(float m) { liminaValue = m; }
  void SetColor(const host::Color& _color);
  void SetSortingLayer(const std::string& layer);
  void SetUseWorldSpace(bool use);
  void SetUseLoop(bool use);
  void SetOrderInLayer(int _order);
  void SetAllWidth(float w);
  void SetStartWidth(float w);
  void SetEndWidth(float w);
  void SetBlockStatus(bool status) { isBlock = status; }
  // Appends a point.
  void SetPosition(const host::Vector3& point);
  // The renderer's position `index`; the list's entry `index` when it exists, else the point is
  // appended to the list.
  void SetPositionByIndex(int index, const host::Vector3& point);
  // The list's point; out of range the warning "No has by index!" and the origin.
  host::Vector3 GetPoint(int index) const;
  // Drops the list's entry when it exists and gives the renderer the whole list.
  void RemovePosition(int index);
  // With pruning on and more than one position: drops the second point when it lies within
  // LiminaValue of the first.
  void TestBlock();

  const std::vector<host::Vector3>& points() const { return pointList; }

  void Awake() override;
  std::vector<host::RequiredComponent> RequiredComponents() const override;
  // The settings stored in a window template (their field names).
  void ReadTemplate(host::TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override;

 private:
  // The renderer's count and positions become the list's.
  void ApplyList();

  bool isBlock = false;
  float liminaValue = 1;
  std::vector<host::Vector3> pointList;
};

}  // namespace orv
