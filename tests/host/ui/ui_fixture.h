#pragma once
// A screen-space canvas and helpers to hang interface objects under it for the drawing tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "host/ui/canvas.h"
#include "host/ui/canvas_renderer.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_vertex.h"

namespace orv::host {

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    Screen::Reset();
    Screen::SetResolution(800, 600, true);
    root_ = SceneObject::Create("Canvas");
    canvas_ = root_->AddComponent<Canvas>();
  }
  void TearDown() override {
    Host::Reset();
    Screen::Reset();
  }

  // An object with component T under `parent` (the canvas by default), centred, of `size`.
  template <typename T>
  std::shared_ptr<T> Add(const std::string& name, const Vector2& size = {100, 100},
                         const std::shared_ptr<SceneObject>& parent = nullptr) {
    auto o = SceneObject::Create(name);
    o->transform()->SetParent((parent ? parent : root_)->transform(), false);
    auto c = o->AddComponent<T>();
    RectOf(*o)->SetSizeDelta(size);
    return c;
  }
  static RectTransform* RectOf(const SceneObject& o) {
    return RectTransform::Of(o.transform().get());
  }
  static RectTransform* RectOf(const Component& c) { return RectOf(*c.sceneObject()); }
  static void Update() { Canvas::ForceUpdateCanvases(); }
  static const std::vector<UIVertex>& Verts(const Component& c) {
    return c.GetComponent<CanvasRenderer>()->vertices();
  }

  std::shared_ptr<SceneObject> root_;
  std::shared_ptr<Canvas> canvas_;
};

}  // namespace orv::host
