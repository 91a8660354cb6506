// Feeds arbitrary bytes to XReadStream: the first bytes choose the usable size and a script of
// reads, the rest is the stream. Every read must stay inside the usable size and the stream.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/x_read_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t script_len = data[0] % 32;
  const uint8_t usable_pick = data[1];
  data += 2;
  size -= 2;
  const size_t n = std::min(script_len, size);
  const uint8_t* script = data;
  std::vector<uint8_t> bytes(data + n, data + size);
  // Usable sizes below, at and above the byte count.
  const auto usable = static_cast<uint32_t>(usable_pick == 255 ? bytes.size() + 1000
                                                               : bytes.size() * usable_pick / 200);
  orv::XReadStream r(std::move(bytes), usable);
  const uint32_t start_space = r.GetSpace();
  uint64_t consumed = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t op = script[i];
    switch (op % 10) {
      case 0: {
        int32_t v;
        consumed += r.Read(v);
        break;
      }
      case 1: {
        uint32_t v;
        consumed += r.Read(v);
        break;
      }
      case 2: {
        float v;
        consumed += r.Read(v);
        break;
      }
      case 3: {
        uint16_t v;
        consumed += r.Read(v);
        break;
      }
      case 4: {
        uint8_t v;
        consumed += r.Read(v);
        break;
      }
      case 5: {
        std::optional<std::string> s;
        const uint32_t before = r.GetSpace();
        r.Read(s);
        consumed += before - r.GetSpace();
        if (s && s->size() > before) __builtin_trap();
        break;
      }
      case 6: {
        std::array<uint16_t, 4> v;
        consumed += r.Read(v);
        break;
      }
      case 7: {
        std::vector<uint8_t> buf(op % 17);
        consumed += r.Read(buf, op / 8);
        break;
      }
      case 8: {
        const int w = op % 5, h = (op / 5) % 7;
        std::vector<std::vector<uint8_t>> grid(static_cast<size_t>(w),
                                               std::vector<uint8_t>(static_cast<size_t>(h)));
        consumed += r.Read(grid, w, h);
        break;
      }
      case 9: {
        const uint32_t before = r.GetSpace();
        r.Seek(op / 10 - 5);
        consumed += before - r.GetSpace();
        break;
      }
    }
  }
  // What was consumed and what is left add up to what the reader offered at the start.
  if (consumed + r.GetSpace() != start_space) __builtin_trap();
  return 0;
}
