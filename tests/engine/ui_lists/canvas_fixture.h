#pragma once
// An 800 x 600 screen with an overlay canvas "Canvas" under which tests build rect nodes, the UI
// component types registered, and the host's error and exception lines collected.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_component_types.h"

namespace orv::test {

class CanvasFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host::Host::Reset();
    host::Screen::Reset();
    host::Screen::SetResolution(800, 600, true);
    host::RegisterUIComponentTypes();
    host::HostLog::SetConsoleEnabled(false);
    log_id_ = host::HostLog::Subscribe(
        [this](std::string_view text, std::string_view, host::LogType type) {
          if (type == host::LogType::Error || type == host::LogType::Exception)
            errors_.emplace_back(text);
        });
    root_ = host::SceneObject::Create("Canvas");
    root_->AddComponent<host::Canvas>();
  }
  void TearDown() override {
    host::Host::Reset();
    host::Screen::Reset();
    host::HostLog::Reset();
  }

  static std::shared_ptr<host::RectTransform> Rect(const std::shared_ptr<host::SceneObject>& o) {
    return std::static_pointer_cast<host::RectTransform>(o->transform());
  }
  // A node of `size` under `parent`.
  std::shared_ptr<host::SceneObject> Node(const std::string& name, const host::Vector2& size,
                                          const std::shared_ptr<host::SceneObject>& parent) {
    auto o = host::SceneObject::Create(name);
    o->transform()->SetParent(parent->transform(), false);
    o->AddComponent<host::RectTransform>();
    Rect(o)->SetSizeDelta(size);
    return o;
  }

  std::shared_ptr<host::SceneObject> root_;
  std::vector<std::string> errors_;
  int log_id_ = 0;
};

}  // namespace orv::test
