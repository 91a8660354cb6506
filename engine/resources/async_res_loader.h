#pragma once
// AsyncResLoader: a list of textures from their bundles through one loader batch, handed to a Lua
// function or an engine callback (with the material given with the request) once every bundle
// has loaded. A bundle that fails makes the batch invalid and no callback runs. Static; main
// thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/www_loader_batch.h"
#include "host/lua/ref.h"
#include "host/render/material.h"
#include "host/render/texture.h"

namespace orv {

using HandleAssetLoadingComplete =
    std::function<bool(const std::vector<std::shared_ptr<host::Texture2D>>& textures,
                       std::shared_ptr<host::Material>& material)>;

class AsyncResLoader {
 public:
  static void AsyncLoadCommTex(const std::vector<std::string>& resNames,
                               const host::lua::FunctionRef* luaCallback,
                               HandleAssetLoadingComplete engineCallback,
                               std::shared_ptr<host::Material> material);
  static void AsyncLoadCommTexFromLua(const std::vector<std::string>& resNames,
                                      const host::lua::FunctionRef& luaCallback);
  static void AsyncLoadCommTexFromEngine(const std::vector<std::string>& resNames,
                                         HandleAssetLoadingComplete engineCallback,
                                         std::shared_ptr<host::Material> material);
  static void AssetLoadingCommTexComplete(const std::shared_ptr<WWWLoaderBatch>& batch);
};

}  // namespace orv
