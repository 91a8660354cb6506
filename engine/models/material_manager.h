#pragma once
// Applies material descriptions to materials and keeps descriptions in named pools.
// AnalysisMaterial sets a description's colours, vectors, numbers and texture tilings (never the
// textures); RefreshMaterialTByLoader sets its textures from the scene's texture table or from a
// loaded bundle, making a cube map for texture names that contain "_CUBEMAP". The pools
// (pool name -> key -> description) come from the shared dictionary pool and live for the process;
// CacheMaterialData replaces a pool, never empties one.
//
// Errors are values: a texture part without its vector part makes AnalysisMaterial answer false
// with the reason, and its caller falls back to a default-shader material.
//
// Single instance, made on first use. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/foundation/list_pool.h"
#include "engine/foundation/singleton.h"
#include "engine/models/material_dates.h"
#include "host/render/cubemap.h"
#include "host/render/material.h"

namespace orv {

class WWWLoader;

class MaterialManager : public Singleton<MaterialManager> {
 public:
  using Pool = std::unordered_map<std::string, MaterialDatesPtr>;
  using PoolDictionaries = Engine::Utils::DictionarysPool<std::string, MaterialDatesPtr>;
  // Textures by name, as the scene keeps them for its article materials (cube maps included).
  using TextureTable = std::map<std::string, std::shared_ptr<host::Texture>>;

  MaterialManager() = default;
  MaterialManager(const MaterialManager&) = delete;
  MaterialManager& operator=(const MaterialManager&) = delete;

  // Nothing (true) without a description, a material or attributes. False, with the reason in
  // *error, at an attribute whose texture part has no vector part; the attributes before it are
  // applied.
  static bool AnalysisMaterial(const MaterialDates* description, host::Material* material,
                               std::string* error = nullptr);

  // Stores the description under its shader name, in the pool (made when missing).
  void InitMaterialDataByInPool(const std::string& pool, const MaterialDatesPtr& description);
  // Replaces the pool by the descriptions of every text asset of the loader's bundle, in bundle
  // order, each under its asset's name. False (logged) at the first asset that is not a text,
  // keeping what was stored before it.
  bool CacheMaterialData(const std::string& pool, WWWLoader& loader);
  // None when the pool does not exist; a missing key is logged as an error.
  MaterialDatesPtr GetMaterialDataByOutRefPool(const std::string& pool, const std::string& key);
  bool Check(const std::string& pool) const { return materialDataDic.contains(pool); }

  // Sets every texture part's texture on the material: from `sceneTextures` when it holds the
  // name, else from the loader's bundle (nothing is found without a loader). Textures loaded here
  // join `keep`, when given, under their own names unless a name is taken.
  static void RefreshMaterialTByLoader(const MaterialDates* description, WWWLoader* loader,
                                       host::Material* material,
                                       const TextureTable* sceneTextures = nullptr,
                                       TextureTable* keep = nullptr);
  // A cube map as wide as the texture, RGBA32 without mip maps, its pixels on all six faces,
  // applied. A texture that is not square or holds no pixels leaves the faces clear (logged).
  static std::shared_ptr<host::Cubemap> MakeCubemap(const host::Texture2D& texture);

 private:
  std::unordered_map<std::string, std::shared_ptr<Pool>> materialDataDic;
};

}  // namespace orv
