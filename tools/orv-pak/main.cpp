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
//       Prints "name offset stored inflated" per entry (control and non-ASCII bytes of a name as
//       \xNN); exit 1 when the package is refused.
//
// The key defaults to the engine's script-package key setting (ORV_SCRIPT_PAK_KEY or the built-in
// default); it is never printed. Entry names must be ASCII paths the engine can find (no empty
// part): another name is refused with the name. Every error is one line on stderr and exit 1;
// bad arguments print the usage and exit 2.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/key_settings.h"
#include "engine/core/lua_loader.h"
#include "host/files/files.h"
#include "host/log/host_log.h"
#include "tools/tool_support/tool_support.h"

namespace fs = std::filesystem;
using orv::DataFileHeader;
using orv::KeySettings;
using orv::LuaLoader;
using orv::ScriptFileHeader;

namespace {

constexpr const char* kTool = "orv-pak";

// A program error: one line and exit 1 (see RunTool).
struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using Scripts = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

int Usage() {
  std::fprintf(stderr,
               "usage: orv-pak build SRC OUT [--key K] [--os NAME]\n"
               "       orv-pak pack OUT.pak [--key K] [--fault F] NAME=FILE...\n"
               "       orv-pak list PAK [--key K]\n");
  return 2;
}

std::vector<uint8_t> ReadInput(const fs::path& p) {
  std::string error;
  auto bytes = orv::tools::ReadRegularFile(p, &error);
  if (!bytes) throw ToolError(error);
  return std::move(*bytes);
}

void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::string error;
  const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!orv::host::AtomicWrite(p.string(), content, &error)) {
    throw ToolError("cannot write " + p.string() + ": " + error);
  }
}

// A name with its control bytes (and, unless `keep_utf8`, its non-ASCII bytes) as \xNN, safe to
// print on a terminal.
std::string Printable(std::string_view name, bool keep_utf8 = false) {
  std::string out;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '\\' || (c >= 0x80 && !keep_utf8)) {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The package format carries names as ASCII, and the engine finds a script by its "/"-separated
// parts: any other name would be stored but never found.
void CheckEntryName(const std::string& name) {
  auto refuse = [&](const char* why) {
    throw ToolError("entry name '" + Printable(name, true) + "' cannot be stored: " + why);
  };
  for (unsigned char c : name) {
    if (c >= 0x80) refuse("the package format carries ASCII names only");
    if (c < 0x20 || c == 0x7F) refuse("it holds a control character");
  }
  std::string_view n = name;
  if (!n.empty() && n.front() == '/') n.remove_prefix(1);
  if (n.empty() || n.back() == '/' || n.find("//") != std::string_view::npos) {
    refuse("it has an empty path part");
  }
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

// Every file below `dir`, under its path relative to it, sorted; none when `dir` is missing.
Scripts CollectTree(const fs::path& dir) {
  Scripts scripts;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return scripts;
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::end(it); it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file()) continue;
    std::string rel = fs::relative(it->path(), dir).generic_string();
    CheckEntryName(rel);
    scripts.emplace_back(rel, ReadInput(it->path()));
  }
  if (ec) throw ToolError("cannot list " + dir.string() + ": " + ec.message());
  std::sort(scripts.begin(), scripts.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return scripts;
}

int Build(const fs::path& src, fs::path out, const std::string& os_name, uint32_t key) {
  std::error_code ec;
  if (!fs::is_directory(src, ec)) throw ToolError("source folder " + src.string() + " not found");
  bool any = false;
  for (const char* pak : LuaLoader::pak_files)
    any = any || fs::is_directory(src / fs::path(pak).stem(), ec);
  if (!any) {
    throw ToolError("source folder " + src.string() +
                    " holds none of the package folders (config, core, game, gamebase, scripts)");
  }
  if (!os_name.empty()) out = out / "scriptspak" / os_name;
  for (const char* pak : LuaLoader::pak_files) {
    std::vector<uint8_t> bytes = LuaLoader::BuildPak(CollectTree(src / fs::path(pak).stem()), key);
    if (bytes.empty()) throw ToolError(std::string("package ") + pak + " could not be built");
    WriteFile(out / pak, bytes);
  }
  return 0;
}

int Pack(const std::vector<std::string>& positional, const std::string& fault, uint32_t key) {
  Scripts scripts;
  for (size_t i = 1; i < positional.size(); ++i) {
    const size_t eq = positional[i].find('=');
    if (eq == std::string::npos) throw ToolError("'" + positional[i] + "' is not NAME=FILE");
    std::string name = positional[i].substr(0, eq);
    CheckEntryName(name);
    scripts.emplace_back(std::move(name), ReadInput(positional[i].substr(eq + 1)));
  }
  WriteFile(positional[0], PackWithFault(scripts, key, fault));
  return 0;
}

int List(const fs::path& pak, uint32_t key) {
  std::vector<uint8_t> bytes = ReadInput(pak);
  std::string reason;
  auto entries = LuaLoader::ParsePak(bytes, key, nullptr, &reason);
  if (!entries) throw ToolError(pak.string() + " is refused: " + reason);
  for (const auto& e : *entries) {
    std::printf("%s %u %u %u\n", Printable(e.filename).c_str(), e.file_offset, e.file_length,
                e.file_orient_length);
  }
  return 0;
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
  if (!fault.empty() && !KnownFault(fault)) {
    std::fprintf(stderr, "orv-pak: unknown fault %s\n", fault.c_str());
    return 2;
  }
  // The tool says what went wrong itself, in one line; the engine's own lines stay quiet.
  orv::host::HostLog::SetConsoleEnabled(false);

  return orv::tools::RunTool(kTool, [&]() -> int {
    if (command == "build" && positional.size() == 2) {
      return Build(positional[0], positional[1], os_name, key);
    }
    if (command == "pack" && positional.size() >= 1) return Pack(positional, fault, key);
    if (command == "list" && positional.size() == 1) return List(positional[0], key);
    return Usage();
  });
}
