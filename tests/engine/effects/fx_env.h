#pragma once
// The world of the effect tests: a stepped frame loop, a fresh batch manager and effect manager,
// effect bundles written on the spot ("effect/<name>_kiton.assetpk" and its material and texture
// bundles), the dependency list served as "/misc/android/effect_setting.txt", and the log lines.
// A frame is the host frame, the batch manager's late step and the effect manager's pass.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/effects/fx_manager.h"
#include "engine/effects/instance.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/models/model_effect_component_types.h"
#include "engine/platform/hard_ware_quality.h"
#include "engine/platform/stat_helper.h"
#include "engine/resources/batch_manager.h"
#include "host/assets/bundle_writer.h"
#include "host/image/image_codec.h"
#include "host/loop/host.h"
#include "host/physics/world_component_types.h"
#include "tests/support/bundle_world.h"
#include "tests/support/temp_dir.h"

namespace orv::test {

inline std::vector<uint8_t> FxBytes(const std::string& s) { return {s.begin(), s.end()}; }

// An effect object: `systems` child parts with a particle system each (named p0, p1, ... or by
// `names`), and an n-way motion when `way` > 0.
inline nlohmann::json FxTemplate(const std::string& name, int systems,
                                 std::vector<std::string> names = {}, int way = 0) {
  nlohmann::json children = nlohmann::json::array();
  for (int i = 0; i < systems; ++i) {
    const std::string part =
        i < static_cast<int>(names.size()) ? names[i] : "p" + std::to_string(i);
    children.push_back(
        {{"name", part},
         {"components", {{{"type", "ParticleSystem"}}, {{"type", "ParticleSystemRenderer"}}}}});
  }
  nlohmann::json comps = nlohmann::json::array();
  if (way > 0) comps.push_back({{"type", "EffectNWayMotion"}, {"data", {{"DirectionWay", way}}}});
  return {{"name", name}, {"components", comps}, {"children", children}};
}

class FxEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = std::make_shared<ServedFileSource>();
    EnterBundleWorld(source_);
    host::RegisterWorldComponentTypes();
    RegisterEffectComponentTypes();
    HardWareQuality::Reset();
    StatHelper::Instance().SetHideAllEffect(false);
    CommonProxy::StartYieldletFuncFun = [](host::Routine r) {
      return host::RoutineScheduler::Start(nullptr, std::move(r));
    };
    CommonProxy::SetObjectAndChildrenLayerFun = [](const auto& obj, int layer) {
      Instance::SetLayer(obj, layer);
    };
    ParticleInstance::ResetSortOrders();
    FxManager::Reset();
    fx_ = FxManager::GetInstance();
    observer_ = QLog::AddObserver(
        [this](int level, std::string_view text) { logs_.emplace_back(level, std::string(text)); });
  }
  void TearDown() override {
    QLog::RemoveObserver(observer_);
    FxManager::Reset();
    HardWareQuality::Reset();
    LeaveBundleWorld();
  }

  // Writes the bundle and serves it under its asset path (lower-cased, as the loaders ask).
  void ServeBundle(const std::string& relPath, const std::vector<host::BundleAssetSource>& assets) {
    std::string error;
    std::string file = relPath;
    std::replace(file.begin(), file.end(), '/', '_');
    file = dir_.str() + "/" + file;
    ASSERT_TRUE(host::WriteBundle(file, assets, &error)) << error;
    std::string path = Util::GetAssetPath(relPath);
    std::transform(path.begin(), path.end(), path.begin(), ::tolower);
    source_->files[path] = file;
  }
  // The effect bundle of `name` holding its object under the last path part of the name.
  void ServeEffect(const std::string& name, const nlohmann::json& tmpl,
                   std::vector<host::BundleAssetSource> extra = {}) {
    const std::string asset = name.substr(name.find_last_of('/') + 1);
    std::vector<host::BundleAssetSource> assets{
        {asset, "template", asset + ".json", FxBytes(tmpl.dump())}};
    for (auto& e : extra) assets.push_back(std::move(e));
    ServeBundle("effect/" + name + "_kiton.assetpk", assets);
  }
  void ServeEffect(const std::string& name, int systems) {
    const std::string asset = name.substr(name.find_last_of('/') + 1);
    ServeEffect(name, FxTemplate(asset, systems));
  }
  // The dependency list file.
  void ServeDepends(const std::string& text) {
    const std::string file = dir_.str() + "/effect_setting.txt";
    FILE* f = fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    source_->files["/misc/android/effect_setting.txt"] = file;
  }

  FxManager::InstancePtr Create(const std::string& name, FxWeight weight = FxWeight::DestroyOnLoad,
                                bool force = false, int repeat = 0,
                                FxHideStrategy strategy = FxHideStrategy::NotHide) {
    return fx_->CreateParticleInstance(name, host::Vector3(1, 2, 3), weight, {}, force, repeat,
                                       strategy, false);
  }
  void Frame(double dt = 0.033) {
    host::Host::Frame(dt);
    if (auto* m = BatchManager::instance()) m->OnLateUpdate();
    fx_->OnUpdate(static_cast<float>(dt));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames until the name has a template (at most 20).
  void LoadTemplate(const std::string& name) {
    for (int i = 0; i < 20 && !fx_->TemplateMap().contains(name); ++i) Frame();
    ASSERT_TRUE(fx_->TemplateMap().contains(name)) << name;
  }
  static void Advance(double seconds) { host::Host::steppedClock()->Advance(seconds); }
  int Logged(const std::string& part) const {
    return static_cast<int>(std::count_if(logs_.begin(), logs_.end(), [&](const auto& l) {
      return l.second.find(part) != std::string::npos;
    }));
  }

  TempDir dir_;
  std::shared_ptr<ServedFileSource> source_;
  FxManager* fx_ = nullptr;
  std::vector<std::pair<int, std::string>> logs_;
  int observer_ = 0;
};

}  // namespace orv::test
