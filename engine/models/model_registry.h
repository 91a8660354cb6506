#pragma once
// What the template factories and the spawns ask of the live models: whether a model still
// exists, its spawn, restarting its build, the model count, and the awaited-texture lists. The
// model manager derives from it and installs itself; with nothing installed no model exists.
//
// Awaited textures: a spawn registers each texture its template (or its pending part change)
// waits for under (model id, template key); the report of the texture's arrival counts it for
// every registration and drops the list. A texture that no texture batch is loading at the moment
// it is registered has arrived already (it is in the cache, or its batch has reported it) and is
// counted at once; otherwise the registration would never be answered.
//
// Main thread only.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orv {

class ObjectSpawn;

class ModelRegistry {
 public:
  virtual ~ModelRegistry();

  // The registry in use; none before a model manager exists.
  static ModelRegistry* Current() { return current_; }
  // None uninstalls.
  static void Install(ModelRegistry* registry) { current_ = registry; }

  // The tilt in degrees about the world right axis that the two-dimensional view gives models and
  // dummy objects.
  static inline float AdjustAngleFor2D = 60;

  virtual bool HasModelData(int id) const = 0;
  // The spawn of a live model; none when the model is gone or has no spawn.
  virtual ObjectSpawn* GetObjectSpawn(int id) const = 0;
  // Starts the model's build from its description again; nothing for a gone model.
  virtual void CreateWithConfig(int id) = 0;
  virtual int GetModelDataCount() const = 0;

  // False when the pair (id, template key) is already registered for the texture.
  bool AddAsyncTexture(const std::string& materialName, const std::string& textureName, int id,
                       const std::string& templateKey);
  // Counts the texture for each registration: a factory for its models that are gone or not
  // changing parts, the spawn of a model changing parts; then forgets the texture's list.
  void AsyncTextureBack(const std::string& textureName);
  void ClearAllAsyncMat() { mAsyncTextureMap.clear(); }

  // The texture batches' bookkeeping of textures on their way.
  static void AddLoadingTexture(const std::string& textureName);
  static void SubLoadingTexture(const std::string& textureName);
  static bool IsTextureLoading(const std::string& textureName);

 protected:
  // Texture name -> the (model id, template key) pairs waiting for it.
  const std::unordered_map<std::string, std::vector<std::pair<int, std::string>>>& AsyncTextures()
      const {
    return mAsyncTextureMap;
  }

 private:
  static inline ModelRegistry* current_ = nullptr;
  std::unordered_map<std::string, std::vector<std::pair<int, std::string>>> mAsyncTextureMap;
  static std::unordered_map<std::string, int>& LoadingTextures();
};

}  // namespace orv
