/*
 * Builds the world the scene-change tests run in and gives them the means to drive and watch a
 * change. SetUp drops the engine singletons, installs a recording bundle source and a scripted
 * resource source, and binds the scene driver to Lua. WriteScene turns a description into bundles
 * on disk, which Serve registers under lower-case asset paths for the loaders to ask for. Change
 * starts a change through Lua, and Step advances one frame at a time. Stage reports collect in the
 * Lua tables `reports` and `frames`, which FrameOf and StepUntil read back, so scenes must be
 * written before the change that loads them.
 */
#include "tests/engine/scene/scene_change_env.h"

#include <algorithm>
#include <filesystem>

#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/string_util.h"
#include "engine/foundation/util.h"
#include "engine/scene/map_instance.h"
#include "engine/scene/s_scene_manager.h"
#include "engine/scene/scene_effect_load_manager.h"
#include "engine/scene/scene_load_article.h"
#include "engine/scene/terrain_helper.h"
#include "host/assets/bundle_writer.h"
#include "host/assets/scene_loader.h"
#include "host/image/image_codec.h"
#include "host/lua/binder.h"
#include "host/lua/host_bindings.h"
#include "host/math/math_lua.h"
#include "host/physics/world_component_types.h"
#include "host/render/render_settings.h"
#include "tools/orv-scene/map_file_writer.h"
#include "tools/orv-scene/placement_writer.h"

namespace orv {
void BindTerrainHelper(host::lua::Binder& b);
}

namespace orv::test {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A 4 x 3 walk map, open but for cell (1, 1).
std::vector<uint8_t> MapFile() {
  // 64 over four columns and 48 over three rows both give 16, so the size and the grid describe
  // square cells.
  tools::MapFileSpec spec;
  spec.scene.map_width = 64;
  spec.scene.map_height = 48;
  spec.grid = {"....", ".1..", "...."};
  return tools::WriteMapFile(spec);
}

std::vector<uint8_t> Placements() {
  tools::PlacementSpec p;
  p.record.set_name("torch");
  return tools::WritePlacements({p});
}

// The link is written on both sides: the root lists "rock01" as a child and the rock names "root"
// as its parent. Bundle "rock" matches the default component list of SceneFiles, so its mesh and
// chartlet are served.
tools::ArticleTreeSpec OneRock() {
  tools::ArticleTreeSpec tree;
  tools::ArticleSpec root;
  root.key = "root";
  root.children = {"rock01"};
  tools::ArticleSpec rock;
  rock.key = "rock01";
  rock.index = 1;
  rock.parent = "root";
  rock.type = 2;
  rock.assetbundle = "rock";
  tree.articles = {root, rock};
  tree.root = "root";
  return tree;
}

}  // namespace

std::vector<uint8_t> TinyPng() {
  host::image::Image img{1, 1, {9, 9, 9, 255}};
  return Bytes(host::image::EncodePng(img));
}

// Compares the whole string, so `missing` must hold paths in the form the driver asks with, such
// as "/assetbundle/android/a.assetpk".
bool ScriptedSceneRes::CheckIsNeedUpdate(const std::string& path) {
  return std::find(missing.begin(), missing.end(), path) != missing.end();
}

// Appends to `output` without clearing it and counts 10 for a missing file, the size
// GetRemoteResSize gives: two missing out of three return 20.
int64_t ScriptedSceneRes::BatchEnsureFileList(const std::vector<std::string>& files,
                                              std::vector<std::string>& output) {
  ++batch_ensures;
  int64_t size = 0;
  for (const auto& f : files) {
    if (CheckIsNeedUpdate(f)) {
      output.push_back(f);
      size += 10;
    }
  }
  return size;
}

// Nothing is fetched here. The callback waits in `pending` until the test calls it with a result,
// and a second request replaces the one waiting.
void ScriptedSceneRes::AddBatchDownload(const DiffFileList& list, DownloadAllComplete done) {
  downloads.push_back(list.Paths());
  pending = std::move(done);
}

void ScriptedSceneRes::AddBatchDownload(const std::vector<std::string>& paths, int,
                                        DownloadAllComplete done) {
  downloads.push_back(paths);
  pending = std::move(done);
}

void SceneChangeEnv::SetUp() {
  source_ = std::make_shared<RecordingSource>();
  EnterBundleWorld(source_);
  TerrainHelper::Reset();
  SSceneManager::DestroyInstance();
  SceneLoadArticle::DestroyInstance();
  SceneEffectLoadManager::DestroyInstance();
  MapInstance::DestroyInstance();
  host::SceneLoader::SetLoadFrames(1);
  host::RegisterWorldComponentTypes();
  host::RenderSettings::Reset();
  host::LightmapSettings::Reset();
  res_ = std::make_shared<ScriptedSceneRes>();
  SceneResSource::Install(res_);
  // The helper is looked up when a routine starts, not when the hook is set, so the hook still
  // reaches the current helper after a Reset.
  CommonProxy::StartYieldletFuncFun = [](host::Routine r) {
    return TerrainHelper::GetInstance()->StartRoutine(std::move(r));
  };
  host::lua::Binder b(lua_.L());
  host::BindMathValues(b);
  host::BindObject(b);
  host::BindComponent(b);
  BindTerrainHelper(b);
  // `reports` and `frames` are parallel: one report appends to both, so they have to be cleared
  // together. ipairs stops at the first nil, which drops the arguments after it. `progressed` and
  // `downloaded` stay nil until their callbacks run.
  lua_.Run(R"(
    reports, frames, frame = {}, {}, 0
    function reporter(kind)
      return function(stage, ...)
        local parts = {kind, stage}
        for _, v in ipairs({...}) do parts[#parts + 1] = tostring(v) end
        reports[#reports + 1] = table.concat(parts, " ")
        frames[#frames + 1] = frame
      end
    end
    function change(id)
      local t = TerrainHelper.GetInstance()
      t:ChangeScene(id, false, function() progressed = (progressed or 0) + 1 end,
                    function() t:DownloadSceneRes(function(ok) downloaded = ok end) end,
                    reporter("P"), reporter("T"))
    end
  )");
}

// The helper can hold Lua functions, and `lua_` is a fixture member that outlives TearDown, so the
// Reset here lets them go while their state is still open.
void SceneChangeEnv::TearDown() {
  SceneResSource::Install(nullptr);
  TerrainHelper::Reset();
  SSceneManager::DestroyInstance();
  SceneLoadArticle::DestroyInstance();
  SceneEffectLoadManager::DestroyInstance();
  MapInstance::DestroyInstance();
  LeaveBundleWorld();
}

// Maps `rel` the way Serve builds its keys, so the same relative path works for serving and for
// asking.
bool RecordingSource::Asked(const std::string& rel) const {
  const std::string path = StringUtil::ToLower(Util::GetAssetPath(rel));
  return std::find(asked.begin(), asked.end(), path) != asked.end();
}

void SceneChangeEnv::Serve(const std::string& rel, const std::vector<std::string>& text_assets) {
  std::vector<host::BundleAssetSource> assets;
  for (const auto& name : text_assets) {
    assets.push_back({name, "text", name + ".txt", Bytes("{}")});
  }
  Serve(rel, assets);
}

// The file keeps the case of `rel` while its key is lower-case. Serving a path again replaces its
// entry. A failed ASSERT returns from this function alone, and the caller goes on.
void SceneChangeEnv::Serve(const std::string& rel,
                           const std::vector<host::BundleAssetSource>& assets) {
  const std::string file = (dir_.path() / rel).string();
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::string error;
  ASSERT_TRUE(host::WriteBundle(file, assets, &error)) << error;
  source_->files[StringUtil::ToLower(Util::GetAssetPath(rel))] = file;
}

void SceneChangeEnv::WriteScene(const SceneFiles& f) {
  const std::string& id = f.id;
  std::vector<host::BundleAssetSource> data;
  if (f.effect_info) data.push_back({id + "_effect_info", "bytes", "e.bin", Placements()});
  if (f.map_data) data.push_back({id, "bytes", "m.bin", MapFile()});
  if (f.object_data) {
    data.push_back({id + "_data", "bytes", "t.bin",
                    tools::WriteArticleTree(f.tree.articles.empty() ? OneRock() : f.tree)});
  }
  if (f.zudang) data.push_back({"zudang01", "template", "z.json", Bytes(R"({"name": "z"})")});
  for (int i : f.lightmaps) {
    data.push_back({"Lightmap-" + std::to_string(i) + "_comp_light", "texture",
                    "l" + std::to_string(i) + ".png", TinyPng()});
  }
  // Keeps the bundle from being written with no assets when everything in the description is
  // switched off.
  if (data.empty()) data.push_back({"filler", "text", "f.txt", Bytes("-")});
  const std::string data_rel = TerrainHelper::GetSceneDataFileBundle(id, id + "_data");
  const std::string map_rel = TerrainHelper::GetSceneFileBundle(id);
  Serve(data_rel, data);
  // The engine scene: a ground box whose top is at y = 1.5.
  Serve(map_rel, {{id, "scene", "s.json", Bytes(R"({"roots": [{"name": "ground", "components":
      [{"type": "BoxCollider", "data": {"center": [8, 1, 8], "size": [16, 1, 16]}}]}]})")}});
  for (const auto& c : f.components) {
    const auto [mesh, chartlet] = TerrainHelper::GetSceneComponentBundle(c);
    Serve(mesh, std::vector<std::string>{c + "_mesh"});
    Serve(chartlet, std::vector<std::string>{c + "_tex"});
  }
  std::vector<host::BundleAssetSource> mats;
  for (const auto& [name, json] : f.materials)
    mats.push_back({name, "text", name + ".json", Bytes(json)});
  // Without materials the bundle is left alone, so one served for an earlier scene of the same
  // test stays in place.
  if (!mats.empty()) Serve(TerrainHelper::GetSceneComponentMaterialBundle(), mats);
}

// Lua gets the new number before the world moves, so a report made during this step carries it.
// Reports made before the first step carry 0.
void SceneChangeEnv::Step() {
  ++frame_;
  lua_.Run("frame = " + std::to_string(frame_));
  StepBundleWorld();
}

// Looks before stepping, so a stage already reported costs no frame. The check after the loop
// catches one that came in the last step.
bool SceneChangeEnv::StepUntil(const std::string& stage, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (FrameOf(stage) >= 0) return true;
    Step();
  }
  return FrameOf(stage) >= 0;
}

std::vector<std::string> SceneChangeEnv::Reports() {
  std::vector<std::string> out;
  const int n = std::stoi(lua_.Eval("tostring(#reports)"));
  for (int i = 1; i <= n; ++i) out.push_back(lua_.Eval("reports[" + std::to_string(i) + "]"));
  return out;
}

std::vector<int> SceneChangeEnv::ReportFrames() {
  std::vector<int> out;
  const int n = std::stoi(lua_.Eval("tostring(#frames)"));
  for (int i = 1; i <= n; ++i) {
    out.push_back(std::stoi(lua_.Eval("tostring(frames[" + std::to_string(i) + "])")));
  }
  return out;
}

// Matches a prefix and takes the earliest report: "P DownloadSceneRes" also fits "P
// DownloadSceneResComplete".
int SceneChangeEnv::FrameOf(const std::string& stage) {
  const auto reports = Reports();
  const auto frames = ReportFrames();
  for (size_t i = 0; i < reports.size(); ++i) {
    if (reports[i].rfind(stage, 0) == 0) return frames[i];
  }
  return -1;
}

void SceneChangeEnv::Change(const std::string& id) { lua_.Run("change('" + id + "')"); }

void SceneChangeEnv::Enter(const std::string& id) {
  Change(id);
  ASSERT_TRUE(StepUntil("P TerrainLoadSuccess"));
  // The article batch completes a few frames later (three loads run at a time).
  for (int i = 0; i < 6; ++i) Step();
  // Without the clearing, the next Enter would find the old "P TerrainLoadSuccess" and return
  // before its own scene was loaded.
  lua_.Run("TerrainHelper.Instance:loadingEnd(); reports, frames = {}, {}");
}

}  // namespace orv::test
