#pragma once
// The world of the model tests: a stepped frame loop with a fresh model cache and hierarchy, the
// engine log lines, and bundles written on the spot and loaded through the batch manager.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/models/material_manager.h"
#include "engine/models/mesh_holder.h"
#include "engine/models/model_hierarchy_manager.h"
#include "engine/models/model_resource_manager.h"
#include "engine/resources/batch_manager.h"
#include "host/assets/bundle_writer.h"
#include "host/assets/data_assets.h"
#include "host/image/image_codec.h"
#include "host/loop/host.h"
#include "tests/support/bundle_world.h"
#include "tests/support/temp_dir.h"

namespace orv::test {

inline std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A w x h PNG of one colour.
inline std::vector<uint8_t> Png(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  host::image::Image img{w, h, {}};
  for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {r, g, b, 255});
  return Bytes(host::image::EncodePng(img));
}

class ModelsEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = std::make_shared<ServedFileSource>();
    EnterBundleWorld(source_);
    ModelResourceManager::Reset();
    ModelHierarchyManager::DestroyInstance();
    MaterialManager::DestroyInstance();
    host::DataAssets::Clear();
    ASSERT_TRUE(MeshHolder::RegisterDecoder());
    observer_ = QLog::AddObserver(
        [this](int level, std::string_view text) { logs_.emplace_back(level, std::string(text)); });
  }
  void TearDown() override {
    QLog::RemoveObserver(observer_);
    ModelResourceManager::Reset();
    ModelHierarchyManager::DestroyInstance();
    MaterialManager::DestroyInstance();
    host::DataAssets::Clear();
    LeaveBundleWorld();
  }

  // Writes a bundle and loads it at once through a loader of the batch manager.
  std::shared_ptr<WWWLoader> LoadBundle(const std::string& name,
                                        const std::vector<host::BundleAssetSource>& assets) {
    std::string error;
    const std::string file = dir_.str() + "/" + name + ".assetpk";
    EXPECT_TRUE(host::WriteBundle(file, assets, &error)) << error;
    std::string path = Util::GetAssetPath(name + ".assetpk");
    std::transform(path.begin(), path.end(), path.begin(), ::tolower);
    source_->files[path] = file;
    auto* mgr = BatchManager::instance();
    auto batch = mgr->CreateBatchLoader(nullptr, nullptr, false);
    auto loader =
        mgr->AddDependentLoaderToBatch(batch, path, nullptr, AssetPRI::DownloadPRI_Layout);
    EXPECT_TRUE(loader && loader->isDone() && !loader->resultError());
    return loader;
  }

  int Logged(const std::string& part) const {
    return static_cast<int>(std::count_if(logs_.begin(), logs_.end(), [&](const auto& l) {
      return l.second.find(part) != std::string::npos;
    }));
  }

  TempDir dir_;
  std::shared_ptr<ServedFileSource> source_;
  std::vector<std::pair<int, std::string>> logs_;
  int observer_ = 0;
};

}  // namespace orv::test
