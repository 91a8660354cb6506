#pragma once
// What the sound and video managers share about their bundles: one bundle per clip,
// "<folder>/<name>.assetpk", loaded through a batch of the batch manager; the clip's short name
// (after its last "/"); and the cache of the batches that loaded each name, so that the bundle is
// released with its clip.
//
// A request's own data rides on its batch (batchParams), not on the loader, which every batch of
// the same bundle shares. Main thread only.

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/resources/www_loader_batch.h"

namespace orv {

// The part of `requested` after its last "/" (all of it when there is none).
std::string MediaShortName(std::string_view requested);

// Starts loading "<folder>/<name>.assetpk" (an asset path through Util.GetAssetPath) as a batch
// of one bundle at DownloadPRI_Layout, with `request` as its first batch parameter; `done` gets
// the batch. False (logged) when the batch or its loader cannot be made.
bool RequestMediaBundle(std::string_view folder, const std::string& name,
                        WWWLoaderBatch::BatchComplete done, std::any request);

// At completion: the batch's reference count set to 1; its one loader when the batch is valid
// and holds exactly one, else none.
std::shared_ptr<WWWLoader> CompletedMediaLoader(const std::shared_ptr<WWWLoaderBatch>& batch);

// The first asset of the loader's bundle when it is a live T; none otherwise (a clip destroyed
// when its name was released stays in a bundle that another batch still holds).
template <typename T>
std::shared_ptr<T> FirstMediaAsset(const std::shared_ptr<WWWLoader>& loader) {
  const auto& assets = loader->LoadAll();
  auto asset = assets.empty() ? nullptr : std::dynamic_pointer_cast<T>(assets.front());
  return asset && !asset->destroyed() ? asset : nullptr;
}

// The batch that loaded each name. The first batch of a name is kept; a batch of a name already
// kept is let go at the end of the frame. Each batch holds its loader once, so the bundle stays
// as long as the kept batch does.
class MediaBatchCache {
 public:
  // True when `batch` is now the one kept for `name`; false when another one is.
  bool Keep(const std::string& name, const std::shared_ptr<WWWLoaderBatch>& batch);
  bool Has(const std::string& name) const { return batches_.contains(name); }
  // Forgets the name's batch and releases it at once with its bundle.
  void Release(const std::string& name);
  void ReleaseAll();
  static void LetGo(const std::shared_ptr<WWWLoaderBatch>& batch);
  size_t size() const { return batches_.size(); }

 private:
  std::unordered_map<std::string, std::shared_ptr<WWWLoaderBatch>> batches_;
};

}  // namespace orv
