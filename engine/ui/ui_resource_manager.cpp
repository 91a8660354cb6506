/*
 * Turns requests for windows, atlases, icons and fonts into bundle batches and files the results
 * in registries. A request is answered from cache if possible; otherwise AddWWWLoaderQueueToBatch
 * builds a batch whose completion makes and registers the objects, then calls back. Atlas, icon
 * and font requests arrive through UGUIResCommon hooks that hold a raw pointer to the manager.
 * Window requests share mWindowTemplate: LoadWindow adds an entry, LoadWindowEnd fills it, and
 * TryUnloadUIResouce drops it when its keep time runs out. The dependency table must be read, as
 * ReloadSetting does, before a window can load from bundles.
 */
#include "engine/ui/ui_resource_manager.h"

#include <algorithm>
#include <exception>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/instance_registry.h"
#include "engine/foundation/ui_helper.h"
#include "engine/log/q_log.h"
#include "engine/resources/batch_manager.h"
#include "engine/ui/game_ui_manager.h"
#include "engine/ui/plugin_static_function.h"
#include "engine/ui/raw_texture_manager.h"
#include "engine/ui/ugui_atlas.h"
#include "engine/ui/ugui_atlas_manager.h"
#include "engine/ui/ugui_panel.h"
#include "engine/ui/ugui_ref_counter.h"
#include "engine/ui/ui_object_util.h"
#include "host/assets/asset_types.h"
#include "host/assets/font.h"
#include "host/log/host_log.h"
#include "host/render/texture.h"

namespace orv {

namespace {

// "dir/name.ext" -> "name".
std::string FileStem(const std::string& path) {
  // Without a slash, find_last_of gives npos and npos + 1 wraps to 0, so the whole text is taken
  // as the name.
  std::string name = path.substr(path.find_last_of('/') + 1);
  // Only the last extension goes: "a.b.assetpk" gives "a.b".
  if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
  return name;
}

std::string BundleRoot() { return "/assetbundle/" + CommonProxy::GetOsType(); }

}  // namespace

UIResourceManager::UIResourceManager() {
  m_UIResources = host::SceneObject::Create("UIResourceManager");
  host::Object::DontDestroyOnLoad(m_UIResources);
}

UIResourceManager::~UIResourceManager() {
  if (m_UIResources) host::Object::DestroyImmediate(m_UIResources);
}

UIResourceManager& UIResourceManager::Instance() {
  if (!instance_) CreateInstance();
  return *instance_;
}

void UIResourceManager::CreateInstance() {
  QLog::Log("UIResourceManager Init");
  if (!instance_) instance_.reset(new UIResourceManager());
  // The hooks capture this bare pointer, which does not keep the manager alive, so DestroyInstance
  // has to clear them before it drops the instance.
  UIResourceManager* self = instance_.get();
  UGUIResCommon& common = UGUIResCommon::Instance();
  common.GetAtlas = [self](const std::shared_ptr<host::SceneObject>& obj, const std::string& name,
                           voidDelegate fun) { return self->GetAtlas(obj, name, std::move(fun)); };
  common.GetIcon = [self](const std::shared_ptr<UGUITexture>& widget, const std::string& texname,
                          const std::string& set, voidDelegate fun) {
    self->GetIcon(widget, texname, set, std::move(fun));
  };
  common.GetFont = [self](const std::string& name, voidDelegate fun) {
    return self->GetFont(name, std::move(fun));
  };
  // Listed after the hooks' holder, so the engine reset takes the hooks back before dropping it.
  InstanceRegistry::Register(&DestroyInstance);
}

void UIResourceManager::DestroyInstance() {
  InstanceRegistry::Forget(&DestroyInstance);
  if (!instance_) return;
  // The holder of the hooks may be gone by now, hence the test for null.
  if (auto* common = UGUIResCommon::GetInstance()) {
    common->GetAtlas = nullptr;
    common->GetIcon = nullptr;
    common->GetFont = nullptr;
  }
  // This drops only the static reference. A caller that still holds the result of SharedInstance
  // keeps the object alive, and the destructor runs when the last reference goes.
  instance_.reset();
  uiAssetsDependencies.reset();
  atlasloading.clear();
}

std::shared_ptr<host::Transform> UIResourceManager::UIResourcesTransform() const {
  return m_UIResources ? m_UIResources->transform() : nullptr;
}

// ---- Paths and batches ---------------------------------------------------------------------

std::string UIResourceManager::GetAtlasPath(const std::string& name) {
  return "/gui/atlas/" + name + ".assetpk";
}

// "bag" gives "/gui/icon/bag/bag.assetpk": the set is a folder and its bundle repeats the name,
// which lets IconKeyOf get the set back from the path.
std::string UIResourceManager::GetIconPath(const std::string& name) {
  const auto slash = name.find_last_of('/');
  const std::string last = slash == std::string::npos ? name : name.substr(slash);
  return "/gui/icon/" + name + "/" + last + ".assetpk";
}

std::string UIResourceManager::GetFontPath(const std::string& name) {
  return "/gui/font/" + name + ".assetpk";
}

std::string UIResourceManager::IconKeyOf(const std::string& bundle_path) {
  std::string path = bundle_path;
  const std::string root = BundleRoot();
  // rfind from position 0 can match only at the start, so this is a prefix test; a path that comes
  // without the root stays unchanged.
  if (path.rfind(root, 0) == 0) path.erase(0, root.size());
  // The fourth part begins after the third "/".
  size_t at = 0;
  // For "/gui/icon/bag/bag.assetpk" the slashes at 0, 4 and 9 move the start to 1, 5 and then 10.
  // The last slash is at 13, so the key is the 3 characters from 10: "bag".
  for (int i = 0; i < 3; ++i) {
    at = path.find('/', at);
    if (at == std::string::npos) return {};
    ++at;
  }
  const size_t last = path.find_last_of('/');
  // In "/gui/icon/x.assetpk" the last slash (9) lies before the start (10); without this test the
  // unsigned length would wrap around.
  if (last == std::string::npos || last < at) return {};
  return path.substr(at, last - at);
}

UIResourceManager::BatchPtr UIResourceManager::AddWWWLoaderQueueToBatch(
    const std::string& MainAssetUrl, const std::vector<std::string>& dependes,
    WWWLoaderBatch::BatchComplete fun, AssetPRI assetPRIType, std::any param) {
  // With an empty URL or no batch manager the result is null and fun is not called from here.
  if (MainAssetUrl.empty()) return nullptr;
  BatchManager* batches = BatchManager::instance();
  if (batches == nullptr) return nullptr;
  std::string main = MainAssetUrl;
  // Only the file name is put in lower case, not its folders: "/gui/ui/BagPanel.assetpk" becomes
  // "/gui/ui/bagpanel.assetpk". Dependency paths are used exactly as passed in.
  const size_t slash = main.find_last_of('/') + 1;
  std::transform(main.begin() + static_cast<long>(slash), main.end(),
                 main.begin() + static_cast<long>(slash),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  BatchPtr batch = batches->CreateBatchLoader(std::move(fun), nullptr, true);
  // The list gets exactly one element, an empty any if the caller has nothing to pass. It is set
  // before the first loader is added because a completion can run before this method returns, and
  // LoadWindowEnd reads slot 0.
  batch->batchParams().assign(1, std::move(param));
  batch->SetBatchName("UIResourceManager " + main);
  const std::string root = BundleRoot();
  // The main asset is queued first and with the caller's priority, while its dependencies are
  // queued with DownloadPRI_Layout.
  batches->AddDependentLoaderToBatch(batch, root + main, nullptr, assetPRIType, false);
  for (const std::string& dep : dependes)
    batches->AddDependentLoaderToBatch(batch, root + dep, nullptr, AssetPRI::DownloadPRI_Layout,
                                       false);
  batch->CmpInsertElementToBatch();
  return batch;
}

// ---- Windows -------------------------------------------------------------------------------

void UIResourceManager::LoadWindow(const std::shared_ptr<StaticWindow>& window) {
  // Serves the window from its cached template at once, or requests its bundle. The throws below
  // are caught in this method, so the window learns of them through its own LoadWindowError and
  // the caller sees no exception.
  try {
    const std::string& name = window->LayoutName;
    auto entry = mWindowTemplate.find(name);
    if (entry != mWindowTemplate.end() && host::Alive(entry->second.windowObj)) {
      // An entry kept with -1 stays that way even if a later window asks for a finite time;
      // otherwise the latest window's TimeOut counts.
      if (entry->second.timeOut != -1) entry->second.timeOut = window->TimeOut;
      entry->second.startTime = UIClockNow();
      // The local copy keeps the template object referenced during the callback, even if the
      // callback leads to the entry being removed from the map.
      std::shared_ptr<host::SceneObject> templ = entry->second.windowObj;
      if (auto manager = GameUIManager::Instance()) manager->LoadWindowCallBack(templ, name);
      return;
    }
    if (entry != mWindowTemplate.end()) {
      // The entry has no live object, either because its load is still pending or because the
      // object was destroyed. Its clock starts again and the bundle is requested below.
      entry->second.startTime = UIClockNow();
    } else {
      // The new entry has no object yet; LoadWindowEnd supplies it. Until then it ages like the
      // others, so TryUnloadUIResouce can drop it before the bundles arrive.
      WindowTemplateInfo info;
      info.windowName = name;
      info.timeOut = window->TimeOut;
      info.startTime = UIClockNow();
      mWindowTemplate.emplace(name, std::move(info));
    }
    if (!uiAssetsDependencies) throw std::runtime_error("the UI dependency table is not read");
    if (name.empty()) throw std::runtime_error("the window has no layout name");
    DependenciesInfo& deps = uiAssetsDependencies->Get(name);
    // Only what the registries lack is requested: if a layout needs atlases A and B and A is
    // registered, the batch holds the window bundle and B.
    std::vector<std::string> paths;
    for (const std::string& atlas : deps.GetDependencies(DependenciesType::Atlas))
      if (!UGUIAtlasManager::Instance().CheckAtlasIsHas(atlas))
        paths.push_back(GetAtlasPath(atlas));
    for (const std::string& icon : deps.GetDependencies(DependenciesType::Icon))
      if (!RawTextureManager::Instance().Check(icon)) paths.push_back(GetIconPath(icon));
    // The window travels in the batch's parameter slot and must be stored as exactly this
    // shared_ptr type, since LoadWindowEnd asks for that type when it reads it back.
    AddWWWLoaderQueueToBatch(
        "/gui/ui/" + name + ".assetpk", paths,
        [this](const BatchPtr& batch) { LoadWindowEnd(batch); }, AssetPRI::DownloadPRI_Layout,
        std::any(window));
  } catch (const std::exception& e) {
    QLog::LogWarning("[Key path: err happens! show window] LoadWindow Exception: {0}", e.what());
    window->LoadWindowError(std::string("LoadWindow Exception: ") + e.what());
  }
}

void UIResourceManager::LoadWindowError(const std::shared_ptr<StaticWindow>& window) {
  if (window) window->LoadWindowError("load error");
}

void UIResourceManager::LoadWindowEnd(const BatchPtr& batch) {
  // The tests come in a fixed order: a window to report to, a load that was not broken off, a
  // valid batch. Only after them are objects made from the loaders.
  std::shared_ptr<StaticWindow> window;
  if (!batch->batchParams().empty()) {
    // Given a pointer, any_cast returns null for an empty slot or another type instead of
    // throwing, so such a batch ends in the branch for a missing window.
    if (auto* w = std::any_cast<std::shared_ptr<StaticWindow>>(&batch->batchParams()[0]))
      window = *w;
  }
  if (!window) {
    WWWLoaderBatch::ClearBatch(batch);
    if (BatchManager* batches = BatchManager::instance())
      batches->TryReleaseBatchImmediate(batch, false);
    return;
  }
  if (window->loadingState == LoadingState::BreakLoading) {
    WWWLoaderBatch::ClearBatch(batch);
    return;
  }
  if (!WWWLoaderBatch::CheckBatchValid(batch)) {
    window->LoadWindowError("its bundles did not load");
    return;
  }
  try {
    if (batch->totalDependentAssetNumInQueue() == 0) {
      batch->SetBatchRefCount(batch->BatchRefCount() - 1);
    } else {
      const std::string name = window->LayoutName;
      auto entry = mWindowTemplate.find(name);
      // Two requests for one layout can both be under way. The one that ends second finds the
      // template in place and reuses it, so no second copy is instantiated.
      if (entry != mWindowTemplate.end() && host::Alive(entry->second.windowObj)) {
        entry->second.timeOut = window->TimeOut;
        entry->second.startTime = UIClockNow();
        std::shared_ptr<host::SceneObject> templ = entry->second.windowObj;
        if (auto manager = GameUIManager::Instance()) manager->LoadWindowCallBack(templ, name);
      } else {
        m_TempAtlas.clear();
        std::shared_ptr<host::SceneObject> templ;
        // The folder in a loader's URL decides how it is treated: atlas, icon set, or otherwise
        // the window template itself.
        for (const LoaderPtr& loader : batch->dependentLoaderQueue()) {
          if (!loader || loader->url().empty()) continue;
          const std::string& url = loader->url();
          const std::string stem = FileStem(url);
          if (url.find("/atlas/") != std::string::npos) {
            InstantiateUIResource(loader, stem, m_TempAtlas, 0);
          } else if (url.find("/icon/") != std::string::npos) {
            // Tested again although LoadWindow did so, because another batch may have registered
            // the set while this one was loading. The empty texname turns off the check for one
            // particular texture.
            if (!RawTextureManager::Instance().Check(stem))
              InstantiateIconResource(loader, stem, "");
          } else if (!loader->resultError()) {
            if (auto copy = loader->LoadByInstantiate(stem)) {
              copy->SetName(WithoutClone(copy->name()));
              templ = copy;
            }
          }
        }
        // Atlases are put in the registry before the template is handed to the window manager
        // below, so they are there when its callback runs.
        UGUIAtlasManager::Instance().CacheAtlasList(m_TempAtlas);
        if (!templ) {
          QLog::Log(
              "[Key path: err happens! show window] load window end , but cant Instantiate "
              "window! window name:{0}",
              name);
          // The collected atlases and the batch are let go before the window is told, since
          // LoadWindowError is the last step on this path.
          m_TempAtlas.clear();
          WWWLoaderBatch::ClearBatch(batch);
          if (BatchManager* batches = BatchManager::instance())
            batches->TryReleaseBatchImmediate(batch, true);
          atlasloading.clear();
          window->LoadWindowError("its bundle holds no template " + name);
          return;
        }
        // The entry made by LoadWindow may have expired in the meantime. The index operator then
        // creates a blank one, recognised by its empty windowName, and its name and keep time are
        // filled in again.
        auto& info = mWindowTemplate[name];
        if (info.windowName.empty()) {
          info.windowName = name;
          info.timeOut = window->TimeOut;
        }
        info.windowObj = templ;
        auto manager = GameUIManager::Instance();
        if (manager) PluginStaticFunction::SetParent(templ, manager->UITamplate(), false, true);
        templ->SetName(name);
        info.startTime = UIClockNow();
        // The panel component is what UnLoadPanelRes uses later to give up the template's atlases
        // and icons.
        if (!templ->GetComponent<UGUIPanel>()) templ->AddComponent<UGUIPanel>();
        // A stored template stays inactive; TryUnloadUIResouce switches it on again just before
        // taking it apart.
        templ->SetActive(false);
        if (manager) manager->LoadWindowCallBack(templ, name);
      }
      // The list is a member, so its shared pointers must be dropped here, or they would hold
      // these atlases until the next window load.
      m_TempAtlas.clear();
      WWWLoaderBatch::ClearBatch(batch);
      if (BatchManager* batches = BatchManager::instance())
        batches->TryReleaseBatchImmediate(batch, true);
    }
  } catch (const std::exception& e) {
    QLog::LogWarning("[Key path: err happens! show window] LoadWindowEnd Exception: {0}", e.what());
    window->LoadWindowError(std::string("LoadWindowEnd Exception: ") + e.what());
  }
  atlasloading.clear();
}

// ---- Atlases, icons, fonts -----------------------------------------------------------------

void UIResourceManager::InstantiateUIResource(const LoaderPtr& loader, const std::string& atlasName,
                                              AtlasList& list, int hold_cache) {
  // Makes one atlas from a loaded bundle and appends it to the list; registering it is left to the
  // caller through CacheAtlasList. Failures are logged and not passed on, so a bad atlas does not
  // stop the loop in LoadWindowEnd.
  try {
    UGUIAtlasManager& atlases = UGUIAtlasManager::Instance();
    if (atlases.CheckAtlasIsHas(atlasName)) return;
    if (!loader) {
      QLog::LogWarning(
          "[Key path: err happens! show window] In ResourceInstantiateComplete loader = null");
      return;
    }
    auto asset = std::dynamic_pointer_cast<host::SceneObject>(
        loader->Load(atlasName, host::AssetKind::Template));
    if (!asset)
      throw std::runtime_error("bundle " + loader->url() + " holds no atlas " + atlasName);
    // The asset's own name can differ from the requested one, so the registry is asked a second
    // time before a copy is made.
    if (atlases.CheckAtlasIsHas(asset->name())) {
      loader->UnLoad(false);
      return;
    }
    std::shared_ptr<host::SceneObject> copy = host::Object::Instantiate(asset);
    PluginStaticFunction::SetParent(copy, UIResourcesTransform(), false, true);
    auto atlas = copy->GetComponent<UGUIAtlas>();
    if (atlas) copy->SetName(atlas->m_AtlasName);
    // A bundle names each asset once, so the texture may also come as the atlas's own (its
    // template data names a texture of the bundle).
    auto texture = std::dynamic_pointer_cast<host::Texture2D>(
        loader->Load(atlasName, host::AssetKind::Texture));
    // The bundle's separate texture comes first, and the one the atlas already refers to is the
    // fallback. With neither, nothing is added to the list.
    if (!texture && atlas) texture = atlas->texture;
    if (atlas && texture) {
      // The preload passes -1 and window loads pass 0; UnReloadAssets later replaces the mark with
      // 0.
      if (hold_cache == -1) atlas->CacheTime = -1;
      atlas->texture = texture;
      list.push_back(atlas);
    }
  } catch (const std::exception& e) {
    QLog::LogWarning("InstantiateUIResource error {0}", e.what());
  }
}

void UIResourceManager::InstantiateIconResource(const LoaderPtr& loader,
                                                const std::string& assetName,
                                                const std::string& texname) {
  if (!loader || !loader->assetBundle()) return;
  // The registry key comes from the bundle's URL, so all textures of the bundle are filed under
  // its set name.
  const std::string key = IconKeyOf(loader->url());
  const auto& assets = loader->LoadAll();
  RawTextureManager& registry = RawTextureManager::Instance();
  try {
    // Assets that are not textures are skipped by the cast.
    for (const auto& asset : assets)
      if (auto texture = std::dynamic_pointer_cast<host::Texture2D>(asset))
        registry.Cache(key, texture);
    if (!texname.empty() && !registry.Check(key, texname))
      QLog::LogError("What????????????????????? {0}", assets.size());
  } catch (const std::exception& e) {
    QLog::LogError("{0} => {1}", loader->url(), e.what());
  }
  // Standing after the catch, this also runs when caching a texture has thrown.
  loader->UnLoad(false);
}

void UIResourceManager::InstantiateFontResource(const LoaderPtr& loader) {
  if (!loader) return;
  const auto& assets = loader->LoadAll();
  if (assets.empty() || !assets.front()) return;
  UGUIResCommon& common = UGUIResCommon::Instance();
  // The font is filed under the name of the bundle's first asset, not under the requested name.
  // GetFont looks up the requested name, so the two must agree for the font to be found.
  const std::string name = assets.front()->name();
  if (common.fonts.count(name) != 0) return;
  auto font = std::dynamic_pointer_cast<host::Font>(assets.front());
  if (font) font->RequestCharactersInTexture(UGUIResCommon::FontNamleAll);
  common.fonts[name] = font;
}

std::shared_ptr<UGUIAtlas> UIResourceManager::GetAtlas(const std::shared_ptr<host::SceneObject>&,
                                                       const std::string& name, voidDelegate fun) {
  // Returns the atlas at once if it is registered. Otherwise it returns null and starts a load,
  // and the caller has to ask again when fun runs.
  if (name.empty()) {
    QLog::Log("[Key path: err happens!] want to get empty atlas stack:{0}",
              UIHelper::GetStackTraceModelName());
    if (fun) fun();
    return nullptr;
  }
  if (auto atlas = UGUIAtlasManager::Instance().GetAtlas(name)) {
    if (fun) fun();
    return atlas;
  }
  AddWWWLoaderQueueToBatch(
      GetAtlasPath(name), {},
      [this, name, fun](const BatchPtr& batch) {
        // No dependencies were requested, so the front loader is the atlas bundle itself.
        if (!batch->dependentLoaderQueue().empty()) {
          AtlasList made;
          InstantiateUIResource(batch->dependentLoaderQueue().front(), name, made, 0);
          UGUIAtlasManager::Instance().CacheAtlasList(made);
        }
        // Called after the atlas is registered, so a GetAtlas from inside it can succeed. It is
        // also called when the load failed, so it is no proof that the atlas exists.
        if (fun) fun();
        batch->SetBatchRefCount(batch->BatchRefCount() - 1);
        WWWLoaderBatch::ClearBatch(batch);
      },
      AssetPRI::DownloadPRI_Layout, std::any());
  return nullptr;
}

void UIResourceManager::GetIcon(const std::shared_ptr<UGUITexture>&, const std::string& texname,
                                const std::string& assetName, voidDelegate fun) {
  if (texname.empty() || assetName.empty()) {
    QLog::Log("[Key path: err happens!] want to get empty texture stack:{0}",
              UIHelper::GetStackTraceModelName());
    if (fun) fun();
    return;
  }
  // This asks for one texture within the set, whereas the completion below asks only whether the
  // set is there, so a set registered meanwhile is not instantiated twice.
  if (RawTextureManager::Instance().Check(assetName, texname)) {
    if (fun) fun();
    return;
  }
  BatchPtr batch = AddWWWLoaderQueueToBatch(
      GetIconPath(assetName), {},
      [this, assetName, texname, fun](const BatchPtr& done) {
        if (!RawTextureManager::Instance().Check(assetName) &&
            !done->dependentLoaderQueue().empty())
          InstantiateIconResource(done->dependentLoaderQueue().front(), assetName, texname);
        if (fun) fun();
        done->SetBatchRefCount(done->BatchRefCount() - 1);
        WWWLoaderBatch::ClearBatch(done);
        if (BatchManager* batches = BatchManager::instance())
          batches->TryReleaseBatchImmediate(done, true);
      },
      AssetPRI::DownloadPRI_Layout, std::any());
  // The batch can be null, or its completion may have run inside the call above; the name is set
  // only on a batch whose event is still to come.
  if (batch && !batch->flagBatchEventHasCalled())
    batch->SetBatchName(BundleRoot() + GetIconPath(assetName));
}

std::shared_ptr<host::Font> UIResourceManager::GetFont(const std::string& name, voidDelegate fun) {
  if (name.empty()) {
    QLog::Log("[Key path: err happens!] want to get empty font stack:{0}",
              UIHelper::GetStackTraceModelName());
    if (fun) fun();
    return nullptr;
  }
  UGUIResCommon& common = UGUIResCommon::Instance();
  // A name registered without a font (its bundle's first asset was none) answers at once too.
  if (common.fonts.count(name) != 0) {
    if (fun) fun();
    return common.GetFontInstacne(name);
  }
  AddWWWLoaderQueueToBatch(
      GetFontPath(name), {},
      [this, fun](const BatchPtr& batch) {
        // The font is registered before fun runs, so a repeated GetFont with the same name can
        // then be answered from the registry.
        if (!batch->dependentLoaderQueue().empty())
          InstantiateFontResource(batch->dependentLoaderQueue().front());
        if (fun) fun();
        batch->SetBatchRefCount(batch->BatchRefCount() - 1);
      },
      AssetPRI::DownloadPRI_High, std::any());
  return nullptr;
}

// ---- Unloading and reload ------------------------------------------------------------------

void UIResourceManager::TryUnloadUIResouce(bool force) {
  const float now = UIClockNow();
  // With a rate of 1.0 and a last pass at 10, a call at 11 still returns here and one at 11.1 goes
  // on. A forced call skips the wait but also resets the clock.
  if (!force && now - mLastTickTime <= AtlasRemoveRepeatrate) return;
  mLastTickTime = now;
  try {
    // Atlases are released before templates are examined, so one that loses its last user through
    // a template dropped below is not seen by this call until a later pass.
    UGUIAtlasManager::Instance().ReleaseNoneRefAtlases();
    for (auto it = mWindowTemplate.begin(); it != mWindowTemplate.end(); ++it) {
      WindowTemplateInfo& info = it->second;
      // With a timeOut of 20 and a start at 100, the template is kept at 120 and dropped at 120.5.
      if (info.timeOut == -1 || now - info.startTime <= info.timeOut) continue;
      if (host::Alive(info.windowObj)) {
        info.windowObj->SetActive(true);
        UnLoadPanelRes(info.windowObj);
        host::Object::DestroyImmediate(info.windowObj);
      }
      mWindowTemplate.erase(it);
      // Erasing invalidates both the iterator and info, so the loop must end here. One pass
      // therefore removes at most one template, and further expired ones wait for later passes.
      break;
    }
    UGUIRefCounter::Instance().TryUnLoadRes();
  } catch (const std::exception& e) {
    QLog::LogWarning("TryUnloadUIResouce error {0}", e.what());
  }
}

void UIResourceManager::UnLoadPanelRes(const std::shared_ptr<host::SceneObject>& templ) {
  auto panel = templ->GetComponent<UGUIPanel>();
  // The caller passes a live template. If it has no panel, one is added just so that the release
  // calls below have something to run on.
  if (!panel) panel = templ->AddComponent<UGUIPanel>();
  if (!panel) return;
  panel->RelievePanelAtlas();
  panel->RelievePanelIcons();
  panel->UnLockRes();
}

void UIResourceManager::Reload() {
  for (auto& [name, info] : mWindowTemplate)
    if (host::Alive(info.windowObj)) info.windowObj->transform()->SetParent(nullptr, false);
  // Emptied before the forced pass, so that pass finds no templates and deals only with atlases
  // and counted references.
  mWindowTemplate.clear();
  TryUnloadUIResouce(true);
  ReloadSetting();
}

void UIResourceManager::ReloadSetting() {
  QLog::Log("UIResourceManager Reload Setting");
  uiAssetsDependencies = AssetsDependencies::ReadWithVersion(AssetsDependencies::UISettingPath());
}

// ---- Preload -------------------------------------------------------------------------------

void UIResourceManager::AssetsReload(const host::lua::TableRef& luaTable) {
  if (!luaTable) return;
  std::vector<std::string> items;
  lua_State* L = luaTable.state();
  // The stack height is saved here and restored after the loop, so the Lua caller finds its stack
  // unchanged.
  const int top = lua_gettop(L);
  luaTable.Push(L);
  const int n = static_cast<int>(lua_objlen(L, -1));
  for (int i = 1; i <= n; ++i) {
    lua_rawgeti(L, -1, i);
    // lua_type is compared directly because lua_isstring also accepts numbers. The text is copied
    // before the pop, as Lua guarantees the pointer only while the value is on the stack.
    if (lua_type(L, -1) == LUA_TSTRING) items.emplace_back(lua_tostring(L, -1));
    lua_pop(L, 1);
  }
  lua_settop(L, top);
  AssetsReloadList(std::move(items));
}

void UIResourceManager::AssetsReloadList(std::vector<std::string> items) {
  CommonProxy::StartYieldletFunc(PreloadRoutine(std::move(items)));
}

// The list is taken by value so that the coroutine owns it; a reference to the caller's vector
// would dangle after the first suspension.
host::Routine UIResourceManager::PreloadRoutine(std::vector<std::string> items) {
  for (const std::string& item : items) {
    // "gui/ui/bag" becomes "/gui/ui/bag.assetpk", which goes to the window manager as "bag".
    // Anything outside "/gui/ui/" is loaded as a plain batch.
    const std::string path = "/" + item + ".assetpk";
    if (path.find("/gui/ui/") != std::string::npos) {
      // Raised before use, so each preloaded window gets its own id and the first one, from the
      // initial 999, is 1000.
      ++CacheID;
      if (auto manager = GameUIManager::Instance())
        manager->ShowCacheWindow(FileStem(path), CacheID, -1, false);
    } else {
      AddWWWLoaderQueueToBatch(
          path, {}, [this](const BatchPtr& batch) { ReloadAssetsEnd(batch); },
          AssetPRI::DownloadPRI_Layout, std::any());
    }
    co_await CommonProxy::EndForFrame;
  }
}

void UIResourceManager::ReloadAssetsEnd(const BatchPtr& batch) {
  // Only atlas and font bundles are turned into objects here. The try sits inside the loop, so an
  // atlas that throws is logged and the remaining loaders are still handled.
  for (const LoaderPtr& loader : batch->dependentLoaderQueue()) {
    if (!loader) continue;
    const std::string& url = loader->url();
    if (url.find("/atlas/") != std::string::npos) {
      const std::string name = FileStem(url);
      try {
        // A name is listed once however often it is preloaded, and it is listed before the atlas
        // is made, so a failed one is in the list too.
        if (std::find(EngineReloadAssets.begin(), EngineReloadAssets.end(), name) ==
            EngineReloadAssets.end())
          EngineReloadAssets.push_back(name);
        AtlasList made;
        // An atlas that is already registered keeps its CacheTime, because InstantiateUIResource
        // returns before it writes the -1.
        InstantiateUIResource(loader, name, made, -1);
        UGUIAtlasManager::Instance().CacheAtlasList(made);
      } catch (const std::exception& e) {
        host::HostLog::LogError(url + " ==== " + e.what());
      }
    } else if (url.find("/font/") != std::string::npos) {
      InstantiateFontResource(loader);
    }
  }
  batch->SetBatchRefCount(batch->BatchRefCount() - 1);
}

void UIResourceManager::UnReloadAssets(float) {
  // Names whose atlas is no longer registered are passed over, and the list itself is not emptied.
  for (const std::string& name : EngineReloadAssets)
    if (auto atlas = UGUIAtlasManager::Instance().GetAtlas(name)) atlas->CacheTime = 0;
}

// ---- Reference modifiers -------------------------------------------------------------------

void UIResourceManager::ReferenceAppendModifer(const std::shared_ptr<host::Object>& referenceObj,
                                               const std::shared_ptr<UGUIAtlas>& atlas) {
  if (!referenceObj || !atlas) return;
  // The index operator creates the entry on first use; an empty name marks it as new and still to
  // be filled in.
  auto& info = m_AtlasRefrenceInfo[atlas->m_AtlasName];
  if (info.name.empty()) {
    info.name = atlas->m_AtlasName;
    info.refObject = atlas;
  }
  const int id = referenceObj->GetInstanceID();
  // Objects are told apart by instance id, so appending the same one twice leaves the count at 1.
  const bool listed = std::any_of(info.m_Tuples.begin(), info.m_Tuples.end(),
                                  [id](const auto& pair) { return pair.first == id; });
  if (!listed) info.m_Tuples.emplace_back(id, referenceObj);
  info.count = static_cast<int>(info.m_Tuples.size());
}

void UIResourceManager::ReferenceRmModifer(const std::shared_ptr<host::Object>& referenceObj,
                                           const std::shared_ptr<UGUIAtlas>& atlas) {
  if (!referenceObj || !atlas) return;
  auto it = m_AtlasRefrenceInfo.find(atlas->m_AtlasName);
  if (it == m_AtlasRefrenceInfo.end()) return;
  auto& tuples = it->second.m_Tuples;
  const int id = referenceObj->GetInstanceID();
  auto pair =
      std::find_if(tuples.begin(), tuples.end(), [id](const auto& p) { return p.first == id; });
  if (pair != tuples.end()) tuples.erase(pair);
  it->second.count = static_cast<int>(tuples.size());
  // With two users, removing the first leaves a count of 1 and changes nothing else. Removing the
  // second gives 0, which stamps the atlas with the current time and drops the entry; the iterator
  // is invalid from then on.
  if (it->second.count == 0) {
    atlas->CacheTime = UIClockNow();
    m_AtlasRefrenceInfo.erase(it);
  }
}

}  // namespace orv
