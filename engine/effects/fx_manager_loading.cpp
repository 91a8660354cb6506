// FxManager's loading side: the effect dependency list, the loader batch of an effect, the
// template routine that wires materials to textures and shaders and stores the template, the
// preloads and the shared "_jpg" textures.

#include <algorithm>
#include <set>
#include <string_view>

#include "engine/effects/effect_n_way_motion.h"
#include "engine/effects/fx_manager.h"
#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/string_util.h"
#include "engine/log/q_log.h"
#include "engine/resources/batch_manager.h"
#include "engine/resources/shader_manager.h"
#include "host/assets/asset_types.h"
#include "host/loop/time.h"
#include "host/lua/stack.h"

namespace orv {
namespace {

// Suffix that marks a material bundle in the dependency list; only such entries have texture names
// worked out from their file name.
constexpr std::string_view kMatEnd = "_mat.assetpk";

std::string Lower(std::string s) {
  // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
  // char can hold for non-ASCII bytes.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string ReplaceAll(std::string s, std::string_view what, std::string_view with) {
  // The search resumes after the inserted text, so a replacement that itself contains the searched
  // text is not replaced again.
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
  return s;
}

// Parts between "__", empty parts dropped.
std::vector<std::string> SplitNameParts(const std::string& s) {
  std::vector<std::string> parts;
  size_t from = 0;
  // The bound includes s.size() so that a tail without a separator is still taken; stepping past
  // the separator then ends the loop. For "fire__flame__mask" the parts start at 0, 6 and 13, and
  // from becomes 19, beyond the length of 17.
  while (from <= s.size()) {
    size_t at = s.find(FxManager::mFxNameSplitSign[0], from);
    if (at == std::string::npos) at = s.size();
    if (at > from) parts.push_back(s.substr(from, at - from));
    from = at + FxManager::mFxNameSplitSign[0].size();
  }
  return parts;
}

// Main and mask texture names of a material key: part 2, and part 3 when there are three.
std::pair<std::string, std::string> TextureNames(const std::vector<std::string>& parts) {
  // Part 0 is the material's own name. Any other number of parts, such as a plain "fire" or four
  // parts, names no textures.
  if (parts.size() == 2) return {parts[1], ""};
  if (parts.size() == 3) return {parts[1], parts[2]};
  return {"", ""};
}

// The file name of a url without directory and extension.
std::string FileStem(const std::string& url) {
  const size_t slash = url.find_last_of('/');
  std::string file = slash == std::string::npos ? url : url.substr(slash + 1);
  const size_t dot = file.find_last_of('.');
  // Only the last extension goes: "effect/texture/flame_png.assetpk" gives "flame_png", so the
  // "_png", "_jpg" and "_mat" endings survive for the template routine to sort loaders by.
  return dot == std::string::npos ? file : file.substr(0, dot);
}

template <typename T>
std::optional<T> Param(const std::vector<std::any>& params, size_t i) {
  // A missing index and a wrong type both give nullopt, because the pointer form of any_cast
  // returns null instead of throwing. The type must match exactly, so an int stored as another
  // integer type is not found.
  if (i >= params.size()) return std::nullopt;
  if (const T* v = std::any_cast<T>(&params[i])) return *v;
  return std::nullopt;
}

// The closure walk: `expanded` holds the paths already expanded in this closure, `path_stack`
// the paths being expanded (a path met on it is a cycle).
struct Closure {
  AssetsDependencies& deps;
  std::vector<std::string>& out;
  std::set<std::string> expanded;
  std::vector<std::string> path_stack;
  bool warned = false;

  // Works depth first: the entries of a path are expanded before its own list is appended, and the
  // starting path is not added by itself. With A needing B and C, and both needing D, the result
  // is D, D, B, C, so a shared dependency can appear more than once.
  void Expand(const std::string& path) {
    DependenciesInfo& record = deps.Get(path);
    // A path without a dependency table is a leaf. It adds nothing here, since its parent's list
    // already names it.
    if (!record.dependenciesinfoDic) return;
    auto effect = record.dependenciesinfoDic->find("Effect");
    if (effect == record.dependenciesinfoDic->end()) {
      QLog::LogError("Effect dependency record of {0} has no Effect list", path);
      return;
    }
    // The record may grow while its entries are expanded (Get adds records): copy the list.
    const std::vector<std::string> list = effect->second;
    // Marked before the recursion, so a second route to this path deeper down does not expand it
    // again.
    expanded.insert(path);
    path_stack.push_back(path);
    for (const auto& dep : list) {
      // The stack test comes before the expanded test because a path being expanded is in both;
      // testing expanded first would hide cycles without a warning. Cutting skips only the
      // recursion, and the entry still goes out with its parent's list.
      if (std::find(path_stack.begin(), path_stack.end(), dep) != path_stack.end()) {
        if (!warned) QLog::LogWarning("Effect dependency cycle cut at {0} (from {1})", dep, path);
        warned = true;
        continue;
      }
      if (!expanded.contains(dep)) Expand(dep);
    }
    path_stack.pop_back();
    // Appended after the recursion, which puts deeper dependencies ahead of the ones that need
    // them.
    out.insert(out.end(), list.begin(), list.end());
  }
};

}  // namespace

// ---- The dependency list ----------------------------------------------------------------------

std::optional<AssetsDependencies> FxManager::ParseEffectDependency(
    const std::vector<uint8_t>& bytes, std::string& error) {
  auto parsed = AssetsDependencies::Parse(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!parsed) error = "not a dependency list";
  return parsed;
}

void FxManager::ReadEffectDependencyConfig() {
  QLog::Log("FxManager ReadEffectDependencyConfig");
  // The old list is dropped before the read, so when the file is missing or unreadable the manager
  // is left with an empty list, not a stale one.
  FxdependInfo = AssetsDependencies{};
  const std::string path = AssetsDependencies::EffectSettingPath();
  std::string error;
  auto bytes = BundleResSource::Current().ReadFileWithVersion(path);
  if (!bytes) {
    QLog::Log("Load File effect.json error: {0}", path + " not found");
    return;
  }
  auto parsed = ParseEffectDependency(*bytes, error);
  if (!parsed) {
    QLog::Log("Load File effect.json error: {0}", path + " is " + error);
    return;
  }
  FxdependInfo = std::move(*parsed);
  CommonProxy::DoGCCollect();
}

void FxManager::GetAllDepenList(AssetsDependencies& deps, const std::string& path,
                                std::vector<std::string>& list) {
  // The walk state lives in a temporary, so what was expanded and whether a cycle was reported is
  // forgotten between calls.
  Closure{deps, list}.Expand(path);
}

void FxManager::GetAllDepenList(const std::string& path, std::vector<std::string>& list) {
  GetAllDepenList(FxdependInfo, path, list);
}

// ---- The loader batch -------------------------------------------------------------------------

void FxManager::CreateLoaderBatch(const std::string& name, WWWLoaderBatch::BatchComplete callBack,
                                  bool isMainRoleNeedInstance, int repeatTimes) {
  std::vector<std::string> depends;
  // The dependency key is lower-cased while the main asset path below keeps the name's case:
  // "Hero/Fire" looks up "effect/hero/fire_kiton.assetpk".
  GetAllDepenList("effect/" + Lower(name + "_kiton") + ".assetpk", depends);
  const std::string platform = CommonProxy::GetPlatForm();
  // Dependencies are bundle paths as main assets are ("/assetbundle/..."), so a bundle that is
  // one effect's main asset and another's dependency shares one loader.
  const std::string root = "/assetbundle/" + platform + "/";
  // The count is fixed first because the loop appends texture paths that already carry the root;
  // visiting those would prefix them twice.
  const size_t listed = depends.size();
  for (size_t i = 0; i < listed; ++i) {
    // A copy is needed: the slot is overwritten on the next line, and push_back below may move the
    // vector's storage.
    const std::string entry = depends[i];
    depends[i] = root + entry;
    if (!StringUtil::CustomEndsWith(entry, std::string(kMatEnd))) continue;
    std::string key = ReplaceAll(entry, "effect/texture/", "");
    // For "effect/texture/fire__flame__mask_mat.assetpk" the key is "fire__flame__mask", which
    // adds the bundles "flame_png.assetpk" and "mask_png.assetpk" under effect/texture/. The
    // material's name thus pulls in its textures even when the dependency list leaves them out.
    key = key.size() >= kMatEnd.size() ? key.substr(0, key.size() - kMatEnd.size()) : "";
    auto [main, mask] = TextureNames(SplitNameParts(key));
    for (const std::string& tex : {main, mask}) {
      if (tex.empty()) continue;
      std::string url = root + "effect/texture/" + tex + "_png.assetpk";
      if (std::find(depends.begin(), depends.end(), url) == depends.end())
        depends.push_back(std::move(url));
    }
  }
  const std::string mainAsset = CommonProxy::GetAssetPath("effect/" + name + "_kiton.assetpk");
  AddWWWLoaderQueueToBatch(mainAsset, depends, std::move(callBack), name, isMainRoleNeedInstance,
                           repeatTimes);
}

void FxManager::AddWWWLoaderQueueToBatch(const std::string& mainAssetPath,
                                         const std::vector<std::string>& dependList,
                                         WWWLoaderBatch::BatchComplete callBack,
                                         const std::string& name, bool isMainRoleNeedInstance,
                                         int repeatTimes) {
  BatchManager* batches = BatchManager::instance();
  // Without a batch manager or a batch nothing is queued, and the completion callback is not
  // called from here.
  if (!batches) return;
  auto batch = batches->CreateBatchLoader(std::move(callBack), nullptr, false);
  if (!batch) return;
  batch->SetBatchName(name);
  // The template routine reads these back by position and exact type, so the order name, main-role
  // flag, repeat times must change in both places together.
  batch->batchParams() = {std::any(name), std::any(isMainRoleNeedInstance), std::any(repeatTimes)};
  // The main asset is added ahead of the dependencies because the template routine instantiates
  // the effect from the front loader of the queue.
  batches->AddDependentLoaderToBatch(batch, mainAssetPath, nullptr, AssetPRI::DownloadPRI_Common,
                                     false);
  for (const auto& dep : dependList) {
    auto loader = batches->AddDependentLoaderToBatch(batch, dep, nullptr,
                                                     AssetPRI::DownloadPRI_Common, false);
    // The stem, such as "flame_png", travels with the loader; the routine cuts the last four
    // characters to get the texture name "flame".
    if (loader) loader->assetParams().emplace_back(FileStem(dep));
  }
  batch->CmpInsertElementToBatch();
}

void FxManager::DelegateAddTemplete(const std::shared_ptr<WWWLoaderBatch>& batch) {
  // The routine receives the manager as a weak pointer, since it runs over several frames and must
  // not keep a destroyed manager alive.
  CommonProxy::StartYieldletFunc(YieldletDelegateAddTemplete(SharedInstance(), batch));
}

// ---- The template routine ---------------------------------------------------------------------

host::Routine FxManager::YieldletDelegateAddTemplete(std::weak_ptr<FxManager> weak,
                                                     std::shared_ptr<WWWLoaderBatch> batch) {
  FxManager* self = weak.lock().get();
  if (!self || !batch) co_return;
  const std::vector<std::any> params = batch->batchParams();
  // Each parameter has a fallback: the batch's own name, no main-role copy, and no change of
  // repeat times.
  const std::string name = Param<std::string>(params, 0).value_or(batch->GetBatchName());
  const bool isMainRoleNeedInstance = Param<bool>(params, 1).value_or(false);
  const int repeatTimes = Param<int>(params, 2).value_or(0);
  // Gives back one reference on the batch. The success path does this last, once the object is
  // stored and the waiters are served.
  auto release = [&batch] { batch->SetBatchRefCount(batch->BatchRefCount() - 1); };
  // Locks the manager again at the time of the call, so a failure after its destruction does
  // nothing.
  auto fail = [&] {
    if (auto alive = weak.lock()) alive->FailTemplateLoad(name);
  };
  if (!WWWLoaderBatch::CheckBatchValid(batch)) {
    fail();
    co_return;
  }

  std::map<std::string, std::shared_ptr<host::Material>> materials;
  std::map<std::string, std::shared_ptr<WWWLoader>> texLoaders;
  int loads = 0;
  // Held by value, so the loaders stay alive and the sequence stays fixed while the routine is
  // suspended.
  const std::vector<std::shared_ptr<WWWLoader>> loaders = batch->dependentLoaderQueue();
  for (const auto& loader : loaders) {
    // One missing loader fails the whole effect, so no template is built from a partial set.
    if (!loader) {
      release();
      fail();
      co_return;
    }
    const std::string param = Param<std::string>(loader->assetParams(), 0).value_or("");
    const std::string file = FileStem(loader->url());
    if (StringUtil::CustomEndsWith(file, "_mat")) {
      // For "fire__flame__mask_mat" the key is "fire__flame__mask" and the asset in the bundle is
      // "fire". The full key is kept for the map because the texture names are split from it
      // later.
      const std::string key = ReplaceAll(file, "_mat", "");
      std::string assetName = key;
      if (key.find("__") != std::string::npos) {
        auto parts = SplitNameParts(key);
        assetName = parts.empty() ? "" : parts[0];
      }
      auto mat = std::dynamic_pointer_cast<host::Material>(
          loader->Load(assetName, host::AssetKind::Material));
      if (!mat) {
        QLog::LogWarning("mat is null  Effect  Name:  {0}  bundle name {1}   obj Name {2} ", name,
                         key, assetName);
        // Second try without an asset kind; the cast still lets through nothing but a material. If
        // this fails too, the material is skipped and the effect goes on loading.
        mat = std::dynamic_pointer_cast<host::Material>(loader->Load(assetName));
      }
      if (mat) materials[key] = mat;
      ++loads;
    } else if (StringUtil::CustomEndsWith(file, "_png")) {
      // Only the loader is remembered here. The texture itself is loaded when a material asks for
      // it, so this branch does not count towards the per-frame load limit.
      if (param.size() >= 4) texLoaders[param.substr(0, param.size() - 4)] = loader;
    } else if (StringUtil::CustomEndsWith(file, "_jpg")) {
      // These textures are shared between effects: they are cached under the name with "_jpg" but
      // loaded from the bundle without it, and a cached one is not loaded again.
      if (auto* alive = weak.lock().get(); alive && !alive->TryGetCacheTexture(file)) {
        auto tex = std::dynamic_pointer_cast<host::Texture2D>(
            loader->Load(ReplaceAll(file, "_jpg", ""), host::AssetKind::Texture));
        alive->AddTextureToCache(file, tex);
        ++loads;
      }
    }
    // Spreads the work: after three counted loads the routine waits a frame. The manager may be
    // destroyed during that wait, hence the check on waking.
    if (loads >= 3) {
      loads = 0;
      co_await host::NextFrame();
      if (weak.expired()) co_return;
    }
  }

  // A separate pass after all loaders have been seen, because a material can stand ahead of its
  // textures in the queue.
  for (const auto& [key, mat] : materials) {
    auto [main, mask] = TextureNames(SplitNameParts(key));
    weak.lock()->RefreshMaterial(mat, main, mask, texLoaders);
    const std::string shader = mat->shader() ? mat->shader()->name() : std::string();
    // Replaces the shader by the one ShaderManager finds under the same name; a material without a
    // shader asks with an empty name.
    mat->SetShader(ShaderManager::Instance().FindShader(shader));
  }

  const size_t slash = name.find_last_of('/');
  // The bundle holds the asset under the last path part: "hero/fire" is instantiated as "fire".
  // The object gets the full name further down.
  const std::string assetName = slash == std::string::npos ? name : name.substr(slash + 1);
  std::shared_ptr<host::SceneObject> obj =
      loaders.empty() ? nullptr : loaders.front()->LoadByInstantiate(assetName);
  co_await host::NextFrame();
  self = weak.lock().get();
  if (!self) {
    // Nothing else owns the new object yet, so with the manager gone it has to be destroyed here.
    if (obj) host::Object::Destroy(obj);
    co_return;
  }
  // Covers both an instantiation that gave nothing and an object destroyed during the frame just
  // waited.
  if (!host::Alive(obj)) {
    QLog::LogWarning("Error: Effect Kiton Scenode is null!!: {0}", assetName);
    release();
    fail();
    co_return;
  }
  // Zero keeps the way count the effect was made with; preloads pass zero.
  if (repeatTimes > 0) {
    if (auto motion = EffectNWayMotion::FindFirst(obj)) motion->DirectionWay = repeatTimes;
  }
  // Must come before AddTemplate, which takes the object's name as the template key; the
  // instantiated name would not match what requests ask for.
  obj->SetName(name);
  CommonProxy::SetObjectAndChildrenLayer(obj, CommonConst::EffectLayer);
  // AddTemplate refuses when a template of this name already exists, for instance when two batches
  // for one effect both finish. The extra object then becomes an idle pooled copy.
  if (!self->AddTemplate(obj, EffectDecodeLevel::end, repeatTimes, isMainRoleNeedInstance))
    self->AddScenodeToPool(name, obj, obj->transform()->localEulerAngles());
  // Runs after the object is stored, so that waiters can be served from the template or the pool.
  self->TryLoadSuccessCallBack(name);
  release();
}

// Textures are looked up by the names taken from the material key. An empty name, an absent loader
// or a failed load leaves that slot of the material as it was; the result is true when at least
// one texture was set.
bool FxManager::RefreshMaterial(
    const std::shared_ptr<host::Material>& mat, const std::string& mainTexName,
    const std::string& maskTexName,
    const std::map<std::string, std::shared_ptr<WWWLoader>>& texLoaders) {
  if (!mat) return false;
  auto load = [&](const std::string& texName) -> std::shared_ptr<host::Texture2D> {
    if (texName.empty()) return nullptr;
    auto it = texLoaders.find(texName);
    if (it == texLoaders.end() || !it->second) return nullptr;
    return std::dynamic_pointer_cast<host::Texture2D>(
        it->second->Load(texName, host::AssetKind::Texture));
  };
  bool set = false;
  if (auto tex = load(mainTexName)) {
    mat->SetTexture(ShaderManager::MainTexId, tex);
    set = true;
  }
  if (auto tex = load(maskTexName)) {
    mat->SetTexture(ShaderManager::MaskTexId, tex);
    set = true;
  }
  return set;
}

bool FxManager::AddTemplate(const ObjectPtr& obj, EffectDecodeLevel level, int repeatTimes,
                            bool isMainRoleNeedInstance) {
  // The first template of a name wins. On false the object is untouched and still belongs to the
  // caller.
  if (!host::Alive(obj) || mFxTemplateMap.contains(obj->name())) return false;
  const std::string name = obj->name();
  host::Object::DontDestroyOnLoad(obj);
  obj->SetActive(false);
  obj->transform()->SetParent(mFxTemplateTransform, false);
  mFxTemplateMap[name] = TemplateEffectInfo{obj, level, repeatTimes, isMainRoleNeedInstance};
  MarkUsed(name);
  // Comes after the map entry is made, because completing a main-role preload clones from that
  // very template.
  if (level == EffectDecodeLevel::end) TryCallPreLoadCompleteCallBack(name, isMainRoleNeedInstance);
  return true;
}

void FxManager::TryCallPreLoadCompleteCallBack(const std::string& name,
                                               bool isMainRoleNeedInstance) {
  auto it = mPreLoadCallBackMap.find(name);
  if (it == mPreLoadCallBackMap.end()) return;
  // The reserved copy is made before the callback runs, so the callback can already count on it. A
  // copy the main-role slot refuses goes to the destroy queue.
  if (isMainRoleNeedInstance) {
    bool preparing = false;
    if (auto copy = CloneFromTemplate(name, preparing)) {
      if (!AddMainRoleScenodeToPool(copy->name(), copy, copy->transform()->localEulerAngles()))
        PushScenodeToDestroy(copy);
    }
  }
  // The callback is moved out and its entry erased before the call. The script may start another
  // preload, which changes this map, and the name no longer counts as pending by then.
  LuaFunction callBack = std::move(it->second);
  mPreLoadCallBackMap.erase(it);
  callBack.Call();
  callBack.Release();
}

// ---- Preloads ---------------------------------------------------------------------------------

bool FxManager::PreLoadFxTemplate(const std::string& name, LuaFunction callBack, FxWeight weight,
                                  bool isMainRoleNeedInstance) {
  if (name.empty()) return false;
  // The weight is stored even when the call then returns false, so a repeated preload can still
  // change the weight of a loaded or loading effect.
  mFxWeightMap[name] = weight;
  // False means no load was started; the callback passed in is then neither stored nor called.
  if (mFxTemplateMap.contains(name) || mPreLoadCallBackMap.contains(name)) return false;
  // Registered before the batch is created, so the callback is in place whenever the load
  // completes.
  mPreLoadCallBackMap[name] = std::move(callBack);
  CreateLoaderBatch(
      name, [this](const auto& batch) { DelegateAddTemplete(batch); }, isMainRoleNeedInstance, 0);
  return true;
}

bool FxManager::PreLoadMainRoleFxTemplate(const std::string& name, LuaFunction callBack,
                                          FxWeight weight) {
  // The true flag makes completion reserve a main-role copy besides the template.
  return PreLoadFxTemplate(name, std::move(callBack), weight, true);
}

bool FxManager::PreLoadCommonFxTemplate(const std::string& name, LuaFunction callBack,
                                        FxWeight weight) {
  // Keeps only the template; no main-role copy is reserved on completion.
  return PreLoadFxTemplate(name, std::move(callBack), weight, false);
}

// ---- Shared textures --------------------------------------------------------------------------

std::shared_ptr<host::Texture2D> FxManager::TryGetCacheTexture(const std::string& name) const {
  // Names here include the "_jpg" ending, as the template routine stores them; an unknown name
  // gives null.
  auto it = mEffectShareTexture.find(name);
  return it == mEffectShareTexture.end() ? nullptr : it->second;
}

void FxManager::AddTextureToCache(const std::string& name,
                                  const std::shared_ptr<host::Texture2D>& tex) {
  // A failed load is not stored, so the next effect that needs the texture tries again. An
  // existing entry is kept, and materials go on sharing the same texture.
  if (name.empty() || !host::Alive(tex) || mEffectShareTexture.contains(name)) return;
  mEffectShareTexture.emplace(name, tex);
}

}  // namespace orv
