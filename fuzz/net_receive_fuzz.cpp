// Feeds arbitrary bytes to the game-server receive road: the frame cutter of the native transport
// (the stream arriving in pieces of a size the first byte chooses), each whole body through the
// receive path into the codec's read buffer, then the codec's readers over it with a format the
// second byte chooses, in both forms. Traps when the cutter loses or invents bytes, hands out a
// body over the wire limit, or a read past a body sees anything but zeros.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>

#include <lua.hpp>

#include "engine/net/protocal.h"
#include "engine/net/protocal_analyze.h"
#include "host/native/frame_cutter.h"

namespace {

// File blobs ("F") are left out: they write files.
constexpr const char* kFormats[] = {"i", "cChH",   "s8",   "s32i", "lLfd", "isx",
                                    "s", "s70000", "IIII", "hs3c", "",     "iiiiiiiiiiiiiiii"};

lua_State* State() {
  static lua_State* L = luaL_newstate();
  return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using orv::Protocal;
  using orv::host::native::FrameCutter;
  if (size < 2) return 0;
  const size_t piece = 1 + data[0];
  const char* fmt = kFormats[data[1] % (sizeof kFormats / sizeof kFormats[0])];
  const bool stack_form = data[1] & 0x80;
  data += 2;
  size -= 2;

  FrameCutter cutter;
  size_t appended = 0, cut = 0;
  size_t previous = 0;  // the longest body or read end so far, which the zero-fill must cover
  for (size_t at = 0; at < size; at += piece) {
    const size_t n = std::min(piece, size - at);
    cutter.Append(std::span<const uint8_t>(data + at, n));
    appended += n;
    for (;;) {
      std::span<const uint8_t> body;
      const FrameCutter::Status st = cutter.Next(&body);
      if (st == FrameCutter::Status::kBadLength) return 0;  // the connection would be closed
      if (st == FrameCutter::Status::kNeedMore) break;
      if (body.size() > static_cast<size_t>(orv::host::native::kMaxFrameBody)) __builtin_trap();
      cut += 4 + body.size();
      orv::ProtocalAnalyze::OnRecv(1, body.data(), static_cast<int32_t>(body.size()));
      for (size_t i = body.size(); i < previous && i < Protocal::kBufferSize; ++i) {
        if (Protocal::g_read_msg[i] != 0) __builtin_trap();
      }
      previous = std::max(previous, body.size());
      try {
        if (stack_form) {
          Protocal::ReadFMT(fmt, State());
          lua_settop(State(), 0);
        } else {
          Protocal::ReadFmt(fmt);
        }
      } catch (const std::exception&) {
        lua_settop(State(), 0);
      }
      previous = std::max(previous, static_cast<size_t>(Protocal::g_read_msg_length));
    }
  }
  if (cut + cutter.buffered() != appended) __builtin_trap();
  Protocal::Reset();
  return 0;
}
