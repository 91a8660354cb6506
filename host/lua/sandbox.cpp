/*
 * Hands text to RunChunk as a text-only, budgeted chunk without a traceback.
 */
#include "host/lua/sandbox.h"

#include <algorithm>

namespace orv::host::lua {

int TextMemoryHeadroomKb(std::size_t text_size) {
  // A 12800-byte text gets 16384 + 100 = 16484 KiB. Capping before the cast keeps huge sizes
  // within int.
  return 16 * 1024 + static_cast<int>(std::min<std::size_t>(text_size / 128, 1 << 20));
}

bool RunSandboxedText(lua_State* L, std::string_view text, const char* chunk_name, int env_index,
                      const SandboxBudget& budget, std::string* error) {
  ChunkOptions options;
  options.mode = "t";
  options.env_index = env_index;
  options.budget = &budget;
  options.traceback = false;
  return RunChunk(L, text, chunk_name, options, error);
}

}  // namespace orv::host::lua
