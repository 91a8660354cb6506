// GetSprite for 10,000 names of a 500-sprite atlas, against the yardstick of a plain map from name
// to entry followed by the same sprite creation. Both must make a sprite of the right name and
// rectangle for every name, so a broken road cannot report a fast time. The ratio is the cost of
// the sheet's lookup and the atlas component's checks.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/ui/ugui_atlas.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"

namespace {

using namespace orv;

struct World {
  std::shared_ptr<host::SceneObject> go;
  std::shared_ptr<UGUIAtlas> atlas;
  std::unordered_map<std::string, std::shared_ptr<UISpriteData>> plain;
  std::vector<std::string> names;
  World() {
    host::Host::Reset();
    go = host::SceneObject::Create("common");
    atlas = go->AddComponent<UGUIAtlas>();
    atlas->texture = host::Texture2D::Create(1024, 1024);
    atlas->atlasSheet = UIAtlasSheet::Create("sheet");
    const int sprites = 500;
    for (int i = 0; i < sprites; ++i) {
      auto d = std::make_shared<UISpriteData>();
      d->sp_name = "sprite_" + std::to_string(i);
      d->rect =
          host::Rect(static_cast<float>(i % 25) * 40, static_cast<float>(i / 25) * 40, 40, 40);
      atlas->atlasSheet->ApendSpriteData(d);
      plain.emplace(d->sp_name, d);
    }
    const int lookups = bench::SizeOr(10000, 100);
    for (int i = 0; i < lookups; ++i)
      names.push_back("sprite_" + std::to_string((i * 7) % sprites));
  }
  ~World() { host::Host::Reset(); }
  bool Right(const std::shared_ptr<host::Sprite>& s, const std::string& name) const {
    return s && s->name() == name && s->rect() == plain.at(name)->rect;
  }
};

void BM_AtlasGetSprite(benchmark::State& state) {
  World w;
  bool ok = true;
  for (auto _ : state) {
    for (const auto& n : w.names) {
      auto s = w.atlas->GetSprite(n);
      ok = ok && w.Right(s, n);
      benchmark::DoNotOptimize(s);
    }
  }
  bench::Check(state, ok, "wrong sprite");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.names.size()));
}

void BM_PlainMapAndCreate(benchmark::State& state) {
  World w;
  bool ok = true;
  for (auto _ : state) {
    for (const auto& n : w.names) {
      const auto& d = *w.plain.find(n)->second;
      auto s = host::Sprite::Create(w.atlas->texture, d.rect, d.pivot, 100, 0,
                                    host::SpriteMeshType::Tight, d.border);
      s->SetName(d.sp_name);
      ok = ok && w.Right(s, n);
      benchmark::DoNotOptimize(s);
    }
  }
  bench::Check(state, ok, "wrong sprite");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.names.size()));
}

BENCHMARK(BM_AtlasGetSprite);
BENCHMARK(BM_PlainMapAndCreate);

}  // namespace
