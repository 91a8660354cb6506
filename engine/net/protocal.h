#pragma once
// The game-message codec: builds message bodies in one shared write buffer and takes received
// bodies apart from one shared read buffer. A body is the 32-bit little-endian message type
// followed by fields packed back to back (little-endian, IEEE floats), described by format
// letters: c C h H i I l L (signed/unsigned 1, 2, 4, 8-byte integers), f d (floats), sN (text in
// a fixed N-byte field, zero-padded) and F (file blob: 32-bit length, then the bytes). Any other
// character ends a format.
//
// Every operation comes in two forms: the stack form takes values from and pushes values onto
// the calling script's Lua stack (WriteFMT, ReadFMT and their per-letter steps), the array form
// takes and returns plain values (WriteFmt, ReadFmt, the single-field operations).
//
// All state is static: one message is built and one is read at a time. A field that would pass
// the end of a 131072-byte buffer raises std::out_of_range (a Lua error at the binding) and moves
// nothing. Received file blobs are saved under an engine-made name ("file_<time>.<format>") in
// the save directory, which is always inside the writable data directory.
//
// Main thread only; not re-entrant (a script may send while it reads: the buffers are separate).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/lua/lua.h"

namespace orv {

class Protocal {
 public:
  static constexpr int kBufferSize = 131072;

  // A value of the array form: empty slot, typed number or text.
  using Value = std::variant<std::monostate, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t,
                             int64_t, uint64_t, float, double, std::string>;
  // An argument of WriteFmt: nil, boolean, number or text (what a script passes).
  using Arg = std::variant<std::monostate, bool, double, std::string>;

  // Stores nothing: reads 0 and ignores writes.
  struct MessageHeader {
    uint32_t msg_type() const { return 0; }
    void set_msg_type(uint32_t) {}
  };

  // Scratch buffer of the array-form readers: one region per distinct field width.
  class BufferManager {
   public:
    static constexpr int DefaultCapacity = 1024;
    static constexpr int MaxCapacity = 2048;
    static std::vector<uint8_t>& ProBuffer() { return Buffer; }
    static int Allow(int len);
    static void Recovery(int) {}

   private:
    static inline std::vector<uint8_t> Buffer = std::vector<uint8_t>(DefaultCapacity);
    static inline int CurCursor = 0;
    static inline std::map<int, int> CursorMaps;
  };

  // Static state (the fields scripts see are bound in protocal_lua.cpp).
  static inline std::array<uint8_t, kBufferSize> g_write_msg{};
  static inline int32_t g_cur_write_length = 0;
  static inline uint32_t g_write_msg_type = 0;
  static inline int32_t m_write_index = 0;
  static inline std::array<uint8_t, kBufferSize> g_read_msg{};
  static inline int32_t g_read_msg_length = 0;
  static inline int32_t g_read_msg_type = 0;
  static inline int8_t m_reader_SByte = 0;
  static inline uint8_t m_reader_byte = 0;
  static inline int16_t m_reader_Int16 = 0;
  static inline uint16_t m_reader_UInt16 = 0;
  static inline int32_t m_reader_Int32 = 0;
  static inline uint32_t m_reader_Uint32 = 0;
  static inline int64_t m_reader_Int64 = 0;
  static inline uint64_t m_reader_Uint64 = 0;
  static inline float m_reader_float = 0;
  static inline double m_reader_double = 0;
  static inline int32_t m_read_string_len1 = 0;
  static inline int32_t m_read_string_len2 = 0;
  static inline std::string g_cur_savefile_path;
  static inline std::string g_cur_savefile_format = "tmp";
  static inline int32_t g_gs_id = 0;
  static inline int32_t g_cur_read_length = 0;
  static inline int32_t g_write_msg_length = 0;

  // ---- Write side -----------------------------------------------------------------------------
  static int32_t WriteBegin(uint32_t msg_type);
  // Stack form: the format at position 1, its values after it.
  static int32_t WriteFMT(lua_State* L);
  static int32_t WriteFmt(std::string_view fmt, const std::vector<Arg>& args);
  // Array form of the single fields (the value given).
  static int32_t WriteChar(double v);
  static int32_t WriteUchar(double v);
  static int32_t WriteShort(double v);
  static int32_t WriteUshort(double v);
  static int32_t WriteInt(double v);
  static int32_t WriteUint(double v);
  static int32_t WriteLong(double v);
  static int32_t WriteUlong(double v);
  static int32_t WriteFloat(double v);
  static int32_t WriteDouble(double v);
  static int32_t WriteString(std::string_view text, int32_t n);
  static int32_t WriteFileHelp(std::string_view file_name);
  // Stack form of the single fields: the value at stack position m_write_index + 2.
  static int32_t WriteChar(lua_State* L);
  static int32_t WriteUchar(lua_State* L);
  static int32_t WriteShort(lua_State* L);
  static int32_t WriteUshort(lua_State* L);
  static int32_t WriteInt(lua_State* L);
  static int32_t WriteUint(lua_State* L);
  static int32_t WriteLong(lua_State* L);
  static int32_t WriteUlong(lua_State* L);
  static int32_t WriteFloat(lua_State* L);
  static int32_t WriteDouble(lua_State* L);
  static int32_t WriteString(lua_State* L, int32_t n);
  static int32_t WriteFileHelp(lua_State* L);
  static int32_t Send(uint32_t net_id);

  // ---- Read side ------------------------------------------------------------------------------
  // Stack form: pushes one value per field; answers how many it pushed.
  static int32_t ReadFMT(std::string_view fmt, lua_State* L);
  // Array form: one slot per letter of the format; none after an "s" without digits.
  static std::optional<std::vector<Value>> ReadFmt(std::string_view fmt);
  static int8_t ReadChar();
  static uint8_t ReadUchar();
  static int16_t ReadShort();
  static uint16_t ReadUshort();
  static int32_t ReadInt();
  static uint32_t ReadUint();
  static int64_t ReadLong();
  static uint64_t ReadUlong();
  static float ReadFloat();
  static double ReadDouble();
  static std::string ReadString(int32_t n);
  static std::string ReadFileHelp();
  static int32_t ReadChar(lua_State* L);
  static int32_t ReadUchar(lua_State* L);
  static int32_t ReadShort(lua_State* L);
  static int32_t ReadUshort(lua_State* L);
  static int32_t ReadInt(lua_State* L);
  static int32_t ReadUint(lua_State* L);
  static int32_t ReadLong(lua_State* L);
  static int32_t ReadUlong(lua_State* L);
  static int32_t ReadFloat(lua_State* L);
  static int32_t ReadDouble(lua_State* L);
  static int32_t ReadString(lua_State* L, int32_t n);
  static int32_t ReadFileHelp(lua_State* L);

  // ---- File blob settings ---------------------------------------------------------------------
  // The writable data directory combined with a relative `file_path`, created when missing; an
  // absolute or escaping path is refused (logged, the directory unchanged). False when refused.
  static bool SetFileSavePath(const std::string& file_path);
  // The extension of saved blobs; one that holds a path separator or ".." is refused.
  static bool SetFileSaveFormate(const std::string& cur_formate);
  // The scripts' direct write of the save directory: accepted only inside the writable data
  // directory.
  static bool SetSaveFilePathField(const std::string& path);

  // ---- Other operations -----------------------------------------------------------------------
  static int32_t CharaterCount(std::string_view str);
  // The reusable text array of the smallest size class holding len bytes (a scratch array over
  // 1024 bytes).
  static std::span<uint8_t> GetByteArray(int32_t len);
  static bool checkFmt(std::string_view fmt);
  static bool FilterProtocol();
  static int32_t pset_gs_id(lua_State*) { return 0; }
  static int32_t pcur_msg_to_hex_string(lua_State*) { return 1; }

  // The receive path's copy of a body (at most kBufferSize bytes) into the read buffer: zeroes
  // what the previous body and its reader left (so every read past a body sees zeros), copies the
  // body, takes bytes 0 to 3 as the message type and sets the read position to 4.
  static void PutReceivedBody(std::span<const uint8_t> body);

  // Back to the start-up state (tests, and a fresh engine). Listed in the InstanceRegistry by the
  // Lua binding: the scripts write and read the shared buffers.
  static void Reset();

 private:
  static void WriteNumber(char letter, double v);
  static void ReadNumberPush(char letter, lua_State* L);
  static std::string SaveBlob();
};

}  // namespace orv
