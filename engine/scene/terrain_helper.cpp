/*
 * Drives a scene change as a chain of stages joined by flags. ChangeScene clears the flags and
 * starts the scene load; the load callbacks only raise flags, and Update, polled each frame, does
 * the next piece of work: parse the scene's data, call the config callback, report download
 * progress, build the scene's content, finish. DownloadSceneRes is the entry to the resource check
 * and must end in a successful DownloadComplete before the content is built. loadingEnd closes the
 * change and gives the script callbacks back. Asynchronous callbacks look the helper up again,
 * since it may be gone by then.
 */
#include "engine/scene/terrain_helper.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

#include "engine/core/client_info.h"
#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/instance_registry.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/models/model_data.h"
#include "engine/models/scene_article_object_spawn.h"
#include "engine/platform/performance_module.h"
#include "engine/resources/download_result.h"
#include "engine/scene/kiton_transform_info_list.h"
#include "engine/scene/map_instance.h"
#include "engine/scene/rain_manager.h"
#include "engine/scene/s_scene_manager.h"
#include "engine/scene/scene_effect_load_manager.h"
#include "engine/scene/scene_load_article.h"
#include "engine/scene/scene_res_source.h"
#include "engine/ui/ui_resource_manager.h"
#include "engine/updater/diff_file_list.h"
#include "host/loop/time.h"
#include "host/lua/call.h"
#include "host/physics/physics.h"
#include "host/render/render_settings.h"
#include "host/scene/scene_object.h"

namespace orv {
namespace {

float Now() { return host::Time::realtimeSinceStartup(); }

// `pattern` with each "{0}" and "{1}" replaced, built in the shared string buffer.
std::string FormatPath(std::string_view pattern, std::string_view a, std::string_view b = {}) {
  // The buffer is shared, so it is cleared first and the result is returned as a copy. The
  // arguments must not view into that buffer, or the clear would spoil them.
  std::string& sb = CommonConst::StringBuffer();
  sb.clear();
  for (size_t i = 0; i < pattern.size(); ++i) {
    // The length test keeps the look-ahead inside the pattern. For "scene/map/{0}.assetpk" and
    // "x01" the three characters "{0}" give way to "x01": two are skipped here and one by the
    // loop. Other braces are copied as they are.
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
        (pattern[i + 1] == '0' || pattern[i + 1] == '1')) {
      sb += pattern[i + 1] == '0' ? a : b;
      i += 2;
    } else {
      sb += pattern[i];
    }
  }
  return sb;
}

}  // namespace

// ---- Instance ---------------------------------------------------------------------------------

TerrainHelper* TerrainHelper::GetInstance() { return SharedInstance().get(); }

// Makes the helper on first use, and again when the host has destroyed the object behind the
// pointer. The object survives scene loads, because the change it drives would otherwise destroy
// it.
std::shared_ptr<TerrainHelper> TerrainHelper::SharedInstance() {
  if (!host::Alive(instance_)) {
    auto obj = host::SceneObject::Create("TerrainHelper");
    host::Object::DontDestroyOnLoad(obj);
    instance_ = obj->AddComponent<TerrainHelper>();
    // The models ask for the ground without making the scene driver.
    ModelData::GroundHeightFun = [](float z, float x) {
      // Without a helper the answer is -1, the same value GetNowPosHeight gives when it finds no
      // ground.
      TerrainHelper* terrain = Existing();
      return terrain ? terrain->GetNowPosHeight(z, x) : -1.0f;
    };
    InstanceRegistry::Register(&Reset);
  }
  return instance_;
}

// Looks without creating. Late callbacks use this, so that a load finishing after the helper's end
// does not bring a new one to life.
TerrainHelper* TerrainHelper::Existing() {
  return host::Alive(instance_) ? instance_.get() : nullptr;
}

void TerrainHelper::Reset() {
  if (host::Alive(instance_)) host::Object::DestroyImmediate(instance_->gameObject());
  instance_.reset();
  // The flag is static and outlives the helper; left true, it would keep SmoothModule discarding
  // its samples with no Update to lower it.
  changingScenetimeDelayFlag = false;
}

void TerrainHelper::OnDestroy() {
  for (FunctionRef* ref : {&UpdateProcess, &TerrianLoadConfigCallBack, &NotifyProgressStage,
                           &NotifyTipsStage, &TerrianLoadCallback, &mUnLoadResCompleteCallBack}) {
    ref->Release();
  }
}

void TerrainHelper::Replace(FunctionRef& slot, FunctionRef next) {
  // Setting the function already held must not release it, or the slot would keep a reference just
  // given up.
  if (slot == next) return;
  slot.Release();
  slot = std::move(next);
}

void TerrainHelper::ReportProgress(const char* stage) {
  if (NotifyProgressStage) NotifyProgressStage.Call(stage);
}

void TerrainHelper::ReportTips(const char* stage) {
  if (NotifyTipsStage) NotifyTipsStage.Call(stage);
}

// ---- Scene change -----------------------------------------------------------------------------

void TerrainHelper::ChangeScene(const std::string& mapName, bool noNeedHeightInfo,
                                FunctionRef configCallBack) {
  // The empty references replace the progress and tips functions of an earlier change, so this
  // change does not report to them.
  ChangeScene(mapName, noNeedHeightInfo, {}, std::move(configCallBack), {}, {});
}

void TerrainHelper::ChangeScene(const std::string& mapName, bool noNeedHeightInfo,
                                FunctionRef progress, FunctionRef configCallBack,
                                FunctionRef notifyProgress, FunctionRef notifyTips) {
  // Raised for the length of the load; CompletionStep puts it back to Normal.
  host::Application::SetBackgroundLoadingPriority(host::ThreadPriority::High);
  mLoadSceneBeginTime = Now();
  QLog::Log("[key-path] [ChangeScene]Change scene begin {0} , Used Memory : {1}", mapName,
            CommonProxy::GetUsedMemory());
  PerformanceModule::Instance().ProccessMemMark("[ChangeScene] ChangeScene Begin:" + mapName);
  CommonProxy::Reset();
  // Stage flags left by a change that did not finish would make Update run a step for the wrong
  // scene, so they are cleared before the new load starts. Clearing isLoaded lets Update get past
  // its early return again.
  mLoadPlinthSceneComplete = false;
  mLoadSceneConfigComplete = false;
  mDeserializeSceneConfigComplete = false;
  mChangeSceneComplete = false;
  mDownloadingRes = false;
  mResDownloadFinish = false;
  isLoaded = false;
  Replace(UpdateProcess, std::move(progress));
  Replace(TerrianLoadConfigCallBack, std::move(configCallBack));
  Replace(NotifyProgressStage, std::move(notifyProgress));
  Replace(NotifyTipsStage, std::move(notifyTips));
  // Stays set beyond CompletionStep, until loadingEnd; meanwhile UpdateProcess is called each
  // frame that Update reaches it.
  mIsLoadingScene = true;
  nowSceneID = mapName;
  ReportProgress("ChangerScene");
  if (!noNeedHeightInfo) ReportTips("terrain_init_config");
  SSceneManager& scenes = SSceneManager::Instance();
  scenes.LoadScene(nowSceneID);
  scenes.OnLoadSceneComplate = [] {
    if (TerrainHelper* self = Existing()) self->LoadSceneNormalAssetsComplete();
  };
}

void TerrainHelper::LoadSceneNormalAssetsComplete() {
  mLoadPlinthSceneComplete = true;
  // For scene "x01" this is the single bundle name "x01_data".
  assets_article = {GetSceneDataInfo(nowSceneID, SceneDataType::DATA)};
  SceneLoadArticle::Instance().LoadArticle(assets_article, [] {
    if (TerrainHelper* self = Existing()) self->OnLoadSceneConfigComplete();
  });
}

// Raises flags only; the parsing starts from the next Update. The last flag is also one half of
// the condition for CompletionStep, so the change cannot finish before the data bundle has
// arrived.
void TerrainHelper::OnLoadSceneConfigComplete() {
  if (NotifyProgressStage) NotifyProgressStage.Call("OnLoadSceneConfigComplete", 0);
  mLoadPlinthSceneComplete = true;
  mLoadSceneConfigComplete = true;
  mLoadingSceneArticleAssetsStatu = true;
}

void TerrainHelper::Update() {
  // Worked out before the early return, because the delay after a load runs while isLoaded is
  // already true. The time tag holds whole seconds: a load ended at 12.7 is stored as 12, so the
  // delay measured from the real end is up to a second shorter.
  changingScenetimeDelayFlag =
      mIsLoadingScene || Now() - static_cast<float>(mSceneLoadCompleteTimeTag) < kDelaySeconds;
  if (isLoaded) return;
  if (mLoadSceneConfigComplete && mLoadPlinthSceneComplete) {
    QLog::Log("[key-path] [ChangeScene]all assetbundle read complete, start to parse");
    // Lowered before the routine starts, so one load is parsed once and not again on the next
    // frame.
    mLoadSceneConfigComplete = false;
    QLog::Log("[key-path] [ChangeScene] 3.1 - Deserialize scene all config");
    StartRoutine(DeserializeSceneConfig(nowSceneID));
  }
  if (mDeserializeSceneConfigComplete) {
    mDeserializeSceneConfigComplete = false;
    if (TerrianLoadConfigCallBack) {
      // The callback is moved out of its slot before the call, so a script that starts another
      // change from inside it can fill the slot without having its new function released here.
      FunctionRef callback = std::move(TerrianLoadConfigCallBack);
      TerrianLoadConfigCallBack = {};
      callback.Call();
      callback.Release();
    }
  }
  if (mDownloadingRes) {
    const float shown = CommonProxy::ShowDownSize();
    const float total = CommonProxy::TotalDownSize();
    // Before the download manager knows its total the share is 0, not a division by zero.
    const float share = total != 0 ? shown / total : 0.0f;
    if (NotifyProgressStage) NotifyProgressStage.Call("isDownLoadingRes", share);
    if (NotifyTipsStage) {
      NotifyTipsStage.Call("isDownLoadingRes", shown, total, CommonProxy::ShowDownSpeed());
    }
  }
  // Sets mChangeSceneComplete, so the completion test below can succeed in this same Update.
  if (mResDownloadFinish) DownloadFinishStep();
  if (mIsLoadingScene && UpdateProcess) UpdateProcess.Call();
  if (mChangeSceneComplete && mLoadingSceneArticleAssetsStatu) {
    mChangeSceneComplete = false;
    mLoadingSceneArticleAssetsStatu = false;
    CompletionStep();
  }
}

// The id is taken by value: a coroutine keeps its own copy of it across waits, where a reference
// could outlive the caller's string. When the read fails the complete flag stays down, and Update
// does not call the config callback.
host::Routine TerrainHelper::DeserializeSceneConfig(std::string id) {
  ReportTips("terrain_load_model");
  if (ReadSceneConfig(id)) {
    if (NotifyProgressStage) NotifyProgressStage.Call("OnLoadSceneAllConfigComplete", 0);
    mDeserializeSceneConfigComplete = true;
    QLog::Log("[key-path] [ChangeScene] 3.1 - Deserialize scene all config succeed");
  }
  // Nothing is left to do after this wait, but the body needs a co_await or co_return to be a
  // coroutine at all.
  co_await host::NextFrame();
}

// Fills the per-scene caches of effect placements and article trees from the scene's text assets.
// False means that data was there and could not be read; a scene with no data set, or without one
// of the assets, still returns true and the change goes on.
bool TerrainHelper::ReadSceneConfig(const std::string& id) {
  auto set = mapDataFile.find(id);
  if (set == mapDataFile.end()) {
    QLog::LogWarning("Warning: [ChangeScene] 3.1.1 - Load scene config error! {0}", id);
    return true;
  }
  SceneEffectLoadManager& effects = SceneEffectLoadManager::Instance();
  // Parsed on the first visit only. The list is stored after a successful parse, so a failed one
  // is tried again next time.
  if (!effects.SceneEffectInfoList.contains(id)) {
    if (auto asset = set->second.Find("map_effect_info")) {
      std::string error;
      auto list = KitonTransformInfoList::Parse(asset->bytes(), &error);
      if (!list) {
        QLog::LogError("[ChangeScene] 3.1 - scene {0}: the effect placements cannot be read: {1}",
                       id, error);
        return false;
      }
      effects.SceneEffectInfoList[id] = std::move(*list);
    }
  }
  effects.SetCurrentEffectInfoList(id);
  SceneLoadArticle& articles = SceneLoadArticle::Instance();
  // The empty entry is inserted at once and marks the scene as read, even if neither tree asset
  // exists. An entry already there means a return visit, and its trees are used as they are.
  auto [trees, fresh] = articles.sceneObjDetailDIC.try_emplace(id);
  if (!fresh) return true;
  // DeScenePacket throws on bytes that are not a tree. If the animated tree fails after the main
  // one was read, both go with the erased entry, so a half-filled scene is not taken for a
  // complete one.
  try {
    if (auto asset = set->second.Find("map_object_data")) {
      trees->second[ArticleAssetType::Main] =
          articles.DeScenePacket(asset->bytes(), ArticleAssetType::Main);
    }
    if (auto asset = set->second.Find("map_anim_data")) {
      trees->second[ArticleAssetType::Anim] =
          articles.DeScenePacket(asset->bytes(), ArticleAssetType::Anim);
    }
  } catch (const std::exception& e) {
    // Not cached: the next visit reads the trees again.
    articles.sceneObjDetailDIC.erase(id);
    QLog::LogError("[ChangeScene] 3.1 - scene {0}: the article tree cannot be read: {1}", id,
                   e.what());
    return false;
  }
  return true;
}

void TerrainHelper::DownloadFinishStep() {
  QLog::Log("[key-path] [ChangeScene]download resource in scene loading end");
  mResDownloadFinish = false;
  const std::string root_name = nowSceneID + "_effect";
  // One effect root serves scene after scene: while alive it is only renamed, for example to
  // "x01_effect", and it is created anew if the host has destroyed it.
  if (!host::Alive(SceneEffectRoot)) {
    SceneEffectRoot = host::SceneObject::Create(root_name);
  } else {
    SceneEffectRoot->SetName(root_name);
  }
  SceneEffectRootTransform = SceneEffectRoot->transform();
  SceneLoadArticle::Instance().AllocationConfigLoader();
  SceneEffectLoadManager::Instance().RegistSceneEffect(nowSceneID);
  ReadMap();
  // Set whether or not ReadMap found map data, so a scene without a map still completes.
  mChangeSceneComplete = true;
}

void TerrainHelper::ReadMap() {
  auto set = mapDataFile.find(nowSceneID);
  if (set == mapDataFile.end()) {
    QLog::Log("Error: [ChangeScene] 6 - Load map error!");
    return;
  }
  auto asset = set->second.Find("map_data");
  if (!asset) return;
  mTerrainLoader = std::make_shared<TerrainLoader>(16);
  mTerrainLoader->loadMapFile(asset->bytes());
  // The zone is made from the loader's grid and mask sizes, so the map bytes must have been loaded
  // first.
  MapInstance::Instance().CreateZoneInfo(mTerrainLoader->m_v, mTerrainLoader->mask_width,
                                         mTerrainLoader->mask_height);
  ReportProgress("LoadMapComplete");
  PerformanceModule::Instance().ProccessMemMark("[ChangeScene]  Parse Scene ObstacleInfo end: ");
}

void TerrainHelper::CompletionStep() {
  CommonProxy::DoUnloadUnusedAssets(false);
  ReportProgress("TerrainLoadSuccess");
  host::Application::SetBackgroundLoadingPriority(host::ThreadPriority::Normal);
  QLog::Log(
      "[key-path][ChangeScene] Change scene end. Scene {0},  Used time : {1} , Used Memory : "
      "{2}!!!",
      nowSceneID, Now() - mLoadSceneBeginTime, CommonProxy::GetUsedMemory());
  // From here Update only refreshes the scene-change flag, until ChangeScene clears this again.
  isLoaded = true;
}

// Ends the change for the scripts. The load callback runs first, while the progress functions are
// still held, and those are released afterwards. The time tag comes last, so time spent in the
// callback does not use up the delay that Update measures from it.
void TerrainHelper::loadingEnd() {
  mIsLoadingScene = false;
  if (TerrianLoadCallback) {
    mDownloadingRes = false;
    FunctionRef callback = std::move(TerrianLoadCallback);
    TerrianLoadCallback = {};
    callback.Call(true);
    callback.Release();
  }
  UpdateProcess.Release();
  NotifyProgressStage.Release();
  NotifyTipsStage.Release();
  mSceneLoadCompleteTimeTag = static_cast<uint64_t>(Now());
}

void TerrainHelper::UnLoadResourceInPool() {
  // Marks the change as begun before ChangeScene is called, so the frames spent emptying the pools
  // already count as scene changing.
  mIsLoadingScene = true;
  RainManager::GetInstance()->ChangeSceneToClear();
  if (auto* ui = UIResourceManager::GetInstance()) ui->TryUnloadUIResouce(true);
  // Unlike the load callbacks this one is kept after the call and runs at each unload, until it is
  // replaced or the helper is destroyed.
  if (mUnLoadResCompleteCallBack) mUnLoadResCompleteCallBack.Call();
}

void TerrainHelper::RegisterUnLoadResCompleteCallBack(FunctionRef callback) {
  Replace(mUnLoadResCompleteCallBack, std::move(callback));
}

// ---- Resources --------------------------------------------------------------------------------

void TerrainHelper::AddSceneResInfo(const std::string& res_name) {
  // Normalised before the search, so that two spellings of one path make a single entry.
  std::string path = CommonProxy::NormalizePath(Util::GetAssetPath(res_name));
  if (std::find(mTmpResEnsureList.begin(), mTmpResEnsureList.end(), path) ==
      mTmpResEnsureList.end()) {
    mTmpResEnsureList.push_back(std::move(path));
  }
}

// Chooses what to check. With scene downloads on and resource level 0, CheckUI takes the remaining
// "/gui/" files plus the listed ones, once per helper; CheckAll takes the whole remaining list;
// otherwise only the listed files are checked, in one batch. With downloads off or another level,
// nothing is checked and the stage succeeds at once.
void TerrainHelper::DownloadSceneRes(FunctionRef callback) {
  ReportTips("terrain_check_res");
  ReportProgress("DownloadSceneRes");
  Replace(TerrianLoadCallback, std::move(callback));
  if (ClientInfo::bSceneResDownload() && ClientInfo::ResLevel() == 0) {
    SceneResSource& source = SceneResSource::Current();
    if (checkType == ResCheckType::CheckUI && !checkUIResource) {
      mDownloadingRes = true;
      source.ReloadRemainFileJson();
      downloadSceneResList.clear();
      for (const std::string& path : source.remainFileList()) {
        if (path.find("/gui/") != std::string::npos) downloadSceneResList.push_back(path);
      }
      // A path may now be in the list twice; CheckResource skips the second one.
      downloadSceneResList.insert(downloadSceneResList.end(), mTmpResEnsureList.begin(),
                                  mTmpResEnsureList.end());
      CommonProxy::StartYieldletFunc(CheckResource(downloadSceneResList));
      checkUIResource = true;
      return;
    }
    if (checkType == ResCheckType::CheckAll) {
      mDownloadingRes = true;
      source.ReloadRemainFileJson();
      CommonProxy::StartYieldletFunc(CheckResource(source.remainFileList()));
      return;
    }
    mLocalResEnsureList.clear();
    const int64_t size = source.BatchEnsureFileList(mTmpResEnsureList, mLocalResEnsureList);
    // A size of 0 means there is nothing to fetch and falls through to the success call at the
    // end.
    if (size != 0) {
      source.AddBatchDownload(mLocalResEnsureList, static_cast<int>(size),
                              [](DownloadResult result, const std::vector<std::string>& files) {
                                if (TerrainHelper* self = Existing()) {
                                  self->DownloadCompleted(result, files);
                                }
                              });
      ReportTips("terrain_download_res");
      return;
    }
  }
  DownloadComplete(true);
}

// Collects the outdated paths into one batch, spread over frames. The paths are a copy because the
// source's own list can be reloaded or cleared while the routine waits.
host::Routine TerrainHelper::CheckResource(std::vector<std::string> paths) {
  const int rate = host::Application::targetFrameRate();
  // The longest frame accepted before pausing: 60 frames per second gives about 0.017 s, and an
  // unset rate of 0 counts as 30, about 0.033 s, which also avoids a division by zero.
  const float step = 1.0f / static_cast<float>(rate == 0 ? 30 : rate);
  DiffFileList list;
  for (const std::string& path : paths) {
    // Asked for again at each path, since another source may have been installed during a wait.
    SceneResSource& source = SceneResSource::Current();
    if (source.CheckIsNeedUpdate(path) && !list.Contains(path)) {
      DataInfo info;
      info.md5 = source.GetRemoteResMd5(path);
      info.priority = 0;
      info.version = source.GetRemoteResVersion(path);
      // The size grows only when the entry was really added, so the total matches the files in the
      // list.
      if (list.Add(path, info)) list.size += source.GetRemoteResSize(path);
    }
    if (host::Time::unscaledDeltaTime() > step) {
      co_await host::NextFrame();
      // The routine runs on the driver; the helper may have gone meanwhile.
      if (Existing() != this) co_return;
    }
  }
  // With nothing outdated no download will report back, so the routine does the closing work
  // itself: it empties the remaining list, ends the check and reports success.
  if (list.Count() == 0) {
    SceneResSource::Current().ClearRemainFileList();
    checkType = ResCheckType::None;
    DownloadComplete(true);
  } else {
    SceneResSource::Current().AddBatchDownload(
        list, [](DownloadResult result, const std::vector<std::string>& files) {
          if (TerrainHelper* self = Existing()) self->DownloadCompleted(result, files);
        });
    ReportTips("terrain_download_res");
  }
  QLog::Log("[keypath] ResourceCheck end");
}

void TerrainHelper::DownloadCompleted(DownloadResult result, const std::vector<std::string>&) {
  if (result == DownloadResult::SUCCESS) {
    QLog::Log("KeyPath: Download scene resource complete !!!");
    DownloadComplete(true);
    // After a full check the level is no longer 0 and scene downloads are off, so later calls of
    // DownloadSceneRes go straight to success. This has to read checkType before it is reset
    // below.
    if (ClientInfo::ResLevel() == 0 && checkType == ResCheckType::CheckAll) {
      ClientInfo::SetResLevel(40);
      ClientInfo::SetbSceneResDownload(false);
      ClientInfo::SetbPlayResDownload(false);
      SceneResSource::Current().ClearRemainFileList();
    }
  } else {
    QLog::Log("KeyPath: Download scene resource failed !!!");
    ReportTips("DownLoadError");
    DownloadComplete(false);
  }
  checkType = ResCheckType::None;
}

// Success only raises a flag, and the next Update builds the scene content, outside the download
// callback. On failure that flag stays down, so the change waits here until a later attempt
// succeeds.
void TerrainHelper::DownloadComplete(bool ok) {
  if (ok) {
    ReportTips("scene_loading_finish");
    ReportProgress("DownloadSceneResComplete");
    mDownloadingRes = false;
    mResDownloadFinish = true;
  } else {
    mDownloadingRes = false;
    ReportTips("terrain_download_failed");
  }
}

void TerrainHelper::Reload() {
  auto read = AssetsDependencies::ReadWithVersion(AssetsDependencies::SceneSettingPath());
  // A failed read leaves an empty table, not the previous one.
  sceneAssetsDependencies = read ? std::move(*read) : AssetsDependencies{};
}

// ---- Queries and paths ------------------------------------------------------------------------

float TerrainHelper::GetNowPosHeight(float a, float b) {
  // The first argument is z and the second x: (20, 10) tests the vertical line from (10, 500, 20)
  // down to (10, -500, 20) against the terrain layer. Ground outside that span is not found, and
  // -1 stands for no hit, so a real height of -1 looks the same.
  height_from_ = {b, 500.0f, a};
  height_to_ = {b, -500.0f, a};
  host::RaycastHit hit;
  const int mask = CommonConst::LayerMask(CommonConst::TerrainLayer);
  if (host::Physics::Linecast(height_from_, height_to_, &hit, mask)) return hit.point.y;
  return -1.0f;
}

std::shared_ptr<host::SceneObject> TerrainHelper::GetSceneEntitys(
    const host::Vector3& screen, const std::vector<int>& layers,
    const std::vector<std::string>& names) {
  return SSceneManager::Instance().GetSceneEntitys(screen.x, screen.y, screen.z, layers, names);
}

std::string TerrainHelper::GetSceneDataInfo(const std::string& scene_id, SceneDataType type) {
  switch (type) {
    case SceneDataType::CONFIG:
      return scene_id + "_config";
    case SceneDataType::LIGHT_INFO:
      return scene_id + "_zudang_data";
    case SceneDataType::DATA:
      return scene_id + "_data";
    default:
      return scene_id + "_";
  }
}

std::string TerrainHelper::GetSceneFileBundle(const std::string& scene_id) {
  return FormatPath("scene/map/{0}.assetpk", scene_id);
}

std::string TerrainHelper::GetSceneDataFileBundle(const std::string& scene_id,
                                                  const std::string& data_name) {
  // Scene "x01" with data name "x01_data" gives "scene/data/x01/x01_data.assetpk".
  return FormatPath("scene/data/{0}/{1}.assetpk", scene_id, data_name);
}

std::pair<std::string, std::string> TerrainHelper::GetSceneComponentBundle(
    const std::string& componentName) {
  // Both paths are built in one pass and split at the first '&', so the component name must not
  // contain one. "tree" gives "scene/component/tree_mesh.assetpk" and
  // "scene/component/tree_chartlet.assetpk".
  const std::string both = FormatPath(
      "scene/component/{0}_mesh.assetpk&scene/component/{0}_chartlet.assetpk", componentName);
  const size_t amp = both.find('&');
  return {both.substr(0, amp), both.substr(amp + 1)};
}

// The article's own bundles are named where the articles are built as models.
std::string TerrainHelper::GetSceneBundle(const std::string& componentName) {
  return SceneArticleObjectSpawn::SceneBundle(componentName);
}

std::string TerrainHelper::GetScenAnimationBundle(const std::string& componentName) {
  return SceneArticleObjectSpawn::AnimationBundle(componentName);
}

std::string TerrainHelper::GetSceneComponentMaterialBundle() {
  // The pattern has no placeholder, so the empty argument goes unused and the same path comes back
  // for every scene.
  return FormatPath("scene/component/scene_mat.assetpk", {});
}

}  // namespace orv
