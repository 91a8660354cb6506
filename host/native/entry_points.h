#pragma once
// The companion libraries' exported C entry points, found by library and symbol name as the
// phone's loader finds them (the libraries are linked in here, so the lookup is a table). A test
// may hide an entry point to stand for a library built without it.
//
// `EntryPoint<Fn>` is how engine code binds one: on first use, and again after any Hide or
// ShowAll (each bumps a generation), so a hidden entry point is seen by the next call.
//
// Threads: any thread; the table is under a lock, a bound pointer is read without one.

#include <atomic>
#include <cstdint>
#include <string_view>

namespace orv::host::native {

using AnyEntryPoint = void (*)();

// The entry point `symbol` of `library` (e.g. "libZenAssets"), or null when either is missing or
// the entry point is hidden.
AnyEntryPoint FindEntryPoint(std::string_view library, std::string_view symbol);
void HideEntryPoint(std::string_view library, std::string_view symbol);
// Shows every hidden entry point again.
void ShowAllEntryPoints();
uint64_t EntryPointGeneration();

template <typename Fn>
class EntryPoint {
 public:
  constexpr EntryPoint(const char* library, const char* symbol)
      : library_(library), symbol_(symbol) {}

  // The bound function, or null when the library lacks it.
  Fn* Get() {
    const uint64_t generation = EntryPointGeneration();
    if (bound_generation_.load(std::memory_order_acquire) != generation) {
      fn_.store(reinterpret_cast<Fn*>(FindEntryPoint(library_, symbol_)),
                std::memory_order_relaxed);
      bound_generation_.store(generation, std::memory_order_release);
    }
    return fn_.load(std::memory_order_relaxed);
  }
  const char* library() const { return library_; }
  const char* symbol() const { return symbol_; }

 private:
  const char* library_;
  const char* symbol_;
  std::atomic<Fn*> fn_{nullptr};
  std::atomic<uint64_t> bound_generation_{0};  // generations start at 1: 0 is never bound
};

}  // namespace orv::host::native
