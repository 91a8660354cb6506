/*
 * Builds the shared fixture that the bundle tests derive from. A test places files in the scripted
 * source through Serve or ServeCopy, starts a load, and calls Step to move the frame loop on. Log
 * lines arrive through an observer and are searched afterwards. The world is entered before the
 * manager pointer is fetched and left again in TearDown, so a fixture that overrides either method
 * must call the base version.
 */
#pragma once
// The world of the loader tests: a stepped frame loop, a fresh batch manager, bundle files at
// "/assetbundle/android/<name>" resolved by a scripted resource source (outdated paths, download
// requests answered by the test), and the engine log lines.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/resources/batch_manager.h"
#include "engine/resources/www_loader.h"
#include "host/assets/asset_bundle.h"
#include "host/loop/host.h"
#include "tests/support/bundle_world.h"
#include "tests/support/temp_dir.h"

namespace orv::test {

// Nothing is downloaded here: a request is only recorded in quests, and its done callback runs
// only if a test calls it.
class ScriptedResSource : public ServedFileSource {
 public:
  // Matched exactly, with no change of case, so entries must be spelled as the path handed to
  // CheckIsNeedUpdate.
  std::set<std::string> outdated;
  struct Quest {
    std::string path;
    int priority;
    DownloadDone done;
  };
  std::vector<Quest> quests;

  LoadInfo GetResLoadInfo(const std::string& path) override {
    LoadInfo info = ServedFileSource::GetResLoadInfo(path);
    // A missing file is still answered, with status 2 in the text instead of 1.
    info.text += std::string(",\nres_status:") + (info.exist ? "1" : "2");
    return info;
  }
  bool CheckIsNeedUpdate(const std::string& path) override { return outdated.contains(path); }
  void CreateNewLoadQuest(const std::string& path, int priority, DownloadDone done) override {
    quests.push_back({path, priority, std::move(done)});
  }
};

class BundleEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    host::AssetBundle::ResetStats();
    CommonProxy::set_bPlayResDownload(true);
    source_ = std::make_shared<ScriptedResSource>();
    EnterBundleWorld(source_);
    // The callback captures this, so TearDown must remove the observer before the fixture goes
    // away.
    observer_ = QLog::AddObserver([this](int level, std::string_view text) {
      logs_.push_back({level, std::string(text)});
    });
    mgr_ = BatchManager::instance();
  }
  void TearDown() override {
    QLog::RemoveObserver(observer_);
    LeaveBundleWorld();
    CommonProxy::set_bPlayResDownload(false);
  }

  // "<name>.assetpk" under the asset root, served from `file`.
  std::string Serve(const std::string& name, const std::string& file) {
    std::string path = Util::GetAssetPath(name);
    // The map key is lower case, and so is the returned path. The cast matters because tolower is
    // undefined for a negative char.
    for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    source_->files[path] = file;
    return path;
  }
  static std::string Fixture(const std::string& name) {
    return std::string(ORV_ENGINE_BUNDLES) + "/" + name + ".assetpk";
  }
  // A copy of a built bundle, so each name is its own file.
  std::string ServeCopy(const std::string& name, const std::string& fixture) {
    auto dst = dir_.path() / (name + ".assetpk");
    // A name may hold a directory, as in "ui/a", and copy_file does not create one.
    std::filesystem::create_directories(dst.parent_path());
    std::filesystem::copy_file(Fixture(fixture), dst,
                               std::filesystem::copy_options::overwrite_existing);
    return Serve(name + ".assetpk", dst.string());
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) StepBundleWorld();
  }
  bool Logged(const std::string& part) const {
    for (const auto& [level, text] : logs_)
      if (text.find(part) != std::string::npos) return true;
    return false;
  }
  int CountLogged(const std::string& part) const {
    int n = 0;
    for (const auto& [level, text] : logs_)
      if (text.find(part) != std::string::npos) ++n;
    return n;
  }

  TempDir dir_;
  std::shared_ptr<ScriptedResSource> source_;
  BatchManager* mgr_ = nullptr;
  std::vector<std::pair<int, std::string>> logs_;
  int observer_ = 0;
};

}  // namespace orv::test
