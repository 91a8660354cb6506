// Replaces the program's global allocation functions with ones that count every allocation, so a
// benchmark can show that its road allocates nothing once warmed up. Every form that hands out
// memory from malloc is replaced together (the plain and the nothrow new, and their deletes), so
// the standard library's nothrow temporaries are freed by the allocator that made them. Include
// it in exactly one file of a benchmark program.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace orv::bench {
inline std::atomic<long> g_allocations{0};
}  // namespace orv::bench

void* operator new(std::size_t size) {
  orv::bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  orv::bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
