// Lua view of the asynchronous texture loader. The Lua function is held by the loader batch (its
// first parameter) and released after its one call, or with the batch when the batch fails and no
// callback runs. The textures reach it as one array in the order of the names (nil for a texture
// that did not load).

#include <string>
#include <vector>

#include "engine/resources/async_res_loader.h"
#include "host/lua/binder.h"

namespace orv {
namespace {

// The general form with the Lua callback only (scripts have no engine callback to give); a
// missing function is the "Error callback is null" case.
void AsyncLoadCommTex(const std::vector<std::string>& names, host::lua::FunctionRef callback) {
  AsyncResLoader::AsyncLoadCommTex(names, &callback, nullptr, nullptr);
}

}  // namespace

void BindAsyncResLoader(host::lua::Binder& b) {
  b.Class<AsyncResLoader>("AsyncResLoader")
      .Static<&AsyncResLoader::AsyncLoadCommTexFromLua>("AsyncLoadCommTexFromLua")
      .Static<&AsyncLoadCommTex>("AsyncLoadCommTex");
}

}  // namespace orv
