#pragma once
// TerrainHelper: carries the game from one scene to the next. Lua starts a change with
// ChangeScene; over the following frames the scene's bundles and engine scene load
// (SSceneManager), its data bundle is read into named text assets (SceneLoadArticle), the
// configuration routine reads the effect placements and the article tree, Lua's configuration
// callback runs and calls DownloadSceneRes, missing resources are checked and downloaded, the
// static articles start, the map is read into the walk map, and each stage is reported to Lua
// by name. Also the terrain-height query, the bundle path builders and every scene's
// configuration by id.
//
// One instance, a component on its own scene object "TerrainHelper" kept across scene loads,
// made on first use; its per-frame step is its own Update (the driver does not tick it).
// Existing() answers it without making it. Lua function references it holds are released when
// replaced or done with. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/resources/assets_dependencies.h"
#include "engine/scene/scene_config_data.h"
#include "engine/scene/terrain_loader.h"
#include "host/loop/routine.h"
#include "host/lua/ref.h"
#include "host/math/vector3.h"
#include "host/scene/component.h"

namespace orv {

enum class DownloadResult : int;
enum class SceneDataType : int {
  KITON = 0,
  DATA = 1,
  LIGHT_INFO = 2,
  LIGHTMAPPERING = 3,
  CONFIG = 4,
  ZUDANG = 5
};

class TerrainHelper : public host::Component {
 public:
  enum class ResCheckType : int { None = 1, CheckUI = 2, CheckAll = 3 };
  using FunctionRef = host::lua::FunctionRef;

  TerrainHelper() = default;

  static TerrainHelper* GetInstance();
  static std::shared_ptr<TerrainHelper> SharedInstance();
  // The instance when it exists and is alive; never makes one.
  static TerrainHelper* Existing();
  // A fresh engine: destroys the instance and its object. Listed in the InstanceRegistry when
  // the instance is made.
  static void Reset();

  // Lua-facing.
  void ChangeScene(const std::string& mapName, bool noNeedHeightInfo, FunctionRef configCallBack);
  void ChangeScene(const std::string& mapName, bool noNeedHeightInfo, FunctionRef progress,
                   FunctionRef configCallBack, FunctionRef notifyProgress, FunctionRef notifyTips);
  void DownloadSceneRes(FunctionRef callback);
  void AddSceneResInfo(const std::string& res_name);
  void loadingEnd();
  void UnLoadResourceInPool();
  void RegisterUnLoadResCompleteCallBack(FunctionRef callback);
  bool IsLoadingScene() const { return mIsLoadingScene; }
  const std::string& GetNowSceneId() const { return nowSceneID; }
  bool GetChangingScenetimeDelayFlag() const { return changingScenetimeDelayFlag; }
  float GetNowPosHeight(float a, float b);
  std::shared_ptr<host::SceneObject> GetSceneEntitys(const host::Vector3& screen,
                                                     const std::vector<int>& layers,
                                                     const std::vector<std::string>& names);

  static std::string GetSceneDataInfo(const std::string& scene_id, SceneDataType type);
  static std::string GetSceneFileBundle(const std::string& scene_id);
  static std::string GetSceneDataFileBundle(const std::string& scene_id,
                                            const std::string& data_name);
  static std::pair<std::string, std::string> GetSceneComponentBundle(
      const std::string& componentName);
  static std::string GetSceneBundle(const std::string& componentName);
  static std::string GetScenAnimationBundle(const std::string& componentName);
  static std::string GetSceneComponentMaterialBundle();

  // Engine-side.
  // Reads "/misc/<os>/scene_setting.txt" into sceneAssetsDependencies.
  void Reload();
  void LoadSceneNormalAssetsComplete();
  void OnLoadSceneConfigComplete();
  void DownloadCompleted(DownloadResult result, const std::vector<std::string>& files);
  std::map<std::string, SceneConfigData>& MapDataFile() { return mapDataFile; }
  std::map<std::string, SceneConfigData>& MapUIDataFile() { return mapUIDataFile; }
  const std::vector<std::string>& TmpResEnsureList() const { return mTmpResEnsureList; }
  const std::vector<std::string>& LocalResEnsureList() const { return mLocalResEnsureList; }

  void Update() override;
  void OnDestroy() override;
  std::shared_ptr<host::Component> Clone() const override { return nullptr; }

  // The resource check over `paths`, spread over frames (public for the benchmark).
  host::Routine CheckResource(std::vector<std::string> paths);

  // Fields.
  std::string nowSceneID = "701";
  bool isLoaded = true;
  bool mLoadPlinthSceneComplete = false;
  bool mLoadSceneConfigComplete = false;
  bool mDeserializeSceneConfigComplete = false;
  bool mLoadingSceneArticleAssetsStatu = false;
  bool mChangeSceneComplete = false;
  bool mDownloadingRes = false;
  bool mResDownloadFinish = false;
  bool mIsLoadingScene = false;
  static inline bool changingScenetimeDelayFlag = false;
  float mLoadSceneBeginTime = 0;
  uint64_t mSceneLoadCompleteTimeTag = 0;
  ResCheckType checkType = ResCheckType::None;
  bool checkUIResource = false;

  FunctionRef UpdateProcess;
  FunctionRef TerrianLoadConfigCallBack;
  FunctionRef NotifyProgressStage;
  FunctionRef NotifyTipsStage;
  FunctionRef TerrianLoadCallback;
  FunctionRef mUnLoadResCompleteCallBack;

  std::shared_ptr<host::SceneObject> SceneEffectRoot;
  std::shared_ptr<host::Transform> SceneEffectRootTransform;
  std::shared_ptr<TerrainLoader> mTerrainLoader;
  std::map<std::string, SceneConfigData> mapDataFile;
  std::map<std::string, SceneConfigData> mapUIDataFile;
  AssetsDependencies sceneAssetsDependencies;
  std::vector<std::string> mTmpResEnsureList;
  std::vector<std::string> mLocalResEnsureList;
  std::vector<std::string> downloadSceneResList;
  std::vector<std::string> assets_article;

  // Seconds of the delay window after loadingEnd.
  static constexpr float kDelaySeconds = 10.0f;

 private:
  host::Routine DeserializeSceneConfig(std::string id);
  // False (logged) when the placements or the article tree of the scene cannot be read.
  bool ReadSceneConfig(const std::string& id);
  void DownloadFinishStep();
  void ReadMap();
  void CompletionStep();
  void DownloadComplete(bool ok);
  void ReportProgress(const char* stage);
  void ReportTips(const char* stage);
  // Releases the held reference and stores `next` in its place.
  static void Replace(FunctionRef& slot, FunctionRef next);

  host::Vector3 height_from_;
  host::Vector3 height_to_;

  static inline std::shared_ptr<TerrainHelper> instance_;
};

}  // namespace orv
