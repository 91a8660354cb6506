#pragma once
// The process's memory as the C allocator and the kernel see it: the allocator's heap (mallinfo2:
// bytes it reserved from the system, bytes in use, bytes reserved and free) and the resident set
// (/proc/self/statm). Tests may set either figure (Set...) and go back to the machine's (Reset).
// Main thread only.

#include <cstdint>
#include <optional>
#include <string_view>

namespace orv::host {

struct HeapFigures {
  uint64_t reserved = 0;  // arena and mapped blocks
  uint64_t used = 0;      // in use by the program
  uint64_t unused = 0;    // reserved and free
};

class ProcessMemory {
 public:
  static HeapFigures Heap();
  // 0 when the kernel's figures cannot be read.
  static uint64_t ResidentSetBytes();

  static void SetHeap(HeapFigures figures);
  static void SetResidentSetBytes(uint64_t bytes);
  static void Reset();

  // The resident pages (the second field) of a /proc/self/statm text times the page size; none
  // for a text without them.
  static std::optional<uint64_t> ParseStatm(std::string_view text, uint64_t page_size);
};

}  // namespace orv::host
