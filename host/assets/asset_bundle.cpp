/*
 * Opens zip bundles, checks their manifest in full, and decodes the assets on demand. File loads,
 * at once or delayed, end in LoadFromMemory, which registers a bundle only after its whole
 * manifest has been accepted. Asset loads meet in Decode, which keeps each result in loaded_ so
 * that later loads share the same object. Unload either destroys those objects or moves them to a
 * process-wide orphan list that UnloadUnusedAssets sweeps. The async forms wait some frames in a
 * routine and then run the same synchronous code.
 */
#include "host/assets/asset_bundle.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "host/log/host_log.h"
#include "host/loop/routine.h"
#include "host/scene/scene_object.h"
#include "host/zip/zip_reader.h"

namespace orv::host {

namespace {

// State shared by all bundles. live and live_list change together, in LoadFromMemory, Unload and
// the destructor. The list holds raw pointers, so it keeps no bundle alive, and a bundle must
// leave it before its memory goes.
struct Globals {
  AssetBundleStats stats;
  int async_frames = 1;
  int live = 0;
  std::vector<AssetBundle*> live_list;  // loaded and not unloaded, in load order
  // Assets of bundles unloaded without their objects; UnloadUnusedAssets destroys the ones no one
  // else holds.
  std::vector<std::shared_ptr<Object>> orphans;
};

Globals& G() {
  static Globals g;
  return g;
}

// out points into the request itself; the routine's own shared_ptr to the request keeps that
// target valid even if the caller drops the request early.
Routine CompleteBundleLoad(std::shared_ptr<AssetBundleCreateRequest> request, std::string path,
                           int frames, std::shared_ptr<AssetBundle>* out) {
  for (int i = 0; i < frames; ++i) co_await NextFrame();
  *out = AssetBundle::LoadFromFile(path);
  // Completing comes after the result is stored, so whoever sees the request done also sees its
  // bundle. A failed load completes too, with none.
  request->Complete();
}

Routine CompleteAssetsLoad(std::shared_ptr<AssetBundleRequest> request,
                           std::weak_ptr<AssetBundle> bundle, int frames,
                           std::vector<std::shared_ptr<Object>>* out) {
  for (int i = 0; i < frames; ++i) co_await NextFrame();
  // Only a weak reference is held while waiting, so a pending request does not keep its bundle
  // alive. If the bundle has gone or was unloaded meanwhile, the request still completes, with an
  // empty list.
  if (auto b = bundle.lock()) *out = b->LoadAllAssets();
  request->Complete();
}

}  // namespace

// Defined here so that the header needs no zip reader type.
struct AssetBundle::Archive {
  std::unique_ptr<ZipReader> reader;
};

AssetBundle::AssetBundle(std::string name) : Object(std::move(name)) {}

AssetBundle::~AssetBundle() {
  // counted_ stays false for a bundle dropped halfway through LoadFromMemory, and Unload has
  // already done this bookkeeping for an unloaded one. Without both checks live would drop too
  // far.
  if (counted_ && !unloaded_) {
    --G().live;
    std::erase(G().live_list, this);
  }
}

int AssetBundle::asyncFrames() { return G().async_frames; }
void AssetBundle::SetAsyncFrames(int frames) { G().async_frames = std::max(frames, 0); }

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ++G().stats.load_failures;
    HostLog::LogError("AssetBundle: cannot open bundle file '" + path + "'");
    return nullptr;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  std::string name = path;
  // The bundle is named after the last path part: "data/ui/menu.zip" gives "menu.zip", and a path
  // without a slash is kept whole.
  if (auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
  auto bundle = LoadFromMemory(std::move(bytes), name);
  // LoadFromMemory has already counted the failure and logged the reason; this line only adds the
  // path, so load_failures is not raised again.
  if (!bundle) HostLog::LogError("AssetBundle: '" + path + "' is not a valid bundle");
  return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<uint8_t> bytes,
                                                         std::string name) {
  auto fail = [](const std::string& why) -> std::shared_ptr<AssetBundle> {
    ++G().stats.load_failures;
    HostLog::LogError("AssetBundle: " + why);
    return nullptr;
  };
  auto archive = std::make_unique<Archive>();
  std::string why;
  archive->reader = ZipReader::OpenMemory(std::move(bytes), &why);
  if (!archive->reader) return fail("not a bundle archive (" + why + ")");

  // The constructor is private, so make_shared cannot reach it. From here on, a failing return
  // releases the half-built bundle, which was never registered.
  std::shared_ptr<AssetBundle> bundle(new AssetBundle(std::move(name)));
  bundle->archive_ = std::move(archive);
  bool ok = false;
  std::vector<uint8_t> manifest_bytes = bundle->ReadEntry("manifest.json", &ok);
  if (!ok) return fail("bundle has no manifest.json");
  // The last argument turns parse exceptions off; bad JSON comes back as a discarded value
  // instead.
  nlohmann::json doc = nlohmann::json::parse(manifest_bytes, nullptr, false);
  if (doc.is_discarded()) return fail("manifest.json is not JSON");
  // list points either at the document itself (a bare array) or at its "assets" member, so one
  // loop below serves both forms.
  const nlohmann::json* list = &doc;
  if (doc.is_object()) {
    auto it = doc.find("assets");
    if (it == doc.end()) return fail("manifest.json has no \"assets\"");
    list = &*it;
  }
  if (!list->is_array()) return fail("manifest.json assets are not an array");
  for (const auto& item : *list) {
    if (!item.is_object()) return fail("manifest.json holds an entry that is not an object");
    BundleManifestEntry e;
    e.name = item.value("name", std::string());
    e.type = item.value("type", std::string());
    e.file = item.value("file", std::string());
    e.kind = AssetKindFromName(e.type);
    if (e.name.empty() || e.file.empty()) return fail("manifest.json entry without name or file");
    // Any is what an unknown word maps to. As a load filter it matches every kind, so no entry may
    // carry it.
    if (e.kind == AssetKind::Any)
      return fail("manifest.json entry of unknown type '" + e.type + "'");
    if (bundle->Entry(e.name)) return fail("manifest.json names '" + e.name + "' twice");
    // Only the presence of the file is checked here; its bytes are read when the asset is first
    // decoded.
    if (!bundle->archive_->reader->Find(e.file))
      return fail("manifest.json names a missing file '" + e.file + "'");
    bundle->manifest_.push_back(std::move(e));
  }
  ++G().stats.bundles_loaded;
  ++G().live;
  G().live_list.push_back(bundle.get());
  bundle->counted_ = true;
  return bundle;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
  auto request = std::make_shared<AssetBundleCreateRequest>();
  // Read once per call, so a later SetAsyncFrames does not change requests already waiting.
  const int frames = G().async_frames;
  if (frames == 0) {
    request->bundle_ = LoadFromFile(path);
    request->Complete();
    return request;
  }
  RoutineScheduler::Start(nullptr, CompleteBundleLoad(request, path, frames, &request->bundle_));
  return request;
}

std::vector<uint8_t> AssetBundle::ReadEntry(const std::string& file, bool* ok) const {
  *ok = false;
  std::vector<uint8_t> out;
  // The archive is gone after Unload; ok then stays false, which callers must check before using
  // the bytes.
  if (!archive_ || !archive_->reader) return out;
  auto index = archive_->reader->Find(file);
  if (!index) return out;
  std::string error;
  *ok = archive_->reader->ReadEntry(*index, &out, &error);
  return out;
}

const BundleManifestEntry* AssetBundle::Entry(std::string_view name) const {
  for (const auto& e : manifest_)
    if (e.name == name) return &e;
  return nullptr;
}

std::string AssetBundle::mainAssetName() const {
  return manifest_.empty() ? std::string() : manifest_.front().name;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  for (const auto& e : manifest_) names.push_back(e.name);
  return names;
}

bool AssetBundle::Contains(std::string_view name) const { return Entry(name) != nullptr; }

// Returns the cached asset or decodes it now. A failure is not cached, so the next load of that
// name tries again.
std::shared_ptr<Object> AssetBundle::Decode(const BundleManifestEntry& entry) {
  if (auto it = loaded_.find(entry.name); it != loaded_.end()) return it->second;
  // decoding_ is the stack of names being decoded. If a needs b and b needs a, loading a makes it
  // "a", "b", and the second request for a ends here instead of recursing forever.
  if (std::find(decoding_.begin(), decoding_.end(), entry.name) != decoding_.end()) {
    HostLog::LogError("AssetBundle: asset '" + entry.name + "' refers to itself");
    return nullptr;
  }
  bool ok = false;
  std::vector<uint8_t> bytes = ReadEntry(entry.file, &ok);
  if (!ok) {
    HostLog::LogError("AssetBundle: cannot read '" + entry.file + "' of " + name());
    return nullptr;
  }
  decoding_.push_back(entry.name);
  std::shared_ptr<Object> asset = BundleDecoder::Decode(*this, entry, std::move(bytes));
  // Popped before the null check, so a failed decode does not leave its name behind and make later
  // loads look like a cycle.
  decoding_.pop_back();
  if (!asset) return nullptr;
  ++G().stats.assets_loaded;
  loaded_.emplace(entry.name, asset);
  return asset;
}

std::shared_ptr<Object> AssetBundle::LoadAsset(std::string_view name) {
  return LoadAsset(name, AssetKind::Any);
}

std::shared_ptr<Object> AssetBundle::LoadAsset(std::string_view name, AssetKind kind) {
  if (unloaded_) return nullptr;
  const BundleManifestEntry* e = Entry(name);
  if (!e) return nullptr;
  // The kind comes from the manifest, so a mismatch is refused without decoding anything.
  if (kind != AssetKind::Any && e->kind != kind) return nullptr;
  return Decode(*e);
}

std::vector<std::shared_ptr<Object>> AssetBundle::LoadAllAssets() {
  return LoadAllAssets(AssetKind::Any);
}

std::vector<std::shared_ptr<Object>> AssetBundle::LoadAllAssets(AssetKind kind) {
  std::vector<std::shared_ptr<Object>> out;
  if (unloaded_) return out;
  for (const auto& e : manifest_) {
    if (kind != AssetKind::Any && e.kind != kind) continue;
    if (auto a = Decode(e)) out.push_back(std::move(a));
  }
  return out;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAllAssetsAsync() {
  auto request = std::make_shared<AssetBundleRequest>();
  const int frames = G().async_frames;
  if (frames == 0) {
    request->assets_ = LoadAllAssets();
    request->Complete();
    return request;
  }
  RoutineScheduler::Start(
      nullptr,
      CompleteAssetsLoad(request, std::static_pointer_cast<AssetBundle>(shared_from_this()), frames,
                         &request->assets_));
  return request;
}

// A second call does nothing. The manifest stays, so Contains and GetAllAssetNames still answer
// afterwards, while loads give none.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  if (unloaded_) return;
  unloaded_ = true;
  --G().live;
  std::erase(G().live_list, this);
  ++G().stats.bundles_unloaded;
  for (auto& [name, asset] : loaded_) {
    if (unloadAllLoadedObjects) {
      // An asset may have been destroyed elsewhere while still cached; it is then neither
      // destroyed nor counted again.
      if (!asset->destroyed()) {
        Object::DestroyImmediate(asset);
        ++G().stats.assets_destroyed;
      }
    } else {
      G().orphans.push_back(asset);
    }
  }
  loaded_.clear();
  archive_.reset();
}

void AssetBundle::UnloadAsset(const std::shared_ptr<Object>& asset) {
  if (IsNull(asset)) return;
  auto so = std::dynamic_pointer_cast<SceneObject>(asset);
  // A template is a SceneObject too, so only those that are not templates are refused, along with
  // components.
  if (std::dynamic_pointer_cast<Component>(asset) || (so && !so->isTemplate())) {
    HostLog::LogError(
        "UnloadAsset may only be used on individual assets, not on scene objects "
        "or components: '" +
        asset->name() + "'");
    return;
  }
  // The asset may come from any live bundle or from one already unloaded, so both the caches and
  // the orphans are searched before it is destroyed.
  for (AssetBundle* b : G().live_list)
    std::erase_if(b->loaded_, [&](const auto& kv) { return kv.second == asset; });
  std::erase(G().orphans, asset);
  Object::DestroyImmediate(asset);
  ++G().stats.assets_destroyed;
}

std::shared_ptr<AsyncOperation> AssetBundle::UnloadUnusedAssets() {
  auto& orphans = G().orphans;
  // A destroyed template can hold other orphans only through its components, so one pass that
  // destroys what only this list holds is enough for the assets the bundles hand out.
  std::erase_if(orphans, [](std::shared_ptr<Object>& a) {
    // The list's own reference counts as one. An orphan that a script still holds has at least two
    // and stays for a later sweep.
    if (a.use_count() > 1) return false;
    if (!a->destroyed()) {
      Object::DestroyImmediate(a);
      ++G().stats.assets_destroyed;
    }
    return true;
  });
  auto op = std::make_shared<AsyncOperation>();
  op->Complete();
  return op;
}

int AssetBundle::liveBundleCount() { return G().live; }

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
  std::vector<std::shared_ptr<AssetBundle>> out;
  // lock gives none for a bundle whose last owner has gone, so such an entry is skipped.
  for (AssetBundle* b : G().live_list)
    if (auto p = std::dynamic_pointer_cast<AssetBundle>(b->weak_from_this().lock()))
      out.push_back(std::move(p));
  return out;
}
AssetBundleStats AssetBundle::stats() { return G().stats; }
// Clears the counters only; live and live_list describe bundles that still exist and are left
// alone.
void AssetBundle::ResetStats() { G().stats = AssetBundleStats(); }

}  // namespace orv::host
