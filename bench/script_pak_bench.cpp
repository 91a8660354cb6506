// Script packages: opening five packages of about 10 MB in all through LuaLoader against reading
// the same files raw and inflating their file tables with zlib alone; and reading one script
// (decipher + inflate into the shared buffer) against zlib's uncompress of the same stream.

#include <benchmark/benchmark.h>

#include <zlib.h>
#include "bench/bench_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/key_settings.h"
#include "engine/core/lua_loader.h"
#include "engine/foundation/data_encrypt.h"

namespace {

namespace fs = std::filesystem;
// Even with 4 scripts the names run from s0 to s3, so the s3.lua that the single-script benchmark
// asks for still exists.
const int kScriptsPerPak = orv::bench::SizeOr(400, 4);

// Lua-like source of about 15 KB, different per script, compressing about 3:1.
std::vector<uint8_t> FakeScript(uint32_t seed) {
  static const char* words[] = {
      "local ", "function ", "return ", "end\n", "if ",  "then ",
      "self.",  "monster",   "quest",   "level", " = ",  "(",
      ")",      ", ",        "skill",   "nil",   "true", "for i = 1, n do\n",
      "\n",     "  "};
  std::string s;
  // The text depends on the seed alone, so every run packs the same bytes. Unsigned arithmetic
  // wraps by definition; seed 0 starts at 1.
  uint32_t r = seed * 2654435761u + 1;
  // Stops at the first length of 15000 or more, the minimum that BM_ReadOneScript_GetFileBuff
  // checks for.
  while (s.size() < 15000) {
    r = r * 1103515245 + 12345;
    // The higher bits choose the word. The 20 must stay equal to the number of entries in words,
    // or the index would run past the table or leave words unused.
    s += words[(r >> 16) % 20];
    // When the low four bits are zero a number from 0 to 99999 follows, which breaks up the
    // repeated words and so holds the compression ratio down.
    if ((r & 15) == 0) s += std::to_string(r % 100000);
  }
  return std::vector<uint8_t>(s.begin(), s.end());
}

struct Fixture {
  fs::path dir;
  std::vector<fs::path> files;
  std::vector<uint8_t> script_plain;
  std::vector<uint8_t> script_deflated;  // the same script, zlib only
  // Sum of the package sizes as written to disk. Both opening benchmarks report their throughput
  // from it, so their rates can be compared.
  size_t total_bytes = 0;
};

const Fixture& Data() {
  // Built on the first call and shared by the benchmarks after that. They call Data() before their
  // loops, so generating and packing stay out of the timing.
  static Fixture f = [] {
    Fixture x;
    x.dir = fs::temp_directory_path() / "orv_script_pak_bench";
    fs::create_directories(x.dir / "scriptspak" / "android");
    // The yardstick fetches the same key to decipher the tables; the packages must be built with
    // it.
    const uint32_t key = orv::KeySettings::ScriptPakKey();
    // Runs on across the packages instead of restarting, so no two scripts are generated from the
    // same seed.
    uint32_t seed = 0;
    for (const char* name : orv::LuaLoader::pak_files) {
      std::vector<std::pair<std::string, std::vector<uint8_t>>> scripts;
      for (int i = 0; i < kScriptsPerPak; ++i) {
        scripts.emplace_back("lua_source/" + std::string(name) + "/s" + std::to_string(i) + ".lua",
                             FakeScript(seed++));
      }
      std::vector<uint8_t> pak = orv::LuaLoader::BuildPak(scripts, key);
      fs::path p = x.dir / "scriptspak" / "android" / name;
      // The stream is a temporary, so it is flushed and closed at the end of this statement,
      // before anything reads the file.
      std::ofstream(p, std::ios::binary)
          .write(reinterpret_cast<const char*>(pak.data()),
                 static_cast<std::streamsize>(pak.size()));
      x.files.push_back(p);
      x.total_bytes += pak.size();
    }
    x.script_plain = FakeScript(7);
    // compressBound gives the worst-case size. compress2 then puts the real length in n, and the
    // second resize cuts the buffer down to it.
    x.script_deflated.resize(compressBound(x.script_plain.size()));
    uLongf n = x.script_deflated.size();
    compress2(x.script_deflated.data(), &n, x.script_plain.data(), x.script_plain.size(), 1);
    x.script_deflated.resize(n);
    return x;
  }();
  return f;
}

// Opened at the end so that tellg gives the size, then rewound for one read of the whole file. A
// file that won't open gives nullopt.
std::optional<std::vector<uint8_t>> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// Little-endian: bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513. The caller must have four bytes from at
// onwards. The top byte is cast before its shift so that it can't land in an int's sign bit.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

void BM_OpenFivePackages_LuaLoader(benchmark::State& state) {
  const Fixture& f = Data();
  orv::LuaLoader loader;
  // The first character is dropped before joining: with a leading slash the path would count as
  // absolute, and the / operator would discard f.dir.
  loader.SetPakReader([&](const std::string& path) { return ReadFile(f.dir / path.substr(1)); });
  for (auto _ : state) {
    // The count is compared too, so a reload that reports success with fewer packages than were
    // written still fails.
    const bool ok =
        loader.ReloadPak() && static_cast<size_t>(loader.GetLuaPakCount()) == f.files.size();
    if (!orv::bench::Check(state, ok, "reload failed")) break;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.total_bytes));
}
BENCHMARK(BM_OpenFivePackages_LuaLoader)->Unit(benchmark::kMillisecond);

// Yardstick: the raw read of each file, kept in memory as the loader keeps it, and zlib's inflate
// of its (deciphered) table.
void BM_OpenFivePackages_RawReadAndTableInflate(benchmark::State& state) {
  const Fixture& f = Data();
  const uint32_t key = orv::KeySettings::ScriptPakKey();
  std::vector<std::vector<uint8_t>> held;
  for (auto _ : state) {
    // Drops the previous pass's files, so memory holds one set of packages at a time.
    held.clear();
    for (const fs::path& p : f.files) {
      held.push_back(*ReadFile(p));
      const std::vector<uint8_t>& bytes = held.back();
      // The table's stored size is at byte 12 and its inflated size at 16; the table itself starts
      // at 20. With 300 stored bytes it covers bytes 20 to 319.
      const uint32_t stored = U32(bytes, 12), inflated = U32(bytes, 16);
      // A copy, because deciphering works in place and the held file has to stay as it was read.
      std::vector<uint8_t> table(bytes.begin() + 20, bytes.begin() + 20 + stored);
      orv::DataEncrypt::DecryptHashTableData(table, key, 0);
      std::vector<uint8_t> out(inflated);
      uLongf n = out.size();
      const bool ok = uncompress(out.data(), &n, table.data(), table.size()) == Z_OK;
      if (!orv::bench::Check(state, ok && n == inflated, "table inflate failed")) return;
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.total_bytes));
}
BENCHMARK(BM_OpenFivePackages_RawReadAndTableInflate)->Unit(benchmark::kMillisecond);

void BM_ReadOneScript_GetFileBuff(benchmark::State& state) {
  const Fixture& f = Data();
  orv::LuaLoader loader;
  loader.SetPakReader([&](const std::string& path) { return ReadFile(f.dir / path.substr(1)); });
  // Opened once before the loop, so only the lookup and reading of the script are timed.
  loader.ReloadPak();
  const std::string path = "lua_source/config.pak/s3.lua";
  for (auto _ : state) {
    const std::vector<uint8_t>* bytes = loader.GetFileBuff(path);
    if (!orv::bench::Check(state, bytes && bytes->size() >= 15000, "no script")) break;
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.script_plain.size()));
}
BENCHMARK(BM_ReadOneScript_GetFileBuff);

void BM_ReadOneScript_ZlibUncompress(benchmark::State& state) {
  const Fixture& f = Data();
  // One buffer of the exact plain size serves every pass, so no allocation is timed.
  std::vector<uint8_t> out(f.script_plain.size());
  for (auto _ : state) {
    // Reset on each pass: uncompress takes the buffer's capacity in n and overwrites it with the
    // length produced.
    uLongf n = out.size();
    const bool ok =
        uncompress(out.data(), &n, f.script_deflated.data(), f.script_deflated.size()) == Z_OK;
    if (!orv::bench::Check(state, ok && n == f.script_plain.size(), "uncompress failed")) break;
    benchmark::DoNotOptimize(out.data());
  }
  // The full comparison is left until after the loop, where it costs no measured time.
  orv::bench::Check(state, out == f.script_plain, "script differs");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.script_plain.size()));
}
BENCHMARK(BM_ReadOneScript_ZlibUncompress);

}  // namespace
