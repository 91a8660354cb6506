/*
 * Reports heap and resident memory, taking a figure set by a test before asking the system. The
 * two overrides are independent, so one can be fixed while the other still comes from the machine,
 * and Reset clears both. Heap figures come from the C allocator or, in an address sanitizer build,
 * from the sanitizer; the resident set is read from the kernel's text and parsed by ParseStatm.
 */
#include "host/system/process_memory.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

// Under the address sanitizer its allocator takes every block and the C allocator's figures stay
// empty: the heap figures then come from the sanitizer's allocator.
#if defined(__SANITIZE_ADDRESS__)
#define ORV_HEAP_OF_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_HEAP_OF_SANITIZER 1
#endif
#endif

#ifdef ORV_HEAP_OF_SANITIZER
extern "C" {
size_t __sanitizer_get_current_allocated_bytes();
size_t __sanitizer_get_heap_size();
}
#endif

namespace orv::host {
namespace {

struct Overrides {
  std::optional<HeapFigures> heap;
  std::optional<uint64_t> resident;
};

Overrides& O() {
  static Overrides o;
  return o;
}

}  // namespace

HeapFigures ProcessMemory::Heap() {
  if (O().heap) return *O().heap;
  HeapFigures f;
#ifdef ORV_HEAP_OF_SANITIZER
  f.used = __sanitizer_get_current_allocated_bytes();
  // The two figures come from separate calls; taking the larger keeps the unsigned subtraction
  // below from wrapping.
  f.reserved = std::max<uint64_t>(__sanitizer_get_heap_size(), f.used);
  f.unused = f.reserved - f.used;
  return f;
#endif
  const struct mallinfo2 m = mallinfo2();
  // Blocks mapped on their own are counted outside the arena and are wholly in use, so hblkhd is
  // added to both reserved and used.
  f.reserved = m.arena + m.hblkhd;
  f.used = m.uordblks + m.hblkhd;
  f.unused = m.fordblks;
  return f;
}

uint64_t ProcessMemory::ResidentSetBytes() {
  if (O().resident) return *O().resident;
  // If the file can't be opened the text stays empty, ParseStatm finds no number and the result is
  // 0.
  std::ifstream in("/proc/self/statm");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const long page = sysconf(_SC_PAGESIZE);
  return ParseStatm(text, page > 0 ? static_cast<uint64_t>(page) : 4096).value_or(0);
}

void ProcessMemory::SetHeap(HeapFigures figures) { O().heap = figures; }
void ProcessMemory::SetResidentSetBytes(uint64_t bytes) { O().resident = bytes; }
void ProcessMemory::Reset() { O() = Overrides(); }

std::optional<uint64_t> ProcessMemory::ParseStatm(std::string_view text, uint64_t page_size) {
  // "size resident shared text lib data dt", in pages.
  auto skip_blanks = [&](size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    return at;
  };
  size_t at = skip_blanks(0);
  uint64_t size = 0, resident = 0;
  auto r = std::from_chars(text.data() + at, text.data() + text.size(), size);
  // The first field is parsed only to get past it; a missing or overflowing number gives no
  // result.
  if (r.ec != std::errc() || r.ptr == text.data() + at) return std::nullopt;
  at = skip_blanks(static_cast<size_t>(r.ptr - text.data()));
  const char* begin = text.data() + at;
  r = std::from_chars(begin, text.data() + text.size(), resident);
  if (r.ec != std::errc() || r.ptr == begin) return std::nullopt;
  // For "2000 500 ..." and 4096-byte pages this gives 500 * 4096 = 2048000 bytes.
  return resident * page_size;
}

}  // namespace orv::host
