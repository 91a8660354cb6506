// Reading a 10,000-article tree from its binary object graph (parse, checks and mapping onto
// articles) against nlohmann::json parsing the same tree written as JSON. Bytes processed are
// each reader's own input, so the MB/s compare the formats as shipped and the times compare the
// work per tree.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/resources/file_helper_ex.h"
#include "engine/scene/scene_article_tree.h"
#include "tools/orv-scene/article_tree_writer.h"

namespace {

// One tree in two encodings, both made from the same JSON document, so that the two readers get
// equal content.
struct Fixture {
  std::vector<uint8_t> graph;
  std::string json;
};

// 100 rooms under the root, 99 articles in each, with the fields a real scene fills.
const Fixture& Data() {
  // Built on the first call and shared by both benchmarks. Each of them calls Data() before its
  // timed loop, so building the tree isn't measured.
  static const Fixture f = [] {
    nlohmann::json articles = nlohmann::json::array();
    nlohmann::json root_children = nlohmann::json::array();
    for (int room = 0; room < 100; ++room) {
      const std::string room_key = "room_" + std::to_string(room);
      root_children.push_back(room_key);
      nlohmann::json room_children = nlohmann::json::array();
      for (int i = 0; i < 99; ++i) {
        const std::string key = room_key + "_obj_" + std::to_string(i);
        room_children.push_back(key);
        // Indexes don't overlap between rooms: room 3 takes 300 for itself and 301 to 399 for its
        // objects, so object 5 gets 3 * 100 + 5 + 1 = 306. The remainders make names repeat across
        // articles, with 37 bundles, 53 meshes and 11 materials besides the shared one.
        articles.push_back({{"key", key},
                            {"index", room * 100 + i + 1},
                            {"parent", room_key},
                            {"type", 2},
                            {"assetbundle", "component_" + std::to_string(i % 37)},
                            {"assetkey", "mesh_" + std::to_string(i % 53)},
                            {"lightmappingIndex", i % 4},
                            {"lightmappingOffsets", {0.5, 0.5, 0.25 * (i % 4), 0.125}},
                            {"position", {room * 10.5, 0.0, i * 1.25}},
                            {"rotate", {0.0, (i * 15) % 360, 0.0}},
                            {"scale", {1.0, 1.0, 1.0}},
                            {"matList", {"mat_" + std::to_string(i % 11), "mat_shared"}}});
      }
      // A room is added after its objects, and the root after all rooms, so an article's parent
      // key names an entry that comes later in the array.
      articles.push_back({{"key", room_key},
                          {"index", room * 100},
                          {"parent", "Root"},
                          {"children", room_children}});
    }
    articles.push_back({{"key", "Root"}, {"children", root_children}});
    const nlohmann::json doc = {
        {"root", "Root"}, {"sky_box", "room_0"}, {"prefixed", true}, {"articles", articles}};
    Fixture x;
    x.graph = orv::tools::WriteArticleTree(orv::tools::ArticleTreeSpecFromJson(doc));
    x.json = doc.dump();
    return x;
  }();
  return f;
}

void BM_ArticleTreeFromObjectGraph(benchmark::State& state) {
  const Fixture& f = Data();
  for (auto _ : state) {
    std::string error;
    auto tree = orv::FileHelperEx::DeSerializeObject<orv::SceneArticleTree>(f.graph, &error);
    // The reader's own message is passed on when no tree comes back. The error string is new in
    // each iteration, so no text is left over from an earlier one.
    if (!tree) orv::bench::Fail(state, error.c_str());
    benchmark::DoNotOptimize(tree.get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.graph.size()));
  // 100 rooms with 99 objects each make 10,000 articles, and the root is one more.
  state.counters["articles"] = 10001;
}

void BM_NlohmannJsonParseSameTree(benchmark::State& state) {
  const Fixture& f = Data();
  for (auto _ : state) {
    // Builds only the generic JSON value and maps nothing onto articles, which the other
    // benchmark's reader does. The value is destroyed at the end of each iteration, so freeing it
    // is part of the measured time.
    auto doc = nlohmann::json::parse(f.json);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.json.size()));
}

BENCHMARK(BM_ArticleTreeFromObjectGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannJsonParseSameTree)->Unit(benchmark::kMillisecond);

}  // namespace
