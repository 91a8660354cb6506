/*
 * Answers name lookups from a fixed array of function addresses, less a set of hidden names.
 * Lookups and changes to that set share one lock, and each change also raises a counter that
 * EntryPoint compares, without the lock, to learn that its cached pointer is stale.
 */
#include "host/native/entry_points.h"

#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "host/native/zen_assets.h"

namespace orv::host::native {
namespace {

struct Export {
  std::string_view library;
  std::string_view symbol;
  AnyEntryPoint fn;
};

// The casts only give the addresses a common type; a caller must cast back to the function's real
// type before calling.
const Export kExports[] = {
    {"libZenAssets", "LoadAssetsBytes", reinterpret_cast<AnyEntryPoint>(&LoadAssetsBytes)},
    {"libZenAssets", "ReleaseBytes", reinterpret_cast<AnyEntryPoint>(&ReleaseBytes)},
};

struct Table {
  std::mutex lock;
  std::set<std::pair<std::string, std::string>, std::less<>> hidden;
  std::atomic<uint64_t> generation{1};
};

// Never deleted, so lookups still work while static objects are being destroyed.
Table& T() {
  static Table* table = new Table();
  return *table;
}

}  // namespace

AnyEntryPoint FindEntryPoint(std::string_view library, std::string_view symbol) {
  Table& t = T();
  std::lock_guard<std::mutex> g(t.lock);
  if (t.hidden.count({std::string(library), std::string(symbol)})) return nullptr;
  for (const auto& e : kExports) {
    if (e.library == library && e.symbol == symbol) return e.fn;
  }
  return nullptr;
}

void HideEntryPoint(std::string_view library, std::string_view symbol) {
  Table& t = T();
  std::lock_guard<std::mutex> g(t.lock);
  t.hidden.emplace(std::string(library), std::string(symbol));
  t.generation.fetch_add(1);
}

void ShowAllEntryPoints() {
  Table& t = T();
  std::lock_guard<std::mutex> g(t.lock);
  t.hidden.clear();
  t.generation.fetch_add(1);
}

uint64_t EntryPointGeneration() { return T().generation.load(std::memory_order_acquire); }

}  // namespace orv::host::native
