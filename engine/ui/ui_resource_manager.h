#pragma once
// The UI resource manager: loads what the interface takes from bundles (window templates, one per
// layout; atlases; icon sets; fonts), one batch per request through the batch manager, turns the
// loaded bundles into cached objects (a template under the template root, an atlas under the
// holder "UIResourceManager", textures in the raw-texture registry, fonts in the font registry),
// hands templates to the window manager and runs the unloading pass that frees unreferenced
// atlases, expired templates and unreferenced icon textures. It also preloads lists of assets
// for the logic, one item per frame.
//
// `WindowTemplateInfo` is one cached template. A template's keep time counts from the last time
// it served a window; -1 keeps it until Reload.
//
// Every name becomes a bundle path under "/assetbundle/<os>"; the resource store resolves it
// and refuses one that leaves the data root (the load then fails like a missing bundle).
//
// A plain object made by CreateInstance (or the first Instance()), living for the whole process;
// its holder object is kept across scene loads. Completions can run inside the request that
// built the batch, including inside a Lua call. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/resources/asset_pri.h"
#include "engine/resources/asset_reference_info.h"
#include "engine/resources/assets_dependencies.h"
#include "engine/resources/www_loader_batch.h"
#include "engine/ui/static_window.h"
#include "engine/ui/ugui_res_common.h"
#include "host/loop/routine.h"
#include "host/lua/ref.h"
#include "host/scene/scene_object.h"

namespace orv {

class UGUIAtlas;
class UGUITexture;

struct WindowTemplateInfo {
  std::string windowName;
  std::shared_ptr<host::SceneObject> windowObj;
  float timeOut = 0;
  float startTime = 0;
  std::shared_ptr<host::Component> panel_comp;
  std::vector<std::string> refAtlas;
};

class UIResourceManager {
 public:
  using BatchPtr = std::shared_ptr<WWWLoaderBatch>;
  using LoaderPtr = std::shared_ptr<WWWLoader>;
  using AtlasList = std::vector<std::shared_ptr<UGUIAtlas>>;

  // Settings.
  static inline float AtlasRemoveRepeatrate = 1.0f;
  static inline double ResCacheTime = 5.0;
  static inline double IconCacheTime = 5.0;
  static inline int ForceUnloadCnt = 5;
  static inline int PreloadCachTime = 20;
  static inline std::optional<AssetsDependencies> uiAssetsDependencies;
  static inline std::vector<std::string> atlasloading;

  // Per manager.
  int CacheID = 999;
  std::map<std::string, WindowTemplateInfo> mWindowTemplate;
  AtlasList m_TempAtlas;
  std::map<std::string, AssetReferenceInfo<UGUIAtlas>> m_AtlasRefrenceInfo;
  std::vector<std::string> EngineReloadAssets;
  std::vector<std::string> temp_list;
  float mLastTickTime = 0;
  int AtlasMaxCache = 0;
  std::string loadPanelRefAtlas;
  std::string loadPanelRefIcon;

  UIResourceManager();
  ~UIResourceManager();
  UIResourceManager(const UIResourceManager&) = delete;
  UIResourceManager& operator=(const UIResourceManager&) = delete;

  static UIResourceManager& Instance();
  // Logs "UIResourceManager Init", makes the manager when there is none and installs its loader
  // hooks (again on every call); the manager is listed in the InstanceRegistry until
  // DestroyInstance.
  static void CreateInstance();
  static void DestroyInstance();
  static UIResourceManager* GetInstance() { return instance_.get(); }
  static std::shared_ptr<UIResourceManager> SharedInstance() {
    Instance();
    return instance_;
  }

  std::shared_ptr<host::Transform> UIResourcesTransform() const;

  void OnUpdate() { TryUnloadUIResouce(false); }
  void TryUnloadUIResouce(bool force);
  void Reload();
  void ReloadSetting();

  void LoadWindow(const std::shared_ptr<StaticWindow>& window);
  void LoadWindowError(const std::shared_ptr<StaticWindow>& window);

  // The loader hooks.
  std::shared_ptr<UGUIAtlas> GetAtlas(const std::shared_ptr<host::SceneObject>& obj,
                                      const std::string& name, voidDelegate fun);
  void GetIcon(const std::shared_ptr<UGUITexture>& textureComp, const std::string& texname,
               const std::string& assetName, voidDelegate fun);
  std::shared_ptr<host::Font> GetFont(const std::string& name, voidDelegate fun);

  // The preload: the table's array part, item paths without extension, one per frame.
  void AssetsReload(const host::lua::TableRef& luaTable);
  void AssetsReloadList(std::vector<std::string> items);
  void UnReloadAssets(float unloadtime);
  static void SetFontNomalContexts(const std::string& setContext) {
    UGUIResCommon::FontNamleAll = setContext;
  }

  BatchPtr AddWWWLoaderQueueToBatch(const std::string& MainAssetUrl,
                                    const std::vector<std::string>& dependes,
                                    WWWLoaderBatch::BatchComplete fun, AssetPRI assetPRIType,
                                    std::any param);
  void InstantiateUIResource(const LoaderPtr& loader, const std::string& atlasName, AtlasList& list,
                             int hold_cache);
  void InstantiateIconResource(const LoaderPtr& loader, const std::string& assetName,
                               const std::string& texname);
  void InstantiateFontResource(const LoaderPtr& loader);
  static std::string GetAtlasPath(const std::string& name);
  static std::string GetIconPath(const std::string& name);
  static std::string GetFontPath(const std::string& name);
  // The registry key of an icon bundle from its path below "/assetbundle/<os>"
  // ("/gui/icon/<set>/<last>.assetpk"): the text from its fourth "/"-separated part up to its
  // last "/", that is the icon set name. Empty for a path of fewer parts.
  static std::string IconKeyOf(const std::string& bundle_path);

  void ReferenceAppendModifer(const std::shared_ptr<host::Object>& referenceObj,
                              const std::shared_ptr<UGUIAtlas>& atlas);
  void ReferenceRmModifer(const std::shared_ptr<host::Object>& referenceObj,
                          const std::shared_ptr<UGUIAtlas>& atlas);

 private:
  void LoadWindowEnd(const BatchPtr& batch);
  void ReloadAssetsEnd(const BatchPtr& batch);
  host::Routine PreloadRoutine(std::vector<std::string> items);
  void UnLoadPanelRes(const std::shared_ptr<host::SceneObject>& templ);

  static inline std::shared_ptr<UIResourceManager> instance_;
  std::shared_ptr<host::SceneObject> m_UIResources;
};

}  // namespace orv
