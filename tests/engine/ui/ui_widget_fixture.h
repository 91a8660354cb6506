#pragma once
// A fresh interface world for the atlas, icon, widget and root tests: the host reset, a
// screen-space canvas on the 1080 x 1920 default screen, the widget registries and class-wide
// values back at their start, the loader hooks empty, and the host log and the engine's log lines
// collected.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/ui_helper.h"
#include "engine/log/debugger.h"
#include "engine/ui/raw_texture_manager.h"
#include "engine/ui/ugui_atlas_manager.h"
#include "engine/ui/ugui_ref_counter.h"
#include "engine/ui/ugui_res_common.h"
#include "engine/ui/ugui_root.h"
#include "engine/ui/ugui_sprite.h"
#include "engine/ui/ui_widget_types.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/physics/world_component_types.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "host/ui/canvas.h"
#include "host/ui/ui_component_types.h"

namespace orv::test {

class UiWidgetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorld();
    host::RegisterUIComponentTypes();
    host::RegisterWorldComponentTypes();
    RegisterUIWidgetTypes();
    host_log_id_ =
        host::HostLog::Subscribe([this](std::string_view text, std::string_view, host::LogType) {
          host_log_.emplace_back(text);
        });
    CaptureEngineLines();
    canvas_root_ = host::SceneObject::Create("Canvas");
    canvas_root_->AddComponent<host::Canvas>();
  }
  void TearDown() override {
    host::HostLog::Unsubscribe(host_log_id_);
    ResetWorld();
  }
  // Debugger's and UIHelper's lines go to lines_ (again after a ResetWorld).
  void CaptureEngineLines() {
    auto engine_line = [this](std::string_view text, const LogArgs& args) {
      lines_.push_back(Format(text, args));
    };
    Debugger::log = engine_line;
    Debugger::logWarning = engine_line;
    Debugger::logError = engine_line;
    UIHelper::logWarning = engine_line;
  }
  static void ResetWorld() {
    host::Host::Reset();
    host::Screen::Reset();
    UGUIAtlasManager::DestroyInstance();
    UGUIRefCounter::DestroyInstance();
    RawTextureManager::DestroyInstance();
    UGUIResCommon::DestroyInstance();
    UGUIRoot::ResetClassState();
    UGUISprite::DebugState = false;
    Debugger::Reset();
    UIHelper::ResetDelegates();
  }

  // "{0}"-style arguments filled in plainly (enough for the assertions here).
  static std::string Format(std::string_view text, const LogArgs& args) {
    std::string out(text);
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string slot = "{" + std::to_string(i) + "}";
      for (auto at = out.find(slot); at != std::string::npos; at = out.find(slot))
        out.replace(at, slot.size(), args[i].ToString());
    }
    return out;
  }
  static bool Has(const std::vector<std::string>& lines, std::string_view part) {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  bool Logged(std::string_view part) const { return Has(lines_, part); }
  bool HostLogged(std::string_view part) const { return Has(host_log_, part); }

  // A new object under the canvas carrying a T.
  template <typename T>
  std::shared_ptr<T> Widget(const std::string& name) {
    auto go = host::SceneObject::Create(name);
    go->transform()->SetParent(canvas_root_->transform(), false);
    return go->AddComponent<T>();
  }
  static void Frame() { host::Host::Frame(0.05); }

  std::shared_ptr<host::SceneObject> canvas_root_;
  std::vector<std::string> lines_;
  std::vector<std::string> host_log_;
  int host_log_id_ = 0;
};

}  // namespace orv::test
