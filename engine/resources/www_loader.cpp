/*
 * Carries one bundle from its path to loaded assets and reports the outcome. LoadResThroughWWW
 * first downloads an outdated file if downloads are on, then StartLoadRes picks the blocking or
 * the routine load; both end in WWWLoaderCallbacks on success or in Fail on error. Listeners can
 * release the loader while they run, so the code captures generation_ before calling out and stops
 * once it has changed. The bundle itself is reached through assetBundle(), which also collects the
 * result of a finished request.
 */
#include "engine/resources/www_loader.h"

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/plinth_interface_adapter.h"
#include "engine/log/q_log.h"
#include "engine/resources/batch_manager.h"
#include "engine/resources/down_res_info.h"
#include "engine/resources/res_service.h"
#include "host/scene/scene_object.h"

namespace orv {
namespace {

std::shared_ptr<BundleResSource>& InstalledSource() {
  static std::shared_ptr<BundleResSource> source;
  return source;
}

// QLog.LuaLog with composite arguments.
template <typename... A>
void LuaLogf(int level, std::string_view content, A&&... args) {
  std::string text, error;
  if (!QLog::Format(content, MakeLogArgs(std::forward<A>(args)...), &text, &error))
    text = std::string(content);
  QLog::LuaLog(level, text);
}

}  // namespace

BundleResSource::LoadInfo BundleResSource::GetResLoadInfo(const std::string& path) {
  ResLoadInfo res = ResService::Instance().GetResLoadInfo(path);
  LoadInfo info;
  info.exist = res.Exist();
  if (info.exist) info.path_for_loadfromfile = res.GetPathForLoadfromfile();
  info.text = res.ToString();
  return info;
}

bool BundleResSource::CheckIsNeedUpdate(const std::string& path) {
  return ResService::Instance().CheckIsNeedUpdate(path);
}

void BundleResSource::CreateNewLoadQuest(const std::string& path, int priority, DownloadDone done) {
  ResService::Instance().CreateNewLoadQuest(path, priority,
                                            [done = std::move(done)](const DownResInfo& info) {
                                              if (done)
                                                done(info.Result == DownloadResult::SUCCESS);
                                            });
}

std::optional<std::vector<uint8_t>> BundleResSource::ReadFileWithVersion(const std::string& path) {
  return ResService::Instance().ReadFileWithVersion(path);
}

// The reference is borrowed: Install may destroy the previous source, so fetch it anew rather than
// storing it.
BundleResSource& BundleResSource::Current() {
  static BundleResSource fallback;
  auto& s = InstalledSource();
  return s ? *s : fallback;
}

void BundleResSource::Install(std::shared_ptr<BundleResSource> source) {
  InstalledSource() = std::move(source);
}

std::shared_ptr<host::AssetBundle> WWWLoader::assetBundle() {
  // Picks up the bundle of a finished request on first demand and caches it. While the request is
  // still running, the result is null unless a bundle is already held.
  if (!mAssetBundle && mBundleRequest && mBundleRequest->isDone())
    mAssetBundle = mBundleRequest->assetBundle();
  return mAssetBundle;
}

void WWWLoader::SetWWWLoaderRefCount(int count) {
  // Releasing at 0 gives -1, which is logged and stored as 0, so the count stays non-negative.
  if (count < 0) {
    QLog::LogWarning("WWWLoader refcount small than zero, Check it!");
    count = 0;
  }
  mRefCount = count;
}

void WWWLoader::AddLoadCompleteCallBack(LoadCompleteCallBackUpLayer cb) {
  if (cb) mLoadCompleteCallBackUpLayer.push_back(std::move(cb));
}
void WWWLoader::AddResourceNotFoundCallBack(ResourceNotFoundCallBackUpLayer cb) {
  if (cb) mResourceNotFoundCallBack.push_back(std::move(cb));
}
void WWWLoader::AddBatchCallBack(LoadCompleteCallBackBatchLayer cb) {
  if (cb) mCurrLoadCompleteBatchCallBack.push_back(std::move(cb));
}

void WWWLoader::LoadResThroughWWW() {
  if (mAssetUrl.empty()) {
    LuaLogf(1, "LoadResThroughWWW got NULL URL.\n->Loader Name:[{0}]", name());
    SetLoadResult(AssetResult::Result_Error);
    return;
  }
  BundleResSource& source = BundleResSource::Current();
  if (CommonProxy::bPlayResDownload() && source.CheckIsNeedUpdate(mAssetUrl)) {
    // Copies: a listener may release this loader's batch.
    auto listeners = mResourceNotFoundCallBack;
    const uint32_t gen = generation_;
    for (auto& cb : listeners) {
      if (gen != generation_) return;
      cb(mAssetUrl);
    }
    if (gen != generation_) return;
    if (debugLoading) QLog::Log("======> Loading Res:LoadResThroughWWW:{0}", mAssetUrl);
    if (auto* mgr = BatchManager::instance()) {
      mgr->SetwwwDownloadingAssetCnt(mgr->wwwDownloadingAssetCnt() + 1);
    }
    // Set before the quest is created, because the callback ignores loaders without this flag and
    // EndDownloading uses it to give the count back once.
    downloading_ = true;
    std::weak_ptr<WWWLoader> self = std::static_pointer_cast<WWWLoader>(shared_from_this());
    source.CreateNewLoadQuest(mAssetUrl, static_cast<int>(mPRIType), [self, gen](bool success) {
      auto loader = self.lock();
      // A download of an earlier rental: Reset already gave its count back.
      if (!loader || loader->generation_ != gen || !loader->downloading_) return;
      loader->EndDownloading();
      loader->downloadDelegate(success);
    });
    return;
  }
  StartLoadRes();
}

void WWWLoader::downloadDelegate(bool success) {
  if (success) {
    StartLoadRes();
    return;
  }
  QLog::Log("Download Resource Failed: {0}", mAssetUrl);
  SetLoadResult(AssetResult::Result_Error);
}

void WWWLoader::StartLoadRes() {
  if (mPRIType == AssetPRI::DownloadPRI_Layout) {
    LoadFromFile();
    return;
  }
  host::RoutineHandle h = StartRoutine(YieldletLoadAssetBundleAsync(generation_));
  (void)h;
}

void WWWLoader::DropRequest() {
  if (!mBundleRequest) return;
  // A finished bundle that the loader already holds in mAssetBundle is left alone; only one never
  // collected is unloaded here.
  if (mBundleRequest->isDone()) {
    if (mBundleRequest->assetBundle() && mBundleRequest->assetBundle() != mAssetBundle)
      mBundleRequest->assetBundle()->Unload(false);
  } else {
    // Still running: its bundle is unloaded when it arrives, since nobody will take it.
    mBundleRequest->OnCompleted([](host::AsyncOperation& op) {
      auto& req = static_cast<host::AssetBundleCreateRequest&>(op);
      if (req.assetBundle()) req.assetBundle()->Unload(true);
    });
  }
  mBundleRequest.reset();
}

void WWWLoader::LoadFromFile() {
  if (mAssetUrl.empty()) {
    QLog::LogError("LoadFromFile: Assetbundle path is null!!");
    SetLoadResult(AssetResult::Result_Error);
    return;
  }
  if (mBundleRequest) {
    // With a finished request, UnLoad collects and unloads its bundle and clears the request,
    // leaving DropRequest nothing to do. With one still running and no bundle held, UnLoad returns
    // early and DropRequest arranges the late unload.
    UnLoad(false);
    DropRequest();
  }
  BundleResSource::LoadInfo info = BundleResSource::Current().GetResLoadInfo(mAssetUrl);
  if (info.exist) {
    if (debugLoading) QLog::Log("======> Loading Res:LoadFromFile:{0}", mAssetUrl);
    mAssetBundle = host::AssetBundle::LoadFromFile(info.path_for_loadfromfile);
    if (mAssetBundle) {
      // The state is final before the callbacks run, because batches test isDone() and
      // resultError() from inside them.
      mUnLoaded = false;
      mIsDone = true;
      mLoadResult = AssetResult::Result_Succeed;
      WWWLoaderCallbacks();
      return;
    }
    LuaLogf(1, "Load resource from file failed, but resource exist\n->URL:[{0}]", mAssetUrl);
  } else {
    LuaLogf(1, "Load resource from file failed.\n->Resource Info:[{0}],\n->Other Info:[{1}]",
            info.text, "");
  }
  SetLoadResult(AssetResult::Result_Error);
}

host::Routine WWWLoader::YieldletLoadAssetBundleAsync(uint32_t gen) {
  if (mAssetUrl.empty()) {
    QLog::LogError("YieldletLoadAssetBundleAsync: Assetbundle path is null!!");
    SetLoadResult(AssetResult::Result_Error);
    co_return;
  }
  if (mBundleRequest) {
    UnLoad(false);
    DropRequest();
  }
  BundleResSource::LoadInfo info = BundleResSource::Current().GetResLoadInfo(mAssetUrl);
  if (!info.exist) {
    LuaLogf(3, "Load resource async failed 2.\n->Resource Info:[{0}],\n->Other Info:[{1}]",
            info.text, "");
    SetLoadResult(AssetResult::Result_Error);
    co_return;
  }
  auto request = host::AssetBundle::LoadFromFileAsync(info.path_for_loadfromfile);
  // Stored before the wait so that assetBundle() can collect the result and Reset can drop a
  // request still running.
  mBundleRequest = request;
  if (debugLoading) QLog::Log("======> Loading Res:YieldletLoadAssetBundleAsync:{0}", mAssetUrl);
  co_await std::static_pointer_cast<host::AsyncOperation>(request);
  // The routine ends with the rental (the object is deactivated), so this is a safeguard.
  if (gen != generation_ || mBundleRequest != request) co_return;
  if (request->isDone() && assetBundle()) {
    mUnLoaded = false;
    mLoadResult = AssetResult::Result_Succeed;
    mIsDone = true;
    WWWLoaderCallbacks();
  } else {
    LuaLogf(3, "Load resource async failed.\n->Resource Info:[{0}],\n->Other Info:[{1}]", info.text,
            "");
    SetLoadResult(AssetResult::Result_Error);
  }
}

// Only an error has side effects: it marks the load done and notifies. Success is merely stored,
// so the success paths set mIsDone and call WWWLoaderCallbacks themselves.
void WWWLoader::SetLoadResult(AssetResult result) {
  mLoadResult = result;
  if (result != AssetResult::Result_Error) return;
  Fail();
}

// Tells the manager and then the batches, but not the upper-layer load callbacks, which are
// reserved for success.
void WWWLoader::Fail() {
  // A failed load is done: its batches complete and find it in error (CheckBatchValid).
  mIsDone = true;
  auto self = std::static_pointer_cast<WWWLoader>(shared_from_this());
  const uint32_t gen = generation_;
  if (auto* mgr = BatchManager::instance()) mgr->OnOneWWWLoaderComplete(self);
  if (gen != generation_) return;
  auto batch_listeners = mCurrLoadCompleteBatchCallBack;
  for (auto& cb : batch_listeners) {
    if (gen != generation_) return;
    cb();
  }
}

// The manager hears first, then the users of this loader, then the batches, so a user's own
// callback has run before the batch listeners check for completion.
void WWWLoader::WWWLoaderCallbacks() {
  auto self = std::static_pointer_cast<WWWLoader>(shared_from_this());
  const uint32_t gen = generation_;
  if (auto* mgr = BatchManager::instance()) mgr->OnOneWWWLoaderComplete(self);
  if (gen != generation_) return;
  WWWLoaderUpLayerCB();
  if (gen != generation_) return;
  auto batch_listeners = mCurrLoadCompleteBatchCallBack;
  for (auto& cb : batch_listeners) {
    if (gen != generation_) return;
    cb();
  }
}

void WWWLoader::WWWLoaderUpLayerCB() {
  auto self = std::static_pointer_cast<WWWLoader>(shared_from_this());
  const uint32_t gen = generation_;
  // A copy, since a callback may add listeners or trigger Reset, which clears the list being
  // walked.
  auto listeners = mLoadCompleteCallBackUpLayer;
  for (auto& cb : listeners) {
    if (gen != generation_) return;
    cb(self);
  }
}

void WWWLoader::EndDownloading() {
  // Makes a second call harmless: the download callback and a later Reset both come here, yet the
  // count falls by one.
  if (!downloading_) return;
  downloading_ = false;
  if (auto* mgr = BatchManager::instance()) {
    mgr->SetwwwDownloadingAssetCnt(mgr->wwwDownloadingAssetCnt() - 1);
  }
}

void WWWLoader::Reset() {
  // Comes first, so that callbacks and listeners holding the old number are stale during the rest
  // of the cleanup.
  ++generation_;
  EndDownloading();
  StopAllRoutines();
  mLoadObjects.clear();
  // Runs before mAssetBundle is cleared, because DropRequest compares against it; otherwise a
  // bundle already collected would look unclaimed and be unloaded.
  DropRequest();
  mAssetBundle.reset();
  mAssetUrl.clear();
  mRefCount = 0;
  mLoaded = false;
  mIsDone = false;
  mUnLoaded = false;
  mLoadAllAfterSelfComplete = false;
  // Success is also the value before a load, so resultError() means something only together with
  // isDone().
  mLoadResult = AssetResult::Result_Succeed;
  mAssetType = AssetType::AssetType_AssetBundle;
  mPRIType = AssetPRI::DownloadPRI_Common;
  mParams.clear();
  mLoadCompleteCallBackUpLayer.clear();
  mResourceNotFoundCallBack.clear();
  mCurrLoadCompleteBatchCallBack.clear();
}

std::shared_ptr<host::Object> WWWLoader::Load(const std::string& name) {
  return PlinthInterfaceAdapter::Load(assetBundle(), name);
}

std::shared_ptr<host::Object> WWWLoader::Load(const std::string& name, host::AssetKind type) {
  return PlinthInterfaceAdapter::Load(assetBundle(), name, type);
}

std::shared_ptr<host::SceneObject> WWWLoader::LoadByInstantiate(const std::string& name) {
  auto original = std::dynamic_pointer_cast<host::SceneObject>(Load(name));
  if (!host::Alive(original)) return nullptr;
  return host::Object::Instantiate(original);
}

const std::vector<std::shared_ptr<host::Object>>& WWWLoader::LoadAll() {
  // The list is cached only once a bundle was present, so a call made too early is repeated later.
  // The returned reference is to the member, which UnLoad and Reset empty.
  if (mLoaded) return mLoadObjects;
  auto b = assetBundle();
  if (!b) return mLoadObjects;
  mLoadObjects = PlinthInterfaceAdapter::LoadAll(b);
  mLoaded = true;
  mUnLoaded = false;
  return mLoadObjects;
}

// The result stays with the request: mLoadObjects and mLoaded are untouched, so a later LoadAll
// loads for itself.
std::shared_ptr<host::AssetBundleRequest> WWWLoader::LoadAllAsync() {
  auto b = assetBundle();
  return b ? b->LoadAllAssetsAsync() : nullptr;
}

std::shared_ptr<host::SceneObject> WWWLoader::Instantiate() {
  auto b = assetBundle();
  if (!b) return nullptr;
  auto main = std::dynamic_pointer_cast<host::SceneObject>(b->mainAsset());
  if (!host::Alive(main)) return nullptr;
  auto copy = host::Object::Instantiate(main);
  if (copy) copy->SetName(main->name());
  return copy;
}

void WWWLoader::UnLoad(bool unloadAllLoadedObjects) {
  if (mUnLoaded) return;
  auto b = assetBundle();
  if (!b) return;
  b->Unload(unloadAllLoadedObjects);
  mLoaded = false;
  mUnLoaded = true;
  mLoadObjects.clear();
  // Both must go: with the finished request left behind, assetBundle() would hand out the unloaded
  // bundle again.
  mAssetBundle.reset();
  mBundleRequest.reset();
}

// Gives up the bundle without closing it. The flag turns a later UnLoad into a no-op, and mLoaded
// stays as it was, so an earlier LoadAll list is still served.
void WWWLoader::ClearWithoutUnLoadBundle() {
  mAssetBundle.reset();
  mBundleRequest.reset();
  mUnLoaded = true;
}

}  // namespace orv
