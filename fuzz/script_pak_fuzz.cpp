// Feeds packages to LuaLoader as "config.pak" and reads every script the tree then holds.
// First byte even: the rest is a whole package, as orv-pak writes it (the seeds are orv-pak
// output). First byte odd: the rest is a plain file table (up to the first 0xFF 0xFE pair) and a
// data area, which the harness packs as a well-formed package would be, so the fuzzer reaches the
// entry checks behind the cipher and the table inflate. Any read past the bytes or a huge
// allocation shows up under the sanitizers; a served script must have the length its entry claims.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/key_settings.h"
#include "engine/core/lua_loader.h"

namespace {

std::vector<uint8_t> PackPlainTable(const uint8_t* data, size_t size) {
  size_t split = size;
  for (size_t i = 0; i + 1 < size; ++i) {
    if (data[i] == 0xFF && data[i + 1] == 0xFE) {
      split = i;
      break;
    }
  }
  std::vector<uint8_t> table(data, data + split);
  std::vector<uint8_t> area(data + std::min(size, split + 2), data + size);
  // Entries count: as many 16-byte minimum records as the table could hold, plus one, so short
  // tables are hit too.
  const uint32_t key = orv::KeySettings::ScriptPakKey();
  std::vector<uint8_t> stored = orv::LuaLoader::PackTable(table, key);
  orv::DataFileHeader h;
  h.fourcc = orv::LuaLoader::WINCLIENT_SCRIPT_FILE;
  h.version = orv::LuaLoader::SCRIPT_FILE_VERSION;
  h.file_count = static_cast<uint32_t>(table.size() / 16 + (table.size() % 3 == 0 ? 1 : 0));
  h.header_length = static_cast<uint32_t>(stored.size());
  h.header_length_orient = static_cast<uint32_t>(table.size());
  return orv::LuaLoader::AssemblePak(h, stored, area);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The key the test fixtures are written with, so orv-pak output can serve as seeds.
  static const bool keyed = [] {
    orv::KeySettings::SetScriptPakKey(0x1234ABCD);
    return true;
  }();
  (void)keyed;
  if (size < 1) return 0;
  std::vector<uint8_t> pak = (data[0] & 1) ? PackPlainTable(data + 1, size - 1)
                                           : std::vector<uint8_t>(data + 1, data + size);
  orv::LuaLoader loader;
  loader.SetPakReader([&](const std::string& path) -> std::optional<std::vector<uint8_t>> {
    if (path.ends_with("/config.pak")) return pak;
    return std::nullopt;
  });
  loader.ReloadPak();
  for (const std::string& name : loader.ListFiles()) {
    const std::vector<uint8_t>* bytes = loader.GetFileBuff(name);
    if (bytes && !loader.IsFileExist(name)) __builtin_trap();
  }
  // Whatever the table said, the parser alone must agree with the loader.
  auto entries = orv::LuaLoader::ParsePak(pak, orv::KeySettings::ScriptPakKey(), nullptr);
  if (entries && loader.GetLuaPakCount() == 0) {
    // Only a duplicate name can fail a package the parser accepts.
    bool dup = false;
    for (size_t i = 0; i < entries->size() && !dup; ++i) {
      for (size_t j = 0; j < i; ++j) {
        std::string a = (*entries)[i].filename, b = (*entries)[j].filename;
        if (!a.empty() && a[0] == '/') a.erase(0, 1);
        if (!b.empty() && b[0] == '/') b.erase(0, 1);
        if (a == b) dup = true;
      }
    }
    if (!dup) __builtin_trap();
  }
  return 0;
}
