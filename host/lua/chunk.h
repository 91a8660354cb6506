#pragma once
// The one runner of Lua chunks: a buffer (or a file) loaded in a given mode ("t" text only, "bt"
// text or precompiled), run with the globals or with an environment table, under the traceback
// handler or none, and, for outside text, under a budget of instructions and memory (the chunk is
// then interpreted, so the count hook sees every instruction). Main thread only, like the state
// it runs in; a budgeted run nested inside another keeps the outer run's budget intact.

#include <cstddef>
#include <string>
#include <string_view>

#include <lua.hpp>

namespace orv::host::lua {

struct SandboxBudget {
  long instructions = 0;       // VM instructions the chunk may run
  int memory_headroom_kb = 0;  // heap growth allowed over the heap at the run's start (KiB,
                               // lua_gc count); 0: no ceiling
  const char* too_long = "sandboxed text runs too long";        // raised when instructions run out
  const char* too_big = "sandboxed text uses too much memory";  // raised above the memory ceiling
};

struct ChunkOptions {
  const char* mode = "bt";
  // Stack index of the environment table the chunk gets; 0: the globals.
  int env_index = 0;
  // Null: no budget, compiled as usual.
  const SandboxBudget* budget = nullptr;
  // The error message carries the traceback ("\nstack traceback:" and the frames).
  bool traceback = true;
  // Results left on the stack on success (LUA_MULTRET: all of them).
  int nresults = 0;
};

// Loads and runs `bytes` as chunk `chunk_name`. On failure returns false with the load or run
// error in *error (when given) and leaves the stack as it was; on success only the results asked
// for are added.
bool RunChunk(lua_State* L, std::string_view bytes, const std::string& chunk_name,
              const ChunkOptions& options, std::string* error);
// The same for a whole file, as chunk "@<path>".
bool RunChunkFile(lua_State* L, const std::string& path, const ChunkOptions& options,
                  std::string* error);

}  // namespace orv::host::lua
