#include "host/system/process_memory.h"

#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

namespace orv::host {
namespace {

TEST(ProcessMemory, ParsesTheResidentPagesOfStatm) {
  struct Case {
    const char* text;
    std::optional<uint64_t> bytes;
  };
  const Case cases[] = {
      {"2915 1234 300 10 0 800 0\n", uint64_t{1234} * 4096},
      {"  7 0 0 0 0 0 0", uint64_t{0}},
      {"2915", std::nullopt},
      {"", std::nullopt},
      {"abc def", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ProcessMemory::ParseStatm(c.text, 4096), c.bytes);
  }
}

TEST(ProcessMemory, ReadsThisProcessAndTakesTestFigures) {
  ProcessMemory::Reset();
  EXPECT_GT(ProcessMemory::ResidentSetBytes(), 0u);
  // A live block of 8 MiB is in use by the heap, and freeing it gives the bytes back (the C
  // allocator's figures, or the address sanitizer's allocator's under that sanitizer).
  const HeapFigures before = ProcessMemory::Heap();
  void* block = std::malloc(8 << 20);
  static_cast<volatile char*>(block)[0] = 1;
  const HeapFigures heap = ProcessMemory::Heap();
  EXPECT_GE(heap.used, uint64_t{8} << 20);
  EXPECT_GE(heap.used, before.used + (uint64_t{8} << 20) - (uint64_t{1} << 20));
  EXPECT_GE(heap.reserved, heap.used);
  std::free(block);
  const HeapFigures after = ProcessMemory::Heap();
  EXPECT_LE(after.used + (uint64_t{4} << 20), heap.used);

  ProcessMemory::SetHeap({.reserved = 7, .used = 5, .unused = 2});
  ProcessMemory::SetResidentSetBytes(42);
  EXPECT_EQ(ProcessMemory::Heap().used, 5u);
  EXPECT_EQ(ProcessMemory::ResidentSetBytes(), 42u);
  ProcessMemory::Reset();
  EXPECT_NE(ProcessMemory::ResidentSetBytes(), 42u);
}

}  // namespace
}  // namespace orv::host
