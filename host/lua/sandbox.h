#pragma once
// Running outside Lua text (a cookie file, a server reply) in a sandbox: the text is loaded as a
// text-only chunk (a precompiled chunk is refused by the loader), runs with an environment table
// the caller builds, interpreted (so the count hook sees every instruction) and under a budget of
// instructions and, optionally, of memory, through the chunk runner (chunk.h). Main thread only.

#include <cstddef>
#include <string>
#include <string_view>

#include <lua.hpp>

#include "host/lua/chunk.h"

namespace orv::host::lua {

// The heap growth a sandboxed text of this length may cause (KiB): 16 MiB plus a KiB per 128
// bytes of text, at most 1 GiB more. Every outside text (cookies, configuration replies) gets it.
int TextMemoryHeadroomKb(std::size_t text_size);

// Loads `text` as chunk `chunk_name` (text only), gives it the table at stack index `env_index` as
// its environment and runs it under `budget`. The stack is left as it was on entry (the environment
// table stays where it was, so the caller can read what the chunk put in it). On failure returns
// false with the load or run error in *error.
bool RunSandboxedText(lua_State* L, std::string_view text, const char* chunk_name, int env_index,
                      const SandboxBudget& budget, std::string* error);

}  // namespace orv::host::lua
