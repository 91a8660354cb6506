#pragma once
// SSceneManager: loads a scene's two bundles (the data bundle with its text assets, collision
// object and lightmaps; the map bundle with the engine scene named after the scene id) and then
// the engine scene itself, sets the scene's lightmaps and fog when the engine activates it,
// releases every batch of the previous scene before a new load, and finds the scene object under
// a screen point. Reports the end of a load through OnLoadSceneComplate.
//
// Made on first use; at creation it registers its own ReleaseAsset and the article loader's
// ReleaseAssets as clear handlers and listens to the engine's active-scene change (the listener
// goes with the instance). Batches are held with the rental they were made in, so a batch the
// batch manager has already recycled is never released a second time. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/singleton.h"
#include "engine/resources/www_loader_batch.h"
#include "host/scene/scene_object.h"

namespace orv {

class SSceneManager : public Singleton<SSceneManager> {
 public:
  struct HeldBatch {
    std::shared_ptr<WWWLoaderBatch> batch;
    uint32_t generation = 0;
    // Still the rental it was made in.
    bool Current() const { return batch && !batch->inPool() && batch->generation() == generation; }
  };
  using Handler = std::function<void()>;

  SSceneManager();
  ~SSceneManager();
  SSceneManager(const SSceneManager&) = delete;
  SSceneManager& operator=(const SSceneManager&) = delete;

  void LoadScene(const std::string& name);
  std::shared_ptr<host::SceneObject> GetSceneEntitys(float x, float y, float z,
                                                     const std::vector<int>& layersArray,
                                                     const std::vector<std::string>& filtername);
  void ReleaseAsset();
  // The engine activated a scene.
  void LoadingSceneChanged(const std::string& previous, const std::string& next);

  // Clear handlers run in registration order; the id names a handler for removal.
  int AddClearSceneCallBack(Handler handler);
  void RemoveClearSceneCallBack(int id);
  const std::map<std::string, std::vector<HeldBatch>>& LoaderDataBatches() const {
    return loaderDataBatches;
  }

  Handler OnLoadSceneComplate;
  std::string sceneid = "-1";
  std::shared_ptr<WWWLoaderBatch> assetBatch;
  std::shared_ptr<WWWLoaderBatch> loaderBatch;

 private:
  void StartBatch(WWWLoaderBatch::BatchComplete completion, const std::string& url, bool data,
                  const std::string& batchName);
  bool AddBundle(const std::string& url, const std::shared_ptr<WWWLoaderBatch>& batch, bool data);
  void LoadModelOrLightmapper(const std::shared_ptr<WWWLoaderBatch>& batch);
  void LoadSceneComplete(const std::shared_ptr<WWWLoaderBatch>& batch);
  void OnEngineSceneLoaded();

  std::vector<std::pair<int, Handler>> OnClearSceneCallBack;
  int next_handler_id_ = 0;
  std::map<std::string, std::vector<HeldBatch>> loaderDataBatches;
  std::vector<int> layers;
  std::vector<std::string> filternames;
  int scene_changed_listener_ = -1;
};

}  // namespace orv
