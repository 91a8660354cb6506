/*
 * Loads a list of textures as one batch and delivers them in the order of the requested names. The
 * request side stores the callback and the names in the batch's untyped parameter list and adds
 * one bundle per name; AssetLoadingCommTexComplete later reads that list back by position. The
 * batch name tells the two layouts apart, so the writing and reading code must change together.
 */
#include "engine/resources/async_res_loader.h"

#include <any>

#include "engine/foundation/common_proxy.h"
#include "engine/log/q_log.h"
#include "engine/resources/batch_manager.h"
#include "host/lua/call.h"

namespace orv {
namespace {

// "ui/icons/a.png" -> "a".
std::string AssetNameOf(const std::string& res) {
  // The directory is cut before the extension, so a dot in a folder name does no harm. Only the
  // last dot counts: "ui/a.b.png" gives "a.b".
  std::string name = res;
  if (auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
  return name;
}

}  // namespace

void AsyncResLoader::AsyncLoadCommTex(const std::vector<std::string>& resNames,
                                      const host::lua::FunctionRef* luaCallback,
                                      HandleAssetLoadingComplete engineCallback,
                                      std::shared_ptr<host::Material> material) {
  if (resNames.empty()) return;
  const bool has_lua = luaCallback && luaCallback->IsSet();
  const bool has_engine = static_cast<bool>(engineCallback);
  // Exactly one callback must be given: the flags are equal both when neither is set and when both
  // are, and either case is refused.
  if (has_lua == has_engine) {
    QLog::LogError("Error callback is null");
    return;
  }
  BatchManager* mgr = BatchManager::instance();
  if (!mgr) return;
  auto batch = mgr->CreateBatchLoader(&AsyncResLoader::AssetLoadingCommTexComplete, nullptr, false);
  if (has_lua) {
    batch->SetBatchName("AsyncLoadResFromLua");
    // Lua layout: the function at index 0, names from index 1.
    batch->batchParams().emplace_back(*luaCallback);
  } else {
    batch->SetBatchName("AsyncLoadResFromEngine");
    // Engine layout: the callback at index 0, the material at index 1 even when it is null, names
    // from index 2.
    batch->batchParams().emplace_back(std::move(engineCallback));
    batch->batchParams().emplace_back(std::move(material));
  }
  for (const auto& name : resNames) {
    // Name and loader are added in the same step because the completion pairs the n-th name with
    // the n-th loader of the batch.
    batch->batchParams().emplace_back(name);
    mgr->AddDependentLoaderToBatch(batch, CommonProxy::GetAssetPath(name), nullptr,
                                   AssetPRI::DownloadPRI_Common, true);
  }
  batch->CmpInsertElementToBatch();
}

void AsyncResLoader::AsyncLoadCommTexFromLua(const std::vector<std::string>& resNames,
                                             const host::lua::FunctionRef& luaCallback) {
  AsyncLoadCommTex(resNames, &luaCallback, nullptr, nullptr);
}

void AsyncResLoader::AsyncLoadCommTexFromEngine(const std::vector<std::string>& resNames,
                                                HandleAssetLoadingComplete engineCallback,
                                                std::shared_ptr<host::Material> material) {
  AsyncLoadCommTex(resNames, nullptr, std::move(engineCallback), std::move(material));
}

void AsyncResLoader::AssetLoadingCommTexComplete(const std::shared_ptr<WWWLoaderBatch>& batch) {
  if (!WWWLoaderBatch::CheckBatchValid(batch)) return;
  auto& params = batch->batchParams();
  // Gives back the reference CreateBatchLoader set to 1. At zero the manager may recycle the
  // batch, so each exit below this point calls it once.
  auto drop = [&] { batch->SetBatchRefCount(batch->BatchRefCount() - 1); };
  // The shortest usable list is a Lua function and one name.
  if (params.size() < 2) {
    QLog::LogWarning("AssetLoadingCommTexComplete: Invalid param count !!!");
    drop();
    return;
  }
  host::lua::FunctionRef lua_cb;
  HandleAssetLoadingComplete engine_cb;
  std::shared_ptr<host::Material> material;
  size_t first_name = 0;
  if (batch->GetBatchName() == "AsyncLoadResFromLua") {
    if (auto* f = std::any_cast<host::lua::FunctionRef>(&params[0])) lua_cb = *f;
    first_name = 1;
  } else if (batch->GetBatchName() == "AsyncLoadResFromEngine") {
    if (auto* f = std::any_cast<HandleAssetLoadingComplete>(&params[0])) engine_cb = *f;
    if (auto* m = std::any_cast<std::shared_ptr<host::Material>>(&params[1])) material = *m;
    first_name = 2;
  }
  // Also catches an unknown batch name or a parameter of another type, since the pointer form of
  // any_cast returns null instead of throwing.
  if (!lua_cb.IsSet() && !engine_cb) {
    QLog::LogWarning("AssetLoadingCommTexComplete: luaCallBack is Null !!!");
    drop();
    return;
  }
  const auto& loaders = batch->dependentLoaderQueue();
  std::vector<std::shared_ptr<host::Texture2D>> textures;
  for (size_t i = first_name; i < params.size(); ++i) {
    // Shifts past the leading parameters: in the engine layout, parameter 2 belongs to loader 0
    // and parameter 3 to loader 1.
    const size_t n = i - first_name;
    std::shared_ptr<host::Texture2D> tex;
    const auto* name = std::any_cast<std::string>(&params[i]);
    if (name && n < loaders.size()) {
      tex = std::dynamic_pointer_cast<host::Texture2D>(
          loaders[n]->Load(AssetNameOf(*name), host::AssetKind::Texture));
    }
    // A failed lookup or cast still adds a null entry, so later textures keep the positions of
    // their names.
    textures.push_back(std::move(tex));
  }
  if (lua_cb.IsSet()) {
    lua_cb.Call(textures);
    lua_cb.Release();
  } else {
    engine_cb(textures, material);
  }
  // Dropped only after the callback, so the batch still holds its reference while the textures are
  // handed over.
  drop();
}

}  // namespace orv
