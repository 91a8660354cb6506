// Lua view of the message codec: the whole-message operations in both forms (WriteFMT/ReadFMT on
// the Lua stack, WriteFmt/ReadFmt with an array), the single-field operations, the file blob
// settings and the shared buffers and positions as fields. The buffers cross as Lua strings of
// 131072 bytes. A field that passes the end of a buffer is a Lua error.

#include <cstring>
#include <exception>
#include <string>

#include "engine/foundation/instance_registry.h"
#include "engine/net/protocal.h"
#include "host/lua/binder.h"
#include "host/lua/static_field.h"

namespace orv {
namespace {

using host::lua::StaticGet;
using host::lua::StaticSet;

// A hand-written binding: a C++ exception becomes a Lua error once no C++ temporary is alive.
template <int (*F)(lua_State*)>
int Raise(lua_State* L) {
  // Declared outside the try block so that the text outlives the exception, which is destroyed
  // when the catch block ends.
  std::string error;
  try {
    return F(L);
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Lua makes its own copy of the text here, so the C++ string can be emptied before the jump.
  lua_pushlstring(L, error.data(), error.size());
  // lua_error does not return, and where it leaves by longjmp no destructor runs. Swapping with an
  // empty temporary frees the heap memory now; otherwise each long error message could leak.
  std::string().swap(error);
  return lua_error(L);
}

// Checks the type first because lua_tolstring would also accept a number and turn the stack slot
// into a string. The view points into Lua's own memory, so it holds only while the string stays at
// position 1; callers push above it and never remove it. `who` is the prefix of the error text.
std::string_view FormatArg(lua_State* L, const char* who) {
  size_t len = 0;
  const char* s = lua_type(L, 1) == LUA_TSTRING ? lua_tolstring(L, 1, &len) : nullptr;
  if (s == nullptr) throw std::runtime_error(std::string(who) + ": format text expected");
  return std::string_view(s, len);
}

// Passes the stack on untouched, since the codec finds the format at position 1 and the values
// from position 2 itself. The push happens after the call has finished, so the result lands above
// the arguments and is the one value returned.
int WriteFMT(lua_State* L) {
  lua_pushinteger(L, Protocal::WriteFMT(L));
  return 1;
}

int ReadFMT(lua_State* L) {
  const std::string_view fmt = FormatArg(L, "Protocal.ReadFMT");
  // The values are pushed above the format, and their number is the binding's result count, so Lua
  // hands back just those values and drops the format beneath them.
  return Protocal::ReadFMT(fmt, L);
}

int ReadString(lua_State* L) {
  const lua_Number n = lua_tonumber(L, 1);
  // Written as a negated range test so that NaN, which fails every comparison, is refused too. The
  // check must come before the cast, as converting a double outside the int32 range is undefined.
  // A fraction is cut off: 16.9 reads a 16-byte field. An argument that is not a number counts as
  // 0, which passes.
  if (!(n >= 0 && n <= Protocal::kBufferSize)) {
    throw std::out_of_range("Protocal.ReadString: field width outside the buffer");
  }
  return Protocal::ReadString(L, static_cast<int32_t>(n));
}

int WriteFmt(lua_State* L) {
  const std::string_view fmt = FormatArg(L, "Protocal.WriteFmt");
  std::vector<Protocal::Arg> args;
  // Without a table at position 2 the argument list stays empty and the format is still passed on.
  if (lua_istable(L, 2)) {
    const int n = static_cast<int>(lua_objlen(L, 2));
    args.reserve(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
      // Raw access reads the slot itself and runs no metamethod. Each round leaves one value on
      // top of the stack, which the pop at the end removes, so the stack does not grow with the
      // table.
      lua_rawgeti(L, 2, i);
      // Switching on the real type keeps a number a number and the text "5" a text, where Lua's
      // own conversions would accept either.
      switch (lua_type(L, -1)) {
        case LUA_TBOOLEAN:
          args.emplace_back(lua_toboolean(L, -1) != 0);
          break;
        case LUA_TNUMBER:
          args.emplace_back(static_cast<double>(lua_tonumber(L, -1)));
          break;
        case LUA_TSTRING: {
          size_t len = 0;
          const char* s = lua_tolstring(L, -1, &len);
          // Copied by length, so zero bytes inside the text survive and the argument does not
          // depend on the Lua string after the pop.
          args.emplace_back(std::string(s, len));
          break;
        }
        case LUA_TNIL:
          // A nil inside the counted length keeps its place as an empty argument, so the values
          // after it still line up with their format letters.
          args.emplace_back(std::monostate{});
          break;
        default:
          // The index in the message counts from 0: a bad third element (i = 3) is reported as
          // value 2. The element can stay on the stack, because the throw ends in a Lua error that
          // discards the call's stack.
          throw std::runtime_error("Protocal.WriteFmt: value " + std::to_string(i - 1) + " is a " +
                                   luaL_typename(L, -1));
      }
      lua_pop(L, 1);
    }
  }
  lua_pushinteger(L, Protocal::WriteFmt(fmt, args));
  return 1;
}

// Pushes exactly one Lua value for whichever type the slot holds, which the table filling in
// ReadFmt relies on. The one-byte integers arrive as numbers, not characters. With Lua's usual
// double numbers, 64-bit integers beyond 2^53 are rounded.
void PushValue(lua_State* L, const Protocal::Value& v) {
  std::visit(
      [L](const auto& x) {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::monostate>) {
          lua_pushnil(L);
        } else if constexpr (std::is_same_v<X, std::string>) {
          lua_pushlstring(L, x.data(), x.size());
        } else {
          lua_pushnumber(L, static_cast<lua_Number>(x));
        }
      },
      v);
}

int ReadFmt(lua_State* L) {
  const std::string_view fmt = FormatArg(L, "Protocal.ReadFmt");
  auto values = Protocal::ReadFmt(fmt);
  // An empty optional means the format was malformed, which is different from a valid format
  // without fields; that one gives an empty table and the count 0.
  if (!values)
    throw std::runtime_error("Protocal.ReadFmt: format \"" + std::string(fmt) +
                             "\" has an s without digits");
  lua_createtable(L, static_cast<int>(values->size()), 0);
  for (size_t i = 0; i < values->size(); ++i) {
    PushValue(L, (*values)[i]);
    // The value is on top and the table just below it, hence -2; the call pops the value. Lua
    // arrays start at 1, so slot 0 goes to index 1.
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
  // The count is returned beside the table because an empty slot becomes nil, and Lua's length
  // operator is not reliable for a table with holes.
  lua_pushinteger(L, static_cast<lua_Integer>(values->size()));
  return 2;
}

// The buffer is a template argument, so each instance is a plain function that can serve as a
// property getter. Every read of the field copies all 131072 bytes, and a string a script already
// holds does not follow later changes to the buffer.
template <std::array<uint8_t, Protocal::kBufferSize>* Buffer>
std::string GetBuffer() {
  return std::string(reinterpret_cast<const char*>(Buffer->data()), Buffer->size());
}

template <std::array<uint8_t, Protocal::kBufferSize>* Buffer>
void SetBuffer(std::string_view bytes) {
  // Text longer than the buffer is cut and shorter text is padded with zeros, so nothing of the
  // old content remains: 10 bytes given means 10 copied and 131062 cleared. The lengths and
  // positions are separate fields and do not change here.
  const size_t n = std::min(bytes.size(), Buffer->size());
  std::memcpy(Buffer->data(), bytes.data(), n);
  std::memset(Buffer->data() + n, 0, Buffer->size() - n);
}

// An assignment in Lua has no result, so the false that reports a refused path is dropped here.
void SetSaveFilePath(const std::string& path) { Protocal::SetSaveFilePathField(path); }
void SetSaveFileFormat(const std::string& format) { Protocal::SetFileSaveFormate(format); }

using WriteNumber = int32_t (*)(double);
using WriteText = int32_t (*)(std::string_view, int32_t);
using WriteFile = int32_t (*)(std::string_view);

}  // namespace

// Functions that handle the Lua stack themselves are bound with Raw and wrapped in Raise, which
// turns their exceptions into Lua errors. The others are bound with Static and take plain values.
// Most codec operations are overloaded with a lua_State form, so the casts and the Write aliases
// are needed to pick the value form. The save path and format have setters of their own, so a
// script's assignment passes the same checks as the codec's functions.
void BindProtocal(host::lua::Binder& b) {
  InstanceRegistry::Register(&Protocal::Reset);
  b.Class<Protocal>("Protocal")
      .Constructor<>()
      .StaticProperty<&GetBuffer<&Protocal::g_write_msg>, &SetBuffer<&Protocal::g_write_msg>>(
          "g_write_msg")
      .StaticProperty<&StaticGet<&Protocal::g_cur_write_length>,
                      &StaticSet<&Protocal::g_cur_write_length>>("g_cur_write_length")
      .StaticProperty<&StaticGet<&Protocal::g_write_msg_type>,
                      &StaticSet<&Protocal::g_write_msg_type>>("g_write_msg_type")
      .StaticProperty<&GetBuffer<&Protocal::g_read_msg>, &SetBuffer<&Protocal::g_read_msg>>(
          "g_read_msg")
      .StaticProperty<&StaticGet<&Protocal::g_read_msg_length>,
                      &StaticSet<&Protocal::g_read_msg_length>>("g_read_msg_length")
      .StaticProperty<&StaticGet<&Protocal::g_read_msg_type>,
                      &StaticSet<&Protocal::g_read_msg_type>>("g_read_msg_type")
      .StaticProperty<&StaticGet<&Protocal::m_reader_SByte>, &StaticSet<&Protocal::m_reader_SByte>>(
          "m_reader_SByte")
      .StaticProperty<&StaticGet<&Protocal::m_reader_byte>, &StaticSet<&Protocal::m_reader_byte>>(
          "m_reader_byte")
      .StaticProperty<&StaticGet<&Protocal::m_reader_Int16>, &StaticSet<&Protocal::m_reader_Int16>>(
          "m_reader_Int16")
      .StaticProperty<&StaticGet<&Protocal::m_reader_UInt16>,
                      &StaticSet<&Protocal::m_reader_UInt16>>("m_reader_UInt16")
      .StaticProperty<&StaticGet<&Protocal::g_cur_savefile_path>, &SetSaveFilePath>(
          "g_cur_savefile_path")
      .StaticProperty<&StaticGet<&Protocal::g_cur_savefile_format>, &SetSaveFileFormat>(
          "g_cur_savefile_format")
      .StaticProperty<&StaticGet<&Protocal::g_gs_id>, &StaticSet<&Protocal::g_gs_id>>("g_gs_id")
      .StaticProperty<&StaticGet<&Protocal::g_cur_read_length>,
                      &StaticSet<&Protocal::g_cur_read_length>>("g_cur_read_length")
      .StaticProperty<&StaticGet<&Protocal::g_write_msg_length>,
                      &StaticSet<&Protocal::g_write_msg_length>>("g_write_msg_length")
      .Raw("ReadFmt", &Raise<&ReadFmt>)
      .Raw("ReadFMT", &Raise<&ReadFMT>)
      .Static<static_cast<int8_t (*)()>(&Protocal::ReadChar)>("ReadChar")
      .Static<static_cast<uint8_t (*)()>(&Protocal::ReadUchar)>("ReadUchar")
      .Static<static_cast<int16_t (*)()>(&Protocal::ReadShort)>("ReadShort")
      .Static<static_cast<uint16_t (*)()>(&Protocal::ReadUshort)>("ReadUshort")
      .Static<static_cast<int32_t (*)()>(&Protocal::ReadInt)>("ReadInt")
      .Static<static_cast<uint32_t (*)()>(&Protocal::ReadUint)>("ReadUint")
      .Static<static_cast<int64_t (*)()>(&Protocal::ReadLong)>("ReadLong")
      .Static<static_cast<uint64_t (*)()>(&Protocal::ReadUlong)>("ReadUlong")
      .Static<static_cast<float (*)()>(&Protocal::ReadFloat)>("ReadFloat")
      .Static<static_cast<double (*)()>(&Protocal::ReadDouble)>("ReadDouble")
      .Raw("ReadString", &Raise<&ReadString>)
      .Static<static_cast<std::string (*)()>(&Protocal::ReadFileHelp)>("ReadFileHelp")
      .Static<&Protocal::SetFileSavePath>("SetFileSavePath")
      .Static<&Protocal::SetFileSaveFormate>("SetFileSaveFormate")
      .Static<&Protocal::WriteBegin>("WriteBegin")
      .Raw("WriteFmt", &Raise<&WriteFmt>)
      .Raw("WriteFMT", &Raise<&WriteFMT>)
      .Static<static_cast<WriteNumber>(&Protocal::WriteChar)>("WriteChar")
      .Static<static_cast<WriteNumber>(&Protocal::WriteUchar)>("WriteUchar")
      .Static<static_cast<WriteNumber>(&Protocal::WriteShort)>("WriteShort")
      .Static<static_cast<WriteNumber>(&Protocal::WriteUshort)>("WriteUshort")
      .Static<static_cast<WriteNumber>(&Protocal::WriteInt)>("WriteInt")
      .Static<static_cast<WriteNumber>(&Protocal::WriteUint)>("WriteUint")
      .Static<static_cast<WriteNumber>(&Protocal::WriteLong)>("WriteLong")
      .Static<static_cast<WriteNumber>(&Protocal::WriteUlong)>("WriteUlong")
      .Static<static_cast<WriteNumber>(&Protocal::WriteFloat)>("WriteFloat")
      .Static<static_cast<WriteNumber>(&Protocal::WriteDouble)>("WriteDouble")
      .Static<static_cast<WriteText>(&Protocal::WriteString)>("WriteString")
      .Static<static_cast<WriteFile>(&Protocal::WriteFileHelp)>("WriteFileHelp")
      .Static<&Protocal::Send>("Send")
      .Static<&Protocal::pset_gs_id>("pset_gs_id")
      .Static<&Protocal::pcur_msg_to_hex_string>("pcur_msg_to_hex_string");
}

}  // namespace orv
