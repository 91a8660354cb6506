#pragma once
// The world of the screen effect tests: a stepped loop with a 1280 x 720 screen, the main camera
// drawing to it, the screen effect shaders loaded from the fixture bundle into the shader manager,
// files served to the resource store, and the log lines.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/q_log.h"
#include "engine/platform/hard_ware_quality.h"
#include "engine/resources/shader_manager.h"
#include "host/assets/asset_bundle.h"
#include "host/loop/host.h"
#include "host/render/camera.h"
#include "host/render/draw_log.h"
#include "host/render/render_texture.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "tests/support/bundle_world.h"
#include "tests/support/temp_dir.h"

namespace orv::test {

class ScreenEffectEnv : public ::testing::Test {
 protected:
  static constexpr double kFrame = 0.02;

  void SetUp() override {
    source_ = std::make_shared<ServedFileSource>();
    EnterBundleWorld(source_);
    HardWareQuality::Reset();
    host::Screen::SetResolution(1280, 720, true);
    ShaderManager::DestroyInstance();
    auto bundle = host::AssetBundle::LoadFromFile(ORV_SCREEN_SHADER_BUNDLE);
    ASSERT_TRUE(bundle);
    ShaderManager::Instance().LoadIndependentShaderComplete(bundle->LoadAllAssets(), "");
    bundle->Unload(false);
    camera_object_ = host::SceneObject::Create("Main Camera");
    camera_object_->SetTag("MainCamera");
    camera_ = camera_object_->AddComponent<host::Camera>();
    observer_ = QLog::AddObserver(
        [this](int level, std::string_view text) { logs_.emplace_back(level, std::string(text)); });
  }
  void TearDown() override {
    QLog::RemoveObserver(observer_);
    ShaderManager::DestroyInstance();
    HardWareQuality::Reset();
    LeaveBundleWorld();
  }

  static void Frame(double dt = kFrame) { host::Host::Frame(dt); }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  static std::shared_ptr<host::Shader> Shader(const std::string& name) {
    return ShaderManager::Instance().FindShader(name);
  }
  // This frame's copies, in order.
  static std::vector<const host::DrawOp*> Blits() {
    return host::DrawLog::OfKind(host::DrawOpKind::Blit);
  }
  // The main camera's frame of the last render (the first source of its image chain).
  static std::shared_ptr<host::RenderTexture> CameraFrame() {
    auto renders = host::DrawLog::OfKind(host::DrawOpKind::Render);
    return renders.empty() ? nullptr : renders.back()->target;
  }
  int Logged(const std::string& part) const {
    return static_cast<int>(std::count_if(logs_.begin(), logs_.end(), [&](const auto& l) {
      return l.second.find(part) != std::string::npos;
    }));
  }
  // Serves `bytes` as the resource file at `path` (lower case, as the store asks).
  void ServeFile(const std::string& path, const std::string& bytes) {
    std::string file = path;
    std::replace(file.begin(), file.end(), '/', '_');
    file = dir_.str() + "/" + file;
    FILE* f = fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    source_->files[path] = file;
  }

  TempDir dir_;
  std::shared_ptr<ServedFileSource> source_;
  std::shared_ptr<host::SceneObject> camera_object_;
  std::shared_ptr<host::Camera> camera_;
  std::vector<std::pair<int, std::string>> logs_;
  int observer_ = 0;
};

}  // namespace orv::test
