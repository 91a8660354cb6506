// Reading a map file with a 1024 x 1024 zone grid (TerrainLoader::loadMapFile: header checks,
// inflate, records, grid) against zlib's own uncompress of the same body, the floor of any reader.
// Bytes processed are the inflated body's.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include <zlib.h>

#include <string>
#include <vector>

#include "engine/foundation/data_deflate.h"
#include "engine/scene/terrain_loader.h"
#include "tools/orv-scene/map_file_writer.h"

namespace {

struct Fixture {
  std::vector<uint8_t> file;
  size_t body_size = 0;
};

const Fixture& Data() {
  static const Fixture f = [] {
    orv::tools::MapFileSpec spec;
    spec.scene.map_width = 1024 * 16;
    spec.scene.map_height = 1024 * 16;
    spec.scene.grid_count = 64;
    spec.tile_sprites.resize(200);
    spec.particles.resize(50);
    // Walkable ground with blocks, safe zones and shadows in runs, as real maps have them.
    const char cells[] = "2222222222111122224444222288882222";
    uint32_t r = 7;
    spec.grid.assign(1024, std::string(1024, '2'));
    for (auto& row : spec.grid) {
      for (auto& c : row) {
        r = r * 1103515245 + 12345;
        if ((r >> 16) % 8 == 0) c = cells[(r >> 20) % (sizeof(cells) - 1)];
      }
    }
    Fixture x;
    x.body_size = orv::tools::WriteMapBody(spec).size();
    x.file = orv::tools::WriteMapFile(spec);
    return x;
  }();
  return f;
}

void BM_TerrainLoaderLoadMapFile(benchmark::State& state) {
  const Fixture& f = Data();
  for (auto _ : state) {
    orv::TerrainLoader loader;
    loader.loadMapFile(f.file);
    benchmark::DoNotOptimize(loader.m_v->data());
    if (loader.mask_width != 1024) orv::bench::Fail(state, "no grid");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.body_size));
}

void BM_ZlibUncompressBody(benchmark::State& state) {
  const Fixture& f = Data();
  for (auto _ : state) {
    std::vector<uint8_t> out(f.body_size);
    uLongf n = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &n, f.file.data() + 12, uLong(f.file.size() - 12)) != Z_OK) {
      orv::bench::Fail(state, "uncompress failed");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.body_size));
}

// The inflate step alone, as the reader calls it: the rest of the reader's time is the records
// and the grid.
void BM_InflateExactBody(benchmark::State& state) {
  const Fixture& f = Data();
  const std::span<const uint8_t> body(f.file.data() + 12, f.file.size() - 12);
  for (auto _ : state) {
    std::vector<uint8_t> out(f.body_size);
    if (orv::DataDeflate::InflateExact(body, int(body.size()), out, int(out.size())) < 0) {
      orv::bench::Fail(state, "inflate failed");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.body_size));
}

BENCHMARK(BM_TerrainLoaderLoadMapFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateExactBody)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompressBody)->Unit(benchmark::kMillisecond);

}  // namespace
