#pragma once
// The world of the scene-change tests: a stepped loop and batch manager serving bundles written
// into a temporary folder, a fresh scene driver, bundle loader and article loader, a scripted
// resource source, and a Lua state where the scene driver is bound and a script records every
// stage report ("P <stage> <args>" for the progress reporter, "T ..." for the tips reporter)
// with the frame it came in.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/scene_res_source.h"
#include "engine/updater/diff_file_list.h"
#include "host/assets/bundle_writer.h"
#include "tests/engine/foundation/log_capture.h"
#include "tests/support/bundle_world.h"
#include "tests/support/lua_test_state.h"
#include "tests/support/temp_dir.h"
#include "tools/orv-scene/article_tree_writer.h"

namespace orv::test {

// Resources missing locally, and the downloads asked for (completed by the test).
class ScriptedSceneRes : public SceneResSource {
 public:
  std::vector<std::string> remain;
  std::vector<std::string> missing;
  int reloads = 0;
  int batch_ensures = 0;
  std::vector<std::vector<std::string>> downloads;
  DownloadAllComplete pending;

  void ReloadRemainFileJson() override { ++reloads; }
  const std::vector<std::string>& remainFileList() override { return remain; }
  void ClearRemainFileList() override { remain.clear(); }
  bool CheckIsNeedUpdate(const std::string& path) override;
  std::string GetRemoteResMd5(const std::string&) override { return "m"; }
  int32_t GetRemoteResVersion(const std::string&) override { return 2; }
  int32_t GetRemoteResSize(const std::string&) override { return 10; }
  int64_t BatchEnsureFileList(const std::vector<std::string>& files,
                              std::vector<std::string>& output) override;
  void AddBatchDownload(const DiffFileList& list, DownloadAllComplete done) override;
  void AddBatchDownload(const std::vector<std::string>& paths, int size,
                        DownloadAllComplete done) override;
};

// A 1 x 1 PNG.
std::vector<uint8_t> TinyPng();

// Served files that remember every resource asked for.
class RecordingSource : public ServedFileSource {
 public:
  std::vector<std::string> asked;
  LoadInfo GetResLoadInfo(const std::string& path) override {
    asked.push_back(path);
    return ServedFileSource::GetResLoadInfo(path);
  }
  bool Asked(const std::string& rel) const;
};

// What a scene's bundles hold.
struct SceneFiles {
  std::string id = "701";
  bool map_data = true;
  bool effect_info = true;
  bool object_data = true;
  bool zudang = true;
  std::vector<int> lightmaps = {1};
  tools::ArticleTreeSpec tree;  // a root with one rock article when left empty
  // Component bundles by name ("rock" -> rock_mesh and rock_chartlet; "scene_mat" with these
  // material descriptions: name -> JSON).
  std::vector<std::string> components = {"rock"};
  std::map<std::string, std::string> materials;
};

class SceneChangeEnv : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the data and map bundles of a scene and serves them (and its component bundles).
  void WriteScene(const SceneFiles& files);
  // Serves a bundle under its relative path ("scene/component/rock_mesh.assetpk").
  void Serve(const std::string& rel, const std::vector<std::string>& text_assets);
  void Serve(const std::string& rel, const std::vector<host::BundleAssetSource>& assets);
  // One frame, counted.
  void Step();
  // Steps until `stage` was reported (false after `limit` frames).
  bool StepUntil(const std::string& stage, int limit = 30);
  // The reports so far, and the frame each came in.
  std::vector<std::string> Reports();
  std::vector<int> ReportFrames();
  // The frame of the first report starting with `stage` (-1 when none).
  int FrameOf(const std::string& stage);
  // Lua: starts a change of the full form whose configuration callback calls DownloadSceneRes.
  void Change(const std::string& id);
  // A whole change: started, stepped until the articles are built, ended from Lua.
  void Enter(const std::string& id);

  TempDir dir_;
  std::shared_ptr<RecordingSource> source_;
  std::shared_ptr<ScriptedSceneRes> res_;
  LuaTestState lua_;
  LogCapture log_;
  int frame_ = 0;
};

}  // namespace orv::test
