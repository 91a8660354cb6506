// The scene change as Lua drives it: the frames of a change, re-entry, the resource check paths,
// the delay flag, the configuration's missing pieces, and the queries and path builders.

#include "engine/scene/terrain_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/client_info.h"
#include "engine/foundation/common_const.h"
#include "engine/foundation/util.h"
#include "engine/models/model_data.h"
#include "engine/resources/download_result.h"
#include "engine/resources/res_service.h"
#include "engine/scene/map_instance.h"
#include "engine/scene/s_scene_manager.h"
#include "engine/scene/scene_effect_load_manager.h"
#include "engine/scene/scene_load_article.h"
#include "host/files/app_paths.h"
#include "host/loop/host.h"
#include "host/loop/time.h"
#include "host/physics/physics.h"
#include "host/render/render_settings.h"
#include "host/scene/scene_object.h"
#include "tests/engine/scene/scene_change_env.h"
#include "tests/support/scene_world.h"

namespace orv::test {
namespace {

using Reps = std::vector<std::string>;

class SceneChange : public SceneChangeEnv {};

TEST_F(SceneChange, FrameTableWithoutDownload) {
  WriteScene({});
  // No step has run yet, so the two stages expected next come from inside the ChangeScene call, in
  // frame 0.
  Change("701");
  // The Lua call reports at once.
  EXPECT_EQ(Reports(), (Reps{"P ChangerScene", "T terrain_init_config"}));
  EXPECT_TRUE(TerrainHelper::GetInstance()->IsLoadingScene());
  EXPECT_FALSE(log_.Contains("Engine [Scene UnLoad]"));  // the first load clears nothing
  ASSERT_TRUE(StepUntil("P TerrainLoadSuccess"));
  const Reps want = {"P ChangerScene",
                     "T terrain_init_config",
                     "P OnLoadSceneConfigComplete 0",
                     "T terrain_load_model",
                     "P OnLoadSceneAllConfigComplete 0",
                     "T terrain_check_res",
                     "P DownloadSceneRes",
                     "T scene_loading_finish",
                     "P DownloadSceneResComplete",
                     "P LoadMapComplete",
                     "P TerrainLoadSuccess"};
  EXPECT_EQ(Reports(), want);
  // The data bundle's stage comes in a frame of its own; everything after it in the next one.
  const auto frames = ReportFrames();
  EXPECT_GT(frames[2], 0);
  // Index 3 is "T terrain_load_model". The stages after it must share its frame, and that frame
  // must directly follow the one of index 2, the configuration stage.
  for (size_t i = 4; i < frames.size(); ++i) EXPECT_EQ(frames[i], frames[3]) << want[i];
  EXPECT_EQ(frames[3], frames[2] + 1);

  // The scene's lighting, collision object, placements, tree and walk map are in place.
  EXPECT_TRUE(host::RenderSettings::fog());
  EXPECT_EQ(host::LightmapSettings::lightmaps().size(), 1u);  // only Lightmap-1 exists
  auto zudang = host::SceneObject::Find("zudang01");
  ASSERT_TRUE(host::Alive(zudang));
  EXPECT_NE(zudang->GetComponent<host::MeshCollider>(), nullptr);
  // "torch" is the one record that Placements() writes into the effect info asset.
  ASSERT_NE(SceneEffectLoadManager::Instance().mCurrentEffectInfoList(), nullptr);
  EXPECT_EQ(SceneEffectLoadManager::Instance().mCurrentEffectInfoList()->at(0).name(), "torch");
  EXPECT_EQ(SceneLoadArticle::Instance().rootNode->Key(), "root");
  EXPECT_TRUE(host::Alive(host::SceneObject::Find("701_effect")));
  // Cell (1, 1) is the '1' in the grid of MapFile(); (0, 0) is one of its open cells.
  EXPECT_TRUE(MapInstance::Instance().IsBlock(1, 1, true));
  EXPECT_FALSE(MapInstance::Instance().IsBlock(0, 0, true));
  // "P DownloadSceneResComplete" has been reported by now, but the callback given to
  // DownloadSceneRes is held back until loadingEnd.
  EXPECT_EQ(lua_.Eval("downloaded"), "nil");
  EXPECT_TRUE(host::Alive(host::SceneObject::Find("ground")));
  // The ground box is centred at y = 1 with height 1, so its top is 1 + 0.5 = 1.5. It spans 0 to
  // 16 in x and z, which takes in the point asked for.
  EXPECT_FLOAT_EQ(TerrainHelper::GetInstance()->GetNowPosHeight(5, 4), 1.5f);

  // Lua ends the change: the download callback hears true and the reporters are let go.
  lua_.Run("TerrainHelper.Instance:loadingEnd()");
  EXPECT_EQ(lua_.Eval("downloaded"), "true");
  EXPECT_FALSE(TerrainHelper::GetInstance()->IsLoadingScene());
  EXPECT_FALSE(TerrainHelper::GetInstance()->NotifyProgressStage);
  // stoi throws on "nil", so this also requires that the progress function ran at least once. The
  // step after it must not raise the count, since the function was let go.
  const int progressed = std::stoi(lua_.Eval("progressed"));
  Step();
  EXPECT_EQ(lua_.Eval("progressed"), std::to_string(progressed));
}

TEST_F(SceneChange, ReEntryReusesTheEffectListAndTreesButReadsTheDataAgain) {
  WriteScene({});
  Change("701");
  ASSERT_TRUE(StepUntil("P TerrainLoadSuccess"));
  // Clears the reports as well, so that the second StepUntil waits for the new change and not for
  // the old success stage.
  lua_.Run("TerrainHelper.Instance:loadingEnd(); reports, frames = {}, {}");
  // Kept as an address: a list built anew with equal content would not pass the comparison below.
  const auto* list = &SceneEffectLoadManager::Instance().SceneEffectInfoList.at("701");
  const auto tree =
      SceneLoadArticle::Instance().sceneObjDetailDIC.at("701").at(ArticleAssetType::Main);
  // The map data is compared by content further down. Both changes read the same served file, so
  // the bytes must agree.
  const auto first_set = TerrainHelper::GetInstance()->MapDataFile().at("701").Find("map_data");

  Change("701");
  // The old scene is cleared inside the ChangeScene call, before any frame has passed.
  EXPECT_TRUE(log_.Contains("Engine [Scene UnLoad]: 701"));
  ASSERT_TRUE(StepUntil("P TerrainLoadSuccess"));
  EXPECT_EQ(&SceneEffectLoadManager::Instance().SceneEffectInfoList.at("701"), list);
  EXPECT_EQ(SceneLoadArticle::Instance().sceneObjDetailDIC.at("701").at(ArticleAssetType::Main),
            tree);
  const auto second_set = TerrainHelper::GetInstance()->MapDataFile().at("701").Find("map_data");
  ASSERT_NE(second_set, nullptr);
  EXPECT_EQ(first_set->bytes(), second_set->bytes());
}

TEST_F(SceneChange, ASecondChangeReleasesTheFunctionsItReplaces) {
  WriteScene({});
  // The three-argument form takes a single function, and that one becomes the configuration
  // callback. In the six-argument form used by change() the callback is the fourth argument.
  lua_.Run(R"(
    local t = TerrainHelper.Instance
    t:ChangeScene("701", true, function() end)
  )");
  auto* t = TerrainHelper::GetInstance();
  // A copy of the handle to the same Lua function. Had the second change merely put another
  // function in the member, this copy would still test true.
  const auto first = t->TerrianLoadConfigCallBack;
  ASSERT_TRUE(first);
  Change("701");
  EXPECT_FALSE(first);  // released, not only replaced
  EXPECT_TRUE(t->TerrianLoadConfigCallBack);
}

TEST_F(SceneChange, ChangeSceneTakesThreeOrSixArguments) {
  std::string error;
  // Trailing nils count as arguments, so this call has four and matches neither form. The error
  // comes back as text from DoBuffer.
  EXPECT_FALSE(
      lua_.DoBuffer("TerrainHelper.Instance:ChangeScene('701', true, nil, nil)", "=t", &error));
  EXPECT_NE(error.find("invalid arguments to method: TerrainHelper.ChangeScene"),
            std::string::npos);
}

TEST_F(SceneChange, NoMapDataStillCompletes) {
  // Leaves out the asset named after the scene id, which holds the walk map. The change still ends
  // in success, without the map stage and with a log line naming the absent entry.
  WriteScene({.map_data = false});
  Change("701");
  ASSERT_TRUE(StepUntil("P TerrainLoadSuccess"));
  EXPECT_EQ(FrameOf("P LoadMapComplete"), -1);
  EXPECT_TRUE(log_.Contains("data conver config error:   =>  map_data"));
}

TEST_F(SceneChange, NoConfigurationSetWarnsAndTheMapReadFails) {
  WriteScene({});
  // The data bundle of another scene id holds none of this scene's assets.
  WriteScene({.id = "702", .map_data = false, .effect_info = false, .object_data = false});
  Change("702");
  ASSERT_TRUE(StepUntil("P TerrainLoadSuccess"));
  EXPECT_TRUE(log_.Contains("data conver config error:   =>  map_object_data"));
  EXPECT_EQ(FrameOf("P LoadMapComplete"), -1);
}

TEST_F(SceneChange, AnUnreadableTreeStopsTheChangeWithAnError) {
  SceneFiles files;
  files.id = "703";
  WriteScene(files);
  Change("703");
  // Stops in the one frame where the data has been read but the article tree has not; the tree's
  // stage comes a frame later. This gap lets the test exchange the entry.
  ASSERT_TRUE(StepUntil("P OnLoadSceneConfigComplete"));
  auto& dic = TerrainHelper::GetInstance()->MapDataFile().at("703").map_config_dic;
  // `dic` is a reference into the helper's own data. The entry stays present but now holds walk
  // map content, so the lookup succeeds and the reading of the tree fails.
  dic["map_object_data"] = dic["map_data"];
  // The stage normally comes in the next frame, so five frames are enough to show that the change
  // has stopped.
  EXPECT_FALSE(StepUntil("P TerrainLoadSuccess", 5));
  EXPECT_TRUE(log_.Contains("scene 703: the article tree cannot be read"));
  EXPECT_EQ(FrameOf("P OnLoadSceneAllConfigComplete"), -1);
}

TEST_F(SceneChange, AMissingDataBundleIsLoggedWithItsSceneAndStage) {
  // Nothing was written for this id, so the change stays at the two stages reported by the call
  // itself.
  Change("704");
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_TRUE(log_.Contains("[ChangeScene] scene 704: the data bundle did not load"));
  EXPECT_EQ(Reports(), (Reps{"P ChangerScene", "T terrain_init_config"}));
}

TEST_F(SceneChange, ACapitalisedSceneIdFindsItsMainLoader) {
  // Serve lower-cases the key of the bundle while the scene id keeps its capital, so the main
  // loader must be found across that difference.
  WriteScene({.id = "Town"});
  Change("Town");
  ASSERT_TRUE(StepUntil("P TerrainLoadSuccess"));
  EXPECT_FALSE(log_.Contains("Find Main Assets Loader Fail"));
}

// ---- Resource check and download --------------------------------------------------------------

class SceneDownload : public SceneChangeEnv {
 protected:
  // The order matters: the base fixture comes first, the application folder is moved into the
  // temporary one before Initpath works out the paths, and the store is reset before the level is
  // written to it.
  void SetUp() override {
    SceneChangeEnv::SetUp();
    // The resource level lives in the resource store's info database.
    host::AppPaths::SetUnder(dir_.str() + "/app");
    Util::Initpath();
    ResService::Instance().Reset();
    ClientInfo::SetResLevel(0);
    ClientInfo::SetbSceneResDownload(true);
    ClientInfo::SetbPlayResDownload(true);
    t_ = TerrainHelper::GetInstance();
    // Starts a change without callbacks, so nothing calls DownloadSceneRes until a test runs
    // download(). The reports of ChangeScene are cleared, and no test here writes a scene, so the
    // stages that follow belong to the download.
    lua_.Run(R"(
      local t = TerrainHelper.Instance
      t:ChangeScene("701", false, nil, nil, reporter("P"), reporter("T"))
      reports, frames = {}, {}
      function download() t:DownloadSceneRes(function(ok) downloaded = ok end) end
    )");
  }
  // The two flags are static and would otherwise stay on for later tests, whose changes expect the
  // path without a download.
  void TearDown() override {
    ClientInfo::SetbSceneResDownload(false);
    ClientInfo::SetbPlayResDownload(false);
    ResService::DestroyInstance();
    SceneChangeEnv::TearDown();
  }
  TerrainHelper* t_ = nullptr;
};

TEST_F(SceneDownload, OffOrNotAtLevelZeroReportsFourStagesInOneCall) {
  const Reps four = {"T terrain_check_res", "P DownloadSceneRes", "T scene_loading_finish",
                     "P DownloadSceneResComplete"};
  struct Case {
    const char* what;
    bool on;
    int level;
  };
  for (const Case& c : {Case{"download off", false, 0}, Case{"full package", true, 40}}) {
    SCOPED_TRACE(c.what);
    ClientInfo::SetbSceneResDownload(c.on);
    ClientInfo::SetResLevel(c.level);
    // A needed file is missing on purpose: the empty download list then shows that the switch or
    // the level prevented the download, not a lack of work.
    res_->missing = {"/assetbundle/android/a.assetpk"};
    t_->AddSceneResInfo("a.assetpk");
    lua_.Run("reports, frames = {}, {}; download()");
    EXPECT_EQ(Reports(), four);
    EXPECT_TRUE(t_->mResDownloadFinish);
    EXPECT_TRUE(res_->downloads.empty());
    // Cleared by hand, or the second case would pass on the value the first one left.
    t_->mResDownloadFinish = false;
  }
}

TEST_F(SceneDownload, TheEnsureListDownloadsWhatIsMissingOnce) {
  t_->AddSceneResInfo("a.assetpk");
  t_->AddSceneResInfo("/a.assetpk");  // the same path once normalised
  t_->AddSceneResInfo("b.assetpk");
  // Both spellings of "a.assetpk" become one full path, and the list keeps the order in which
  // paths were added.
  EXPECT_EQ(t_->TmpResEnsureList(),
            (Reps{"/assetbundle/android/a.assetpk", "/assetbundle/android/b.assetpk"}));
  res_->missing = {"/assetbundle/android/b.assetpk"};
  lua_.Run("download()");
  ASSERT_EQ(res_->downloads.size(), 1u);
  EXPECT_EQ(res_->downloads[0], (Reps{"/assetbundle/android/b.assetpk"}));
  // The list ends at the download stage. The completion stage has to wait, because the scripted
  // source holds the callback until the test calls `pending`.
  EXPECT_EQ(Reports(),
            (Reps{"T terrain_check_res", "P DownloadSceneRes", "T terrain_download_res"}));
  EXPECT_FALSE(t_->mDownloadingRes);  // no per-frame progress on this path
  res_->pending(DownloadResult::SUCCESS, {});
  EXPECT_TRUE(t_->mResDownloadFinish);
  EXPECT_EQ(ClientInfo::ResLevel(), 0);  // only a CheckAll download makes the package full
}

TEST_F(SceneDownload, CheckUIRunsOnceThenTheEnsureListServes) {
  res_->remain = {"/assetbundle/android/gui/a.assetpk", "/assetbundle/android/model/b.assetpk",
                  "/assetbundle/android/gui/c.assetpk"};
  // One file for each way to be chosen or passed over: gui/a is an interface file but present,
  // model/b is missing but no interface file, and gui/c is both, so it alone is downloaded.
  res_->missing = {"/assetbundle/android/gui/c.assetpk", "/assetbundle/android/model/b.assetpk"};
  t_->checkType = TerrainHelper::ResCheckType::CheckUI;
  lua_.Run("download()");
  // This flag remembers that the interface check has run and sends the later CheckUI to the ensure
  // list.
  EXPECT_TRUE(t_->checkUIResource);
  EXPECT_EQ(res_->reloads, 1);
  // The routine ran to its end at once (no slow frame): only the missing interface file.
  ASSERT_EQ(res_->downloads.size(), 1u);
  EXPECT_EQ(res_->downloads[0], (Reps{"/assetbundle/android/gui/c.assetpk"}));
  EXPECT_TRUE(t_->mDownloadingRes);
  // While mDownloadingRes is set, a step reports progress. This is the first counted frame, hence
  // the bound of 1.
  Step();
  EXPECT_GE(FrameOf("P isDownLoadingRes"), 1);
  res_->pending(DownloadResult::SUCCESS, {});
  EXPECT_EQ(t_->checkType, TerrainHelper::ResCheckType::None);

  // The next change with CheckUI again takes the ensure list.
  t_->checkType = TerrainHelper::ResCheckType::CheckUI;
  lua_.Run("download()");
  // The counters tell the paths apart: another interface check would have raised `reloads` to 2,
  // while the ensure list raises `batch_ensures` to 1.
  EXPECT_EQ(res_->reloads, 1);
  EXPECT_EQ(res_->batch_ensures, 1);
}

TEST_F(SceneDownload, CheckAllWithNothingMissingClearsTheRemainingList) {
  // The path is listed as remaining but not as missing, so the check has something to walk through
  // and nothing to download. It then completes within the call.
  res_->remain = {"/assetbundle/android/a.assetpk"};
  t_->checkType = TerrainHelper::ResCheckType::CheckAll;
  lua_.Run("download()");
  EXPECT_TRUE(res_->remain.empty());
  EXPECT_EQ(t_->checkType, TerrainHelper::ResCheckType::None);
  EXPECT_TRUE(t_->mResDownloadFinish);
  EXPECT_TRUE(log_.Contains("[keypath] ResourceCheck end"));
}

TEST_F(SceneDownload, CheckAllDownloadMakesThePackageFull) {
  res_->remain = {"/assetbundle/android/a.assetpk", "/assetbundle/android/b.assetpk"};
  res_->missing = res_->remain;
  t_->checkType = TerrainHelper::ResCheckType::CheckAll;
  lua_.Run("download()");
  ASSERT_EQ(res_->downloads.size(), 1u);
  EXPECT_EQ(res_->downloads[0].size(), 2u);
  res_->pending(DownloadResult::SUCCESS, {});
  // 40 is the level that the "full package" case above uses to skip the download, so later changes
  // take the short path. The flags are turned off along with it.
  EXPECT_EQ(ClientInfo::ResLevel(), 40);
  EXPECT_FALSE(ClientInfo::bSceneResDownload());
  EXPECT_FALSE(ClientInfo::bPlayResDownload());
  EXPECT_TRUE(res_->remain.empty());
  EXPECT_TRUE(log_.Contains("KeyPath: Download scene resource complete !!!"));
}

TEST_F(SceneDownload, AFailedDownloadLeavesTheChangeOpen) {
  res_->remain = {"/assetbundle/android/a.assetpk"};
  res_->missing = res_->remain;
  t_->checkType = TerrainHelper::ResCheckType::CheckAll;
  lua_.Run("download()");
  // Drops the stages of the check so that the comparison below sees what the failure itself
  // reports.
  lua_.Run("reports, frames = {}, {}");
  res_->pending(DownloadResult::FAILED, {});
  EXPECT_EQ(Reports(), (Reps{"T DownLoadError", "T terrain_download_failed"}));
  EXPECT_FALSE(t_->mResDownloadFinish);
  EXPECT_FALSE(t_->mDownloadingRes);
  // The check type is reset after a failure too, but the remaining list keeps its path and the
  // level stays 0, so the package does not count as full.
  EXPECT_EQ(t_->checkType, TerrainHelper::ResCheckType::None);
  EXPECT_EQ(ClientInfo::ResLevel(), 0);
  EXPECT_EQ(res_->remain.size(), 1u);
}

TEST_F(SceneDownload, TheCheckYieldsAfterAPathWhenTheLastFrameWasSlow) {
  res_->remain = {"/a", "/b", "/c"};
  t_->checkType = TerrainHelper::ResCheckType::CheckAll;
  // At 30 frames a second a frame lasts about 0.033 s, so 0.1 counts as slow and 0.01 as fast.
  host::Application::SetTargetFrameRate(30);
  // This frame has to come before download(), because the routine judges by the length of the last
  // frame. Without it the three paths would be checked in one go.
  host::Host::Frame(0.1);  // a slow frame before the check starts
  lua_.Run("download()");
  EXPECT_TRUE(t_->mDownloadingRes);  // one path, then a yield
  host::Host::Frame(0.1);
  EXPECT_TRUE(t_->mDownloadingRes);  // the second path
  host::Host::Frame(0.01);           // fast again: the third path and the end
  EXPECT_FALSE(t_->mDownloadingRes);
  // These frames go through Host::Frame and not Step, so Lua's counter is still 0. FrameOf gives
  // -1 only when the stage is absent, which makes 0 the right bound.
  EXPECT_GE(FrameOf("P DownloadSceneResComplete"), 0);
  // The rate is a global setting, so it is put back for the tests that follow.
  host::Application::SetTargetFrameRate(0);
}

// ---- Delay flag, queries and paths -------------------------------------------------------------

TEST_F(SceneChange, TheDelayFlagCoversTheFirstTenSecondsAndNineToTenAfterTheEnd) {
  auto* t = TerrainHelper::GetInstance();
  auto* clock = host::Host::steppedClock();
  ASSERT_NE(clock, nullptr);
  t->isLoaded = true;
  Step();
  EXPECT_TRUE(t->GetChangingScenetimeDelayFlag());  // start-up
  // Moves past the first ten seconds, so the start-up reason for the flag is gone and the loading
  // flag can be tested alone.
  clock->Advance(10.5);
  Step();
  EXPECT_FALSE(t->GetChangingScenetimeDelayFlag());
  t->mIsLoadingScene = true;
  Step();
  EXPECT_TRUE(t->GetChangingScenetimeDelayFlag());
  // loadingEnd at 12.7 s stamps second 12: the window closes at 22 s, 9.3 s later.
  clock->Advance(12.7 - host::Time::realtimeSinceStartup());
  t->loadingEnd();
  EXPECT_EQ(t->mSceneLoadCompleteTimeTag, 12u);
  // 12.7 + 9.2 = 21.9, just short of 12 + 10 = 22; the further 0.2 passes it. Because the stamp
  // drops the fraction, the window lasts between nine and ten seconds.
  clock->Advance(9.2);
  Step();
  EXPECT_TRUE(t->GetChangingScenetimeDelayFlag());
  clock->Advance(0.2);
  Step();
  EXPECT_FALSE(t->GetChangingScenetimeDelayFlag());
}

TEST(TerrainHeight, HitsTheTerrainLayerAloneInZXOrder) {
  SceneWorld world(16, 1.0f);
  // The uneven scale makes the terrain longer in x than in z, so that swapped arguments give a
  // different answer.
  world.terrain()->transform()->SetLocalScale({2, 1, 1});  // x 0..32, z 0..16
  world.terrain()->transform()->SetLocalPosition({0, 3, 0});
  CommonConst::TerrainLayer = SceneWorld::kTerrainLayer;
  auto* t = TerrainHelper::GetInstance();
  // The models ask through their hook, which the helper's creation fills.
  ASSERT_TRUE(ModelData::GroundHeightFun);
  struct Case {
    float a, b, want;
  };
  // The first argument is z and the second x. (5, 20) lies inside x 0 to 32 and z 0 to 16 and
  // gives height 3. (20, 5) has z = 20, beyond the edge, although it would hit if read as x, z.
  for (const Case& c : {Case{5, 20, 3}, Case{20, 5, -1}, Case{-4, -4, -1}}) {
    SCOPED_TRACE(c.a);
    EXPECT_FLOAT_EQ(t->GetNowPosHeight(c.a, c.b), c.want);
    EXPECT_FLOAT_EQ(ModelData::GroundHeightFun(c.a, c.b), c.want);
  }
  // A project without a "Terrain" layer (-1) probes nothing (the shift by -1 was undefined).
  CommonConst::TerrainLayer = -1;
  EXPECT_FLOAT_EQ(t->GetNowPosHeight(5, 20), -1);
  CommonConst::TerrainLayer = SceneWorld::kTerrainLayer;
  // The terrain stays where it is and only its layer changes, so the miss is due to the layer mask
  // and not to the position.
  world.terrain()->SetLayer(0);
  EXPECT_FLOAT_EQ(t->GetNowPosHeight(5, 20), -1);
  CommonConst::TerrainLayer = 0;
  TerrainHelper::Reset();
  // Without the helper the models find no ground (and make no helper).
  EXPECT_FLOAT_EQ(ModelData::GroundHeightFun(5, 20), -1);
  EXPECT_EQ(TerrainHelper::Existing(), nullptr);
}

TEST(TerrainPaths, DataNamesAndBundlePaths) {
  struct Case {
    std::string got, want;
  };
  const auto [mesh, chartlet] = TerrainHelper::GetSceneComponentBundle("rock");
  // KITON and ZUDANG have no suffix of their own and give the bare "701_", while the text "zudang"
  // appears in the name for LIGHT_INFO. GetSceneDataFileBundle takes the full data name and puts
  // it in a folder named after the scene.
  const Case cases[] = {
      {TerrainHelper::GetSceneDataInfo("701", SceneDataType::KITON), "701_"},
      {TerrainHelper::GetSceneDataInfo("701", SceneDataType::DATA), "701_data"},
      {TerrainHelper::GetSceneDataInfo("701", SceneDataType::CONFIG), "701_config"},
      {TerrainHelper::GetSceneDataInfo("701", SceneDataType::LIGHT_INFO), "701_zudang_data"},
      {TerrainHelper::GetSceneDataInfo("701", SceneDataType::ZUDANG), "701_"},
      {TerrainHelper::GetSceneFileBundle("701"), "scene/map/701.assetpk"},
      {TerrainHelper::GetSceneDataFileBundle("701", "701_data"), "scene/data/701/701_data.assetpk"},
      {mesh, "scene/component/rock_mesh.assetpk"},
      {chartlet, "scene/component/rock_chartlet.assetpk"},
      {TerrainHelper::GetSceneBundle("rock"), "model/scene/rock.assetpk"},
      {TerrainHelper::GetScenAnimationBundle("rock"), "scene/component/rock_anim.assetpk"},
      {TerrainHelper::GetSceneComponentMaterialBundle(), "scene/component/scene_mat.assetpk"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
}  // namespace orv::test
