/*
 * Loads enciphered, deflated script packages and serves single Lua scripts out of them. LoadPak
 * reads the listed packages, ParsePak checks and decodes a file table, and ParseOnePak enters its
 * files in a directory tree whose nodes hold a package index and an offset. The packages stay in
 * memory as stored; GetFileBuff deciphers and inflates one script on request, into buffers shared
 * by all calls. Init hooks lookup and reading into LuaScriptMgr, and must come before Start.
 * BuildPak and its helpers write the format that ParsePak reads.
 */
#include "engine/core/lua_loader.h"

#include <algorithm>

#include "engine/core/key_settings.h"
#include "engine/core/lua_binder.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/data_deflate.h"
#include "engine/foundation/data_encrypt.h"
#include "engine/foundation/x_read_stream.h"
#include "engine/log/q_log.h"
#include "engine/resources/file_helper_ex.h"

namespace orv {

void BindBit(host::lua::Binder& b);  // engine/foundation/bit_lua.cpp

namespace {

// Little-endian whatever the machine's byte order: the bytes 01 02 00 00 give 513. The caller
// makes sure that four bytes follow from this position.
uint32_t ReadU32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Low byte first, as ReadU32 expects: 513 is written as 01 02 00 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The largest inflated size a stored length can honestly claim.
bool PlausibleInflate(uint64_t stored, uint64_t inflated) {
  // Limits how much memory a length field can make the loader allocate, both in total and in
  // proportion to the stored bytes. The extra 64 leave room for tiny data: with 0 bytes stored, a
  // claim of 64 passes and 65 does not.
  return inflated <= LuaLoader::kMaxInflatedSize &&
         inflated <= stored * LuaLoader::kMaxInflateRatio + 64;
}

// A name the tree can hold: non-empty parts between single slashes (one leading slash allowed).
bool ValidEntryName(std::string_view name) {
  // "/a/b.lua" and "a/b.lua" pass; "", "/", "a/" and "a//b.lua" do not. An accepted name ends in a
  // non-empty file part, which becomes the key in the tree.
  if (!name.empty() && name.front() == '/') name.remove_prefix(1);
  if (name.empty() || name.back() == '/') return false;
  return name.find("//") == std::string_view::npos;
}

}  // namespace

// Until the resource store serves versioned reads: the writable copy first, then the packaged one.
LuaLoader::LuaLoader()
    : read_pak_([](const std::string& path) { return FileHelperEx::ReadFileByPath(path); }) {}

void LuaLoader::Init() {
  QLog::Log("LuaLoader Init");
  // Both hooks look things up only when called, so they can be set before any package is loaded;
  // until then no script is found.
  LuaScriptMgr::LuaPath(&LuaLoader::LuaPath);
  // The Lua side compiles the bytes at once, so copying out of the shared buffer is the only use.
  LuaScriptMgr::LuaGetBuf([](const std::string& path) -> std::optional<std::string> {
    const std::vector<uint8_t>* bytes = Instance().GetFileBuff(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
  });
  QLog::Log("LuaLoader Init Over");
  LuaBinder::Bind(LuaScriptMgr::Instance().L());
}

void LuaLoader::Start() {
  {
    // Outside the paced binding list: the bit helpers are there before the state starts.
    host::lua::Binder global(LuaScriptMgr::Instance().L());
    // The inner block ends this binder's life before the state is started.
    BindBit(global);
  }
  // The timer hooks are optional and tested separately, so the start does not depend on them.
  if (BeginTimerFun) BeginTimerFun("LuaScriptMgr.Start");
  LuaScriptMgr::Instance().Start();
  if (EndTimerFun) EndTimerFun("LuaScriptMgr.Start");
}

// For "win" and "a.pak" the result is "/scriptspak/win/a.pak".
std::string LuaLoader::PakPath(std::string_view os_type, std::string_view pak_name) {
  std::string path = "/scriptspak/";
  path += os_type;
  path += '/';
  path += pak_name;
  return path;
}

// Tree and packages are emptied together, because the nodes refer to packages by index. Names left
// in the tree would also make LoadPak refuse the same files as duplicates.
bool LuaLoader::ReloadPak() {
  QLog::Log("LuaLoader Reload Pak");
  m_file_buff_vec.clear();
  m_root_path = DirNode{};
  return LoadPak();
}

bool LuaLoader::LoadPak() {
  // Set before anything is read, so it says that loading was tried, not that it succeeded;
  // LoadPak's result and load_error_ tell that.
  bInitFlag = true;
  load_error_.clear();
  m_root_path.dir_name.clear();
  // Must come before the packages are parsed, since parsing deciphers their tables.
  DataEncrypt::InitCryptTable();
  const std::string os_type = CommonProxy::GetOsType();
  for (const char* name : pak_files) {
    const std::string path = PakPath(os_type, name);
    std::optional<std::vector<uint8_t>> bytes;
    if (read_pak_) bytes = read_pak_(path);
    // Noted now because the bytes are moved away below. It lets the error text tell a missing
    // package from a damaged one.
    const bool found = bytes.has_value();
    std::string reason;
    if (!ParseOnePak(std::move(bytes), &reason)) {
      // The binding function running, when a script asked for the reload; none from the engine.
      QLog::LogError("/scriptspak/{0}/{1} Reaad Faileddd !!@@@@\n{2}", os_type, name, "");
      load_error_ = std::string("script package ") + name +
                    (found ? " is damaged: " + reason : std::string(" is missing"));
      // Loading stops at the first refused package; those loaded before it stay usable.
      if (pak_refused_) pak_refused_(path);
      return false;
    }
  }
  return true;
}

// Checks every length before using it and decodes only the file table, leaving the scripts
// themselves enciphered. Any failure returns nothing and fills reason, when given, with words that
// complete a sentence about the package.
std::optional<std::vector<ScriptFileHeader>> LuaLoader::ParsePak(std::span<const uint8_t> bytes,
                                                                 uint32_t key, size_t* data_start,
                                                                 std::string* reason) {
  auto refuse = [reason](std::string why) {
    if (reason) *reason = std::move(why);
    return std::nullopt;
  };
  if (bytes.empty()) {
    QLog::LogError("Can't find lua data");
    return refuse("it is empty");
  }
  if (bytes.size() < kHeaderSize) {
    QLog::LogError("Lua Pak File too short: {0} bytes", bytes.size());
    return refuse("it is shorter than its header");
  }
  DataFileHeader h;
  h.fourcc = ReadU32(bytes, 0);
  h.version = ReadU32(bytes, 4);
  h.file_count = ReadU32(bytes, 8);
  h.header_length = ReadU32(bytes, 12);
  h.header_length_orient = ReadU32(bytes, 16);
  if (h.fourcc != WINCLIENT_SCRIPT_FILE) {
    QLog::Log("Lua Pak File Format Error!");
    return refuse("it is not a script package");
  }
  if (h.version != SCRIPT_FILE_VERSION) {
    QLog::Log("Lua Pak File Update!");
    return refuse("its format version " + std::to_string(h.version) + " is not 1");
  }
  // Added in 64 bits, as a header length near the 32-bit limit would otherwise wrap to a small
  // value and pass the test.
  const uint64_t table_end = uint64_t{kHeaderSize} + h.header_length;
  if (table_end > bytes.size()) {
    QLog::LogError("Lua Pak file table of {0} bytes runs past the {1}-byte file", h.header_length,
                   bytes.size());
    return refuse("it is truncated");
  }
  // Every entry takes at least 16 bytes of the inflated table.
  if (!PlausibleInflate(h.header_length, h.header_length_orient) ||
      uint64_t{h.file_count} * 16 > h.header_length_orient) {
    // The 16 bytes are four 32-bit values, the name's length and three numbers, so 3 entries need
    // at least 48 table bytes. The test also bounds the reserve made from the entry count below.
    QLog::LogError("Lua Pak file table sizes are not plausible ({0} entries, {1} -> {2} bytes)",
                   h.file_count, h.header_length, h.header_length_orient);
    return refuse("its file table sizes are not plausible");
  }

  // Deciphering works in place, so it gets a copy; the caller's bytes are only viewed here and are
  // kept as stored.
  std::vector<uint8_t> stored(bytes.begin() + kHeaderSize, bytes.begin() + table_end);
  DataEncrypt::DecryptHashTableData(stored, key, static_cast<int>(stored.size()));
  auto table = std::make_shared<XReadStream::Stream>();
  table->data.resize(h.header_length_orient);
  if (DataDeflate::InflateExact(stored, static_cast<int>(stored.size()), table->data,
                                static_cast<int>(table->data.size())) < 0) {
    // No message of its own beyond the inflate's.
    return refuse("its file table does not decipher (the key may be wrong)");
  }

  // Cannot go below zero, because table_end was checked against the file size above.
  const uint64_t data_size = bytes.size() - table_end;
  XReadStream reader(table, h.header_length_orient);
  std::vector<ScriptFileHeader> entries;
  entries.reserve(h.file_count);
  for (uint32_t i = 0; i < h.file_count; ++i) {
    std::optional<std::string> name;
    ScriptFileHeader e;
    reader.Read(name);
    reader.Read(e.file_offset);
    reader.Read(e.file_length);
    reader.Read(e.file_orient_length);
    // One test after the four reads covers the whole entry, before any of its fields is used.
    if (reader.failed()) {
      QLog::LogError("Lua Pak file table ends inside entry {0} of {1}", i, h.file_count);
      return refuse("its file table is truncated");
    }
    if (!name || !ValidEntryName(*name)) {
      QLog::LogError("Lua Pak entry {0} has no usable name", i);
      return refuse("an entry has no usable name");
    }
    e.filename = std::move(*name);
    // Offsets count from the start of the data area. In 32 bits, offset 0xFFFFFFF0 plus length
    // 0x20 would wrap to 0x10 and seem to fit.
    if (uint64_t{e.file_offset} + e.file_length > data_size) {
      QLog::LogError("Lua Pak entry {0} lies outside the {1}-byte data area", e.filename,
                     data_size);
      return refuse("entry " + e.filename + " lies outside its data area");
    }
    // Checked at load, so GetFileBuff can later size its buffer from this number.
    if (!PlausibleInflate(e.file_length, e.file_orient_length)) {
      QLog::LogError("Lua Pak entry {0} claims {1} bytes from {2}", e.filename,
                     e.file_orient_length, e.file_length);
      return refuse("entry " + e.filename + " claims an implausible size");
    }
    entries.push_back(std::move(e));
  }
  // Written only on success; a refused package leaves the caller's value alone.
  if (data_start) *data_start = static_cast<size_t>(table_end);
  return entries;
}

// Enters one package completely or not at all. The bytes are taken over by value and end up in
// m_file_buff_vec.
bool LuaLoader::ParseOnePak(std::optional<std::vector<uint8_t>> bytes, std::string* reason) {
  if (!bytes) return false;  // the reader has said why
  size_t data_start = 0;
  auto entries = ParsePak(*bytes, KeySettings::ScriptPakKey(), &data_start, reason);
  if (!entries) return false;
  fileHeader.header_length = ReadU32(*bytes, 12);
  headerSize = kHeaderSize + fileHeader.header_length;

  // The index this package will get when it is appended below. Nothing may be added to the list in
  // between, or the nodes would point to the wrong package.
  const int32_t index = static_cast<int32_t>(m_file_buff_vec.size());
  for (size_t i = 0; i < entries->size(); ++i) {
    const ScriptFileHeader& e = (*entries)[i];
    FileNode node;
    node.file_data_num = index;
    node.file_offset = e.file_offset;
    node.file_length = e.file_length;
    node.file_orient_length = e.file_orient_length;
    if (!InsertFileNode(m_root_path, e.filename, node)) {
      // Only entries before this one are taken out again, as the refused name was never inserted
      // by this step. Directories made on the way stay, possibly empty, and a later insert reuses
      // them.
      QLog::LogError("Lua Pak entry {0} is already held by a package", e.filename);
      *reason = "entry " + e.filename + " is already held by a package";
      // Nothing of a failed package stays: its data area is never added.
      for (size_t j = 0; j < i; ++j) RemoveFileNode((*entries)[j].filename);
      return false;
    }
  }
  // The package is kept whole; its data area starts after the table.
  m_file_buff_vec.push_back(PakData{std::move(*bytes), data_start});
  return true;
}

// Creates the directories on the way and returns false, changing no file, when the name is already
// taken. "/ui/main.lua" goes through directory "ui" and is stored there as "main.lua".
bool LuaLoader::InsertFileNode(DirNode& root, std::string_view name, const FileNode& node) {
  DirNode* dir = &root;
  if (!name.empty() && name.front() == '/') name.remove_prefix(1);
  size_t slash;
  while ((slash = name.find('/')) != std::string_view::npos) {
    std::string part(name.substr(0, slash));
    name.remove_prefix(slash + 1);
    if (!dir->subdir_map)
      dir->subdir_map = std::make_unique<std::map<std::string, std::unique_ptr<DirNode>>>();
    // The lookup adds an empty slot for a new name, which the next lines fill; an existing
    // directory is entered as it is.
    auto& child = (*dir->subdir_map)[part];
    if (!child) {
      child = std::make_unique<DirNode>();
      child->dir_name = part;
      child->subdir_map = std::make_unique<std::map<std::string, std::unique_ptr<DirNode>>>();
      child->curfile_map = std::make_unique<std::map<std::string, FileNode>>();
    }
    dir = child.get();
  }
  if (!dir->curfile_map) dir->curfile_map = std::make_unique<std::map<std::string, FileNode>>();
  FileNode copy = node;
  copy.file_name = std::string(name);
  // emplace never overwrites, so the first package to hold a name keeps it.
  return dir->curfile_map->emplace(copy.file_name, std::move(copy)).second;
}

// Follows the same path rules as InsertFileNode, but creates nothing and quietly stops when a
// directory is missing.
void LuaLoader::RemoveFileNode(std::string_view path) {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  DirNode* dir = &m_root_path;
  size_t slash;
  while ((slash = path.find('/')) != std::string_view::npos) {
    if (!dir->subdir_map) return;
    auto it = dir->subdir_map->find(std::string(path.substr(0, slash)));
    if (it == dir->subdir_map->end()) return;
    dir = it->second.get();
    path.remove_prefix(slash + 1);
  }
  if (dir->curfile_map) dir->curfile_map->erase(std::string(path));
}

// One leading slash is ignored, so "/a/b.lua" and "a/b.lua" find the same node. The pointer refers
// into the tree and must not be kept across a reload or the removal of that file.
const FileNode* LuaLoader::FindFileNode(std::string_view path) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const DirNode* dir = &m_root_path;
  size_t slash;
  while ((slash = path.find('/')) != std::string_view::npos) {
    if (!dir->subdir_map) return nullptr;
    auto it = dir->subdir_map->find(std::string(path.substr(0, slash)));
    if (it == dir->subdir_map->end()) return nullptr;
    dir = it->second.get();
    path.remove_prefix(slash + 1);
  }
  if (!dir->curfile_map) return nullptr;
  auto it = dir->curfile_map->find(std::string(path));
  return it == dir->curfile_map->end() ? nullptr : &it->second;
}

bool LuaLoader::IsFileExist(std::string_view file_path) const {
  return bInitFlag && FindFileNode(file_path) != nullptr;
}

// "ui/main" and "ui/main.lua" both become "lua_source/ui/main.lua". An empty result means that the
// tree has no such script.
std::string LuaLoader::LuaPath(const std::string& name) {
  std::string path = "lua_source/" + name;
  if (!path.ends_with(".lua")) path += ".lua";
  return Instance().IsFileExist(path) ? path : std::string();
}

// The returned pointer is to a member buffer that the next call overwrites, so the caller must use
// or copy the bytes before asking for another script. Null stands for any failure.
const std::vector<uint8_t>* LuaLoader::GetFileBuff(std::string_view file_path) {
  if (!bInitFlag) return nullptr;
  const FileNode* node = FindFileNode(file_path);
  if (!node) return nullptr;
  // The tree outlives the packages after ClearLuaPak, so a node can carry an index that no longer
  // exists.
  if (node->file_data_num < 0 ||
      static_cast<size_t>(node->file_data_num) >= m_file_buff_vec.size()) {
    QLog::LogError("Lua script {0} is in no loaded package (the packages were cleared)", file_path);
    return nullptr;
  }
  const PakData& pak = m_file_buff_vec[node->file_data_num];
  // Turns the offset within the data area into one within the whole package: a data area at 500
  // and an offset of 120 give 620.
  const uint64_t start = uint64_t{pak.data_start} + node->file_offset;
  if (start + node->file_length > pak.bytes.size()) {
    QLog::LogError("Lua script {0} lies outside its package's data area", file_path);
    return nullptr;
  }
  compr_file_buff.assign(pak.bytes.begin() + static_cast<ptrdiff_t>(start),
                         pak.bytes.begin() + static_cast<ptrdiff_t>(start + node->file_length));
  // Undoes PackScript in reverse order, deciphering first and inflating second. The work is done
  // on a copy, so the stored package can serve the same script again.
  DataEncrypt::DecryptHashTableData(compr_file_buff, KeySettings::ScriptPakKey(), 0);
  uncompr_file_buff.resize(node->file_orient_length);
  if (DataDeflate::InflateExact(compr_file_buff, static_cast<int>(compr_file_buff.size()),
                                uncompr_file_buff,
                                static_cast<int>(uncompr_file_buff.size())) < 0) {
    QLog::LogError("Lua script {0} does not inflate", file_path);
    return nullptr;
  }
  return &uncompr_file_buff;
}

// Drops the package bytes but not the tree: IsFileExist still says yes, while GetFileBuff logs an
// error and returns null until ReloadPak has run.
void LuaLoader::ClearLuaPak() { m_file_buff_vec = {}; }

std::vector<std::string> LuaLoader::ListFiles() const {
  std::vector<std::string> out;
  // A std::function, because the lambda has to call itself by name for the subdirectories.
  std::function<void(const DirNode&, const std::string&)> walk = [&](const DirNode& d,
                                                                     const std::string& prefix) {
    if (d.curfile_map) {
      for (auto& [name, node] : *d.curfile_map) out.push_back(prefix + name);
    }
    if (d.subdir_map) {
      for (auto& [name, child] : *d.subdir_map) walk(*child, prefix + name + "/");
    }
  };
  walk(m_root_path, "");
  // The walk lists a directory's files before its subdirectories, so "b.lua" comes ahead of
  // "a/x.lua"; sorting puts the full paths in order.
  std::sort(out.begin(), out.end());
  return out;
}

// Deflates first and enciphers second, since enciphered bytes would hardly shrink and the reader
// undoes the steps in that order.
std::vector<uint8_t> LuaLoader::PackScript(std::span<const uint8_t> source, uint32_t key) {
  // zlib's worst case for stored blocks, plus its header and trailer.
  std::vector<uint8_t> out(source.size() + source.size() / 1000 + 64);
  int n = DataDeflate::Deflate(out, static_cast<int>(out.size()), source,
                               static_cast<int>(source.size()));
  // An empty result reports that deflating failed.
  if (n < 0) return {};
  out.resize(static_cast<size_t>(n));
  DataEncrypt::EncryptHashTableData(out, key);
  return out;
}

// Each entry is the name's length, the name without a terminator, then offset, stored length and
// inflated length. "a.lua" takes 4 + 5 + 12 = 21 bytes. The order must match the reads in
// ParsePak.
std::vector<uint8_t> LuaLoader::EncodeTable(const std::vector<ScriptFileHeader>& entries) {
  std::vector<uint8_t> out;
  for (const auto& e : entries) {
    PutU32(out, static_cast<uint32_t>(e.filename.size()));
    out.insert(out.end(), e.filename.begin(), e.filename.end());
    PutU32(out, e.file_offset);
    PutU32(out, e.file_length);
    PutU32(out, e.file_orient_length);
  }
  return out;
}

// The table gets the same treatment as a script, so one key opens both.
std::vector<uint8_t> LuaLoader::PackTable(std::span<const uint8_t> table, uint32_t key) {
  return PackScript(table, key);
}

// The five header numbers go out in the order of the offsets 0, 4, 8, 12 and 16 that ParsePak
// reads. The lengths in the header are written as given and not compared with the two blocks.
std::vector<uint8_t> LuaLoader::AssemblePak(const DataFileHeader& header,
                                            std::span<const uint8_t> stored_table,
                                            std::span<const uint8_t> data_area) {
  std::vector<uint8_t> out;
  out.reserve(kHeaderSize + stored_table.size() + data_area.size());
  PutU32(out, header.fourcc);
  PutU32(out, header.version);
  PutU32(out, header.file_count);
  PutU32(out, header.header_length);
  PutU32(out, header.header_length_orient);
  out.insert(out.end(), stored_table.begin(), stored_table.end());
  out.insert(out.end(), data_area.begin(), data_area.end());
  return out;
}

std::vector<uint8_t> LuaLoader::BuildPak(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& scripts, uint32_t key) {
  std::vector<ScriptFileHeader> entries;
  std::vector<uint8_t> data;
  for (const auto& [name, source] : scripts) {
    std::vector<uint8_t> stored = PackScript(source, key);
    ScriptFileHeader e;
    e.filename = name;
    // The data size before appending is where this script starts: stored sizes of 100 and 40 bytes
    // give offsets 0 and 100.
    e.file_offset = static_cast<uint32_t>(data.size());
    e.file_length = static_cast<uint32_t>(stored.size());
    e.file_orient_length = static_cast<uint32_t>(source.size());
    data.insert(data.end(), stored.begin(), stored.end());
    entries.push_back(std::move(e));
  }
  std::vector<uint8_t> table = EncodeTable(entries);
  std::vector<uint8_t> stored_table = PackTable(table, key);
  DataFileHeader h;
  h.fourcc = WINCLIENT_SCRIPT_FILE;
  h.version = SCRIPT_FILE_VERSION;
  h.file_count = static_cast<uint32_t>(entries.size());
  // The stored size tells the reader where the data area begins, and the plain size below how
  // large the inflated table is.
  h.header_length = static_cast<uint32_t>(stored_table.size());
  h.header_length_orient = static_cast<uint32_t>(table.size());
  return AssemblePak(h, stored_table, data);
}

}  // namespace orv
