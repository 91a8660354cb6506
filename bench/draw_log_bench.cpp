// Recording copies in the draw log against a plain push of the same records.
//
// BM_RecordCopies: 100,000 plain copies between two render textures in one frame through
// Graphics::Blit (destination surface check, active target, a Blit record stamped with the frame
// appended to the log). BM_PlainPushOfRecords is the yardstick: the same records built and pushed
// into a vector that keeps its capacity, as the log does. Both check their records after the
// timed loop.

#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/loop/time.h"
#include "host/render/draw_log.h"
#include "host/render/graphics.h"
#include "host/render/render_texture.h"

namespace {

using namespace orv::host;

int Copies() { return orv::bench::SizeOr(100000, 1000); }

bool RecordsAreCopies(const std::vector<DrawOp>& ops, size_t n,
                      const std::shared_ptr<RenderTexture>& src,
                      const std::shared_ptr<RenderTexture>& dst) {
  return ops.size() == n && ops.front().kind == DrawOpKind::Blit && ops.back().source == src &&
         ops.back().target == dst && ops.back().frame == Time::frameCount();
}

void BM_RecordCopies(benchmark::State& state) {
  Host::Reset();
  HostLog::SetConsoleEnabled(false);
  Host::Frame(0.02);
  const int n = Copies();
  auto src = RenderTexture::GetTemporary(1280, 720);
  auto dst = RenderTexture::GetTemporary(1280, 720);
  for (auto _ : state) {
    DrawLog::DropBefore(Time::frameCount() + 1);
    for (int i = 0; i < n; ++i) Graphics::Blit(src, dst);
    benchmark::DoNotOptimize(DrawLog::ops().data());
  }
  orv::bench::Check(state, RecordsAreCopies(DrawLog::ops(), n, src, dst),
                    "the log does not hold the copies");
  state.SetItemsProcessed(state.iterations() * n);
  Host::Reset();
}
BENCHMARK(BM_RecordCopies);

void BM_PlainPushOfRecords(benchmark::State& state) {
  Host::Reset();
  Host::Frame(0.02);
  const int n = Copies();
  auto src = RenderTexture::GetTemporary(1280, 720);
  auto dst = RenderTexture::GetTemporary(1280, 720);
  std::vector<DrawOp> ops;
  for (auto _ : state) {
    ops.clear();
    for (int i = 0; i < n; ++i) {
      DrawOp op;
      op.kind = DrawOpKind::Blit;
      op.frame = Time::frameCount();
      op.target = dst;
      op.source = src;
      ops.push_back(std::move(op));
    }
    benchmark::DoNotOptimize(ops.data());
  }
  orv::bench::Check(state, RecordsAreCopies(ops, n, src, dst), "the vector does not hold them");
  state.SetItemsProcessed(state.iterations() * n);
  Host::Reset();
}
BENCHMARK(BM_PlainPushOfRecords);

}  // namespace
