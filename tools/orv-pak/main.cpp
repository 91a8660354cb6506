// orv-pak: the script package writer.
//
//   orv-pak build SRC OUT [--key K] [--os NAME]
//       SRC holds one folder per package ("config", "core", "game", "gamebase", "scripts"); every
//       file below SRC/<package>/ is stored under its path relative to that folder (for example
//       "lua_source/main.lua"). Writes OUT/<package>.pak for the five packages (a missing folder
//       gives an empty package). With --os the packages go to OUT/scriptspak/NAME/ instead.
//   orv-pak pack OUT.pak [--key K] [--fault F] NAME=FILE...
//       One package of the given entries, in order. F makes a damaged package: magic, version2,
//       truncated-table, duplicate (the first entry stored twice), offset-past-data, bad-table
//       (a table that does not inflate), empty, short-header.
//   orv-pak list PAK [--key K]
//       Prints "name offset stored inflated" per entry; exit 1 when the package is refused.
//
// The key defaults to the engine's script-package key setting (ORV_SCRIPT_PAK_KEY or the built-in
// default); it is never printed.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/key_settings.h"
#include "engine/core/lua_loader.h"
#include "engine/core/q_log.h"

namespace fs = std::filesystem;
using orv::DataFileHeader;
using orv::KeySettings;
using orv::LuaLoader;
using orv::ScriptFileHeader;

namespace {

using Scripts = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

int Usage() {
  std::fprintf(stderr,
               "usage: orv-pak build SRC OUT [--key K] [--os NAME]\n"
               "       orv-pak pack OUT.pak [--key K] [--fault F] NAME=FILE...\n"
               "       orv-pak list PAK [--key K]\n");
  return 2;
}

std::optional<std::vector<uint8_t>> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

bool WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  fs::path tmp = p;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      std::fprintf(stderr, "orv-pak: cannot write %s\n", tmp.string().c_str());
      return false;
    }
  }
  fs::rename(tmp, p, ec);
  if (ec) {
    std::fprintf(stderr, "orv-pak: cannot write %s: %s\n", p.string().c_str(),
                 ec.message().c_str());
    return false;
  }
  return true;
}

std::vector<uint8_t> PackWithFault(const Scripts& scripts, uint32_t key, std::string_view fault) {
  if (fault.empty()) return LuaLoader::BuildPak(scripts, key);
  if (fault == "empty") return {};
  std::vector<ScriptFileHeader> entries;
  std::vector<uint8_t> data;
  for (const auto& [name, source] : scripts) {
    std::vector<uint8_t> stored = LuaLoader::PackScript(source, key);
    entries.push_back({name, static_cast<uint32_t>(data.size()),
                       static_cast<uint32_t>(stored.size()), static_cast<uint32_t>(source.size())});
    data.insert(data.end(), stored.begin(), stored.end());
  }
  if (fault == "duplicate" && !entries.empty()) entries.push_back(entries.front());
  if (fault == "offset-past-data" && !entries.empty()) {
    entries.back().file_offset = static_cast<uint32_t>(data.size());
  }
  std::vector<uint8_t> table = LuaLoader::EncodeTable(entries);
  std::vector<uint8_t> stored_table = LuaLoader::PackTable(table, key);
  DataFileHeader h;
  h.fourcc = LuaLoader::WINCLIENT_SCRIPT_FILE;
  h.version = LuaLoader::SCRIPT_FILE_VERSION;
  h.file_count = static_cast<uint32_t>(entries.size());
  h.header_length = static_cast<uint32_t>(stored_table.size());
  h.header_length_orient = static_cast<uint32_t>(table.size());
  if (fault == "magic") h.fourcc = 0x4B4F4F43;
  if (fault == "version2") h.version = 2;
  if (fault == "truncated-table") ++h.file_count;  // one entry more than the table holds
  if (fault == "bad-table") {
    for (auto& b : stored_table) b ^= 0x5A;
  }
  std::vector<uint8_t> pak = LuaLoader::AssemblePak(h, stored_table, data);
  if (fault == "short-header") pak.resize(12);
  return pak;
}

bool KnownFault(std::string_view f) {
  for (const char* k : {"magic", "version2", "truncated-table", "duplicate", "offset-past-data",
                        "bad-table", "empty", "short-header"}) {
    if (f == k) return true;
  }
  return false;
}

Scripts CollectTree(const fs::path& dir) {
  Scripts scripts;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return scripts;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string rel = fs::relative(it->path(), dir).generic_string();
    if (auto bytes = ReadFile(it->path())) scripts.emplace_back(rel, std::move(*bytes));
  }
  std::sort(scripts.begin(), scripts.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return scripts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string command = argv[1];
  std::vector<std::string> positional;
  std::string fault, os_name;
  uint32_t key = KeySettings::ScriptPakKey();
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--key" || a == "--fault" || a == "--os") && i + 1 < argc) {
      std::string v = argv[++i];
      if (a == "--fault") {
        fault = v;
      } else if (a == "--os") {
        os_name = v;
      } else if (auto k = KeySettings::ParseKey(v)) {
        key = *k;
      } else {
        std::fprintf(stderr, "orv-pak: --key takes a 32-bit number\n");
        return 2;
      }
    } else {
      positional.push_back(a);
    }
  }
  int log_errors = 0;
  orv::QLog::AddObserver([&](int level, std::string_view text) {
    if (level <= 1) ++log_errors;
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  });

  if (command == "build" && positional.size() == 2) {
    fs::path src = positional[0], out = positional[1];
    if (!os_name.empty()) out = out / "scriptspak" / os_name;
    for (const char* pak : LuaLoader::pak_files) {
      fs::path folder = src / fs::path(pak).stem();
      Scripts scripts = CollectTree(folder);
      std::vector<uint8_t> bytes = LuaLoader::BuildPak(scripts, key);
      if (bytes.empty() || !WriteFile(out / pak, bytes)) return 1;
    }
    return log_errors == 0 ? 0 : 1;
  }
  if (command == "pack" && positional.size() >= 1) {
    if (!fault.empty() && !KnownFault(fault)) {
      std::fprintf(stderr, "orv-pak: unknown fault %s\n", fault.c_str());
      return 2;
    }
    Scripts scripts;
    for (size_t i = 1; i < positional.size(); ++i) {
      size_t eq = positional[i].find('=');
      if (eq == std::string::npos) return Usage();
      auto bytes = ReadFile(positional[i].substr(eq + 1));
      if (!bytes) {
        std::fprintf(stderr, "orv-pak: cannot read %s\n", positional[i].substr(eq + 1).c_str());
        return 1;
      }
      scripts.emplace_back(positional[i].substr(0, eq), std::move(*bytes));
    }
    return WriteFile(positional[0], PackWithFault(scripts, key, fault)) ? 0 : 1;
  }
  if (command == "list" && positional.size() == 1) {
    auto bytes = ReadFile(positional[0]);
    if (!bytes) {
      std::fprintf(stderr, "orv-pak: cannot read %s\n", positional[0].c_str());
      return 1;
    }
    auto entries = LuaLoader::ParsePak(*bytes, key, nullptr);
    if (!entries) return 1;
    for (const auto& e : *entries) {
      std::printf("%s %u %u %u\n", e.filename.c_str(), e.file_offset, e.file_length,
                  e.file_orient_length);
    }
    return 0;
  }
  return Usage();
}
