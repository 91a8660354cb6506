#pragma once
// The script packages: reads the five packages ("config.pak" ... "scripts.pak") whole into memory,
// builds one directory tree of the script names they hold, and serves one script at a time,
// deciphered and inflated, to the Lua state manager.
//
// Package ("ADFS"), little-endian u32: fourcc, version (1), file_count, header_length,
// header_length_orient; then header_length bytes of file table (enciphered, then zlib), then the
// data area. The inflated table holds file_count entries: name length, name, file_offset,
// file_length, file_orient_length. Every stored script is enciphered on its own, then zlib.
//
// Every header, table entry and offset is untrusted: a package whose sizes run past its bytes,
// whose table inflates short, or whose entries point outside its data area fails whole, with a log
// line, and leaves nothing of itself in the tree. Nothing is allocated beyond what the bytes can
// hold.
//
// Main thread only. The buffer GetFileBuff returns is shared and valid until the next script read.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/singleton.h"

namespace orv {

struct DataFileHeader {
  uint32_t fourcc = 0;
  uint32_t version = 0;
  uint32_t file_count = 0;
  uint32_t header_length = 0;
  uint32_t header_length_orient = 0;
};

struct ScriptFileHeader {
  std::string filename;
  uint32_t file_offset = 0;
  uint32_t file_length = 0;
  uint32_t file_orient_length = 0;
};

struct FileNode {
  std::string file_name;
  int32_t file_data_num = 0;
  uint32_t file_offset = 0;
  uint32_t file_length = 0;
  uint32_t file_orient_length = 0;
};

struct DirNode {
  std::string dir_name;
  std::unique_ptr<std::map<std::string, std::unique_ptr<DirNode>>> subdir_map;
  std::unique_ptr<std::map<std::string, FileNode>> curfile_map;
};

class LuaLoader : public Singleton<LuaLoader> {
 public:
  static constexpr uint32_t WINCLIENT_SCRIPT_FILE = 0x53464441;  // "ADFS"
  static constexpr uint32_t SCRIPT_FILE_VERSION = 1;
  static constexpr uint32_t kHeaderSize = 20;
  static constexpr size_t kInitialTableBuffer = 5242880;
  // Ceilings for sizes read from a package: zlib cannot expand more than about 1032:1, and no
  // script or table of the game comes near 256 MB.
  static constexpr uint64_t kMaxInflateRatio = 1032;
  static constexpr uint64_t kMaxInflatedSize = 256ull << 20;
  static constexpr std::array<const char*, 5> pak_files = {"config.pak", "core.pak", "game.pak",
                                                           "gamebase.pak", "scripts.pak"};

  // Reads the bytes of a package by its resource path ("/scriptspak/android/core.pak"); none when
  // the file is missing or unreadable.
  using PakReadFunc = std::function<std::optional<std::vector<uint8_t>>(const std::string&)>;

  LuaLoader();

  // Installs the path and byte providers of the Lua state manager and hands the Lua state to the
  // binder (driver frame 3). The path provider is LuaPath.
  void Init();
  // Starts the Lua state (each reload), timed as "LuaScriptMgr.Start".
  void Start();
  // The named timer the start runs in: the statistics helper's, which logs
  // "[key_stat] LuaScriptMgr.Start:<ms>ms" when it ends; the driver fills both. Empty: untimed.
  static inline std::function<void(const std::string&)> BeginTimerFun;
  static inline std::function<void(const std::string&)> EndTimerFun;

  bool ReloadPak();
  bool LoadPak();
  const std::vector<uint8_t>* GetFileBuff(std::string_view file_path);
  bool IsFileExist(std::string_view file_path) const;
  // "lua_source/<name>[.lua]" when the instance holds that file, else the empty string.
  static std::string LuaPath(const std::string& name);
  void ClearLuaPak();
  int32_t GetLuaPakCount() const { return static_cast<int32_t>(m_file_buff_vec.size()); }

  // The read used for packages: FileHelperEx's readable read (writable copy, then packaged) until
  // the resource store switches this to its versioned read. Packages come from
  // "/scriptspak/<CommonProxy::GetOsType()>/<name>".
  void SetPakReader(PakReadFunc reader) { read_pak_ = std::move(reader); }
  // Called with the resource path of a package that is missing or refused (the resource store
  // forgets a damaged or lost downloaded copy, so the next update fetches it again).
  void SetPakRefusedHandler(std::function<void(const std::string&)> handler) {
    pak_refused_ = std::move(handler);
  }
  // The same on the instance, as plain functions (the resource store's Reset takes them).
  static void SetInstancePakReader(PakReadFunc reader) {
    Instance().SetPakReader(std::move(reader));
  }
  static void SetInstancePakRefusedHandler(std::function<void(const std::string&)> handler) {
    Instance().SetPakRefusedHandler(std::move(handler));
  }
  // Why the last LoadPak stopped, in plain words ("script package core.pak is damaged: it is
  // truncated", "script package core.pak is missing"); empty after a full load.
  const std::string& LoadError() const { return load_error_; }
  static std::string PakPath(std::string_view os_type, std::string_view pak_name);

  // Parses and checks one package: the header, the file table and every entry against the data
  // area. Logs the reason and answers none on any fault. `data_start` receives the offset of the
  // data area (the bytes after the table) when given.
  // `reason` receives the fault in plain words ("its file table does not decipher (the key may
  // be wrong)").
  static std::optional<std::vector<ScriptFileHeader>> ParsePak(std::span<const uint8_t> bytes,
                                                               uint32_t key, size_t* data_start,
                                                               std::string* reason = nullptr);

  // The writer side, shared with the package tool: a stored script (zlib at level 1, then
  // enciphered), an inflated table, and a whole package from a header, a stored table and a data
  // area. Header fields are written as given so the tool can make damaged packages.
  static std::vector<uint8_t> PackScript(std::span<const uint8_t> source, uint32_t key);
  static std::vector<uint8_t> EncodeTable(const std::vector<ScriptFileHeader>& entries);
  static std::vector<uint8_t> PackTable(std::span<const uint8_t> table, uint32_t key);
  static std::vector<uint8_t> AssemblePak(const DataFileHeader& header,
                                          std::span<const uint8_t> stored_table,
                                          std::span<const uint8_t> data_area);
  // A well-formed package of the given scripts, in order.
  static std::vector<uint8_t> BuildPak(
      const std::vector<std::pair<std::string, std::vector<uint8_t>>>& scripts, uint32_t key);

  // Every script path in the tree (sorted); for tools, tests and fuzzing.
  std::vector<std::string> ListFiles() const;

 private:
  bool ParseOnePak(std::optional<std::vector<uint8_t>> bytes, std::string* reason);
  bool InsertFileNode(DirNode& dir, std::string_view name, const FileNode& node);
  void RemoveFileNode(std::string_view name);
  const FileNode* FindFileNode(std::string_view path) const;

  // Per package, in reading order, the whole package bytes (kept as read, no copy) and where its
  // data area starts; a script's file_data_num indexes this list.
  struct PakData {
    std::vector<uint8_t> bytes;
    size_t data_start = 0;
  };
  std::vector<PakData> m_file_buff_vec;
  DirNode m_root_path;
  bool bInitFlag = false;
  DataFileHeader fileHeader;
  uint32_t headerSize = 0;
  std::vector<uint8_t> compr_file_buff;
  std::vector<uint8_t> uncompr_file_buff;
  PakReadFunc read_pak_;
  std::function<void(const std::string&)> pak_refused_;
  std::string load_error_;
};

}  // namespace orv
