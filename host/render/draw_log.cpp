/*
 * Keeps the drawing operations in one process-wide vector, in the order recorded; Record
 * overwrites any frame number the caller set.
 */
#include "host/render/draw_log.h"

#include <algorithm>

#include "host/loop/time.h"
#include "host/render/camera.h"
#include "host/render/material.h"
#include "host/render/mesh.h"
#include "host/render/render_texture.h"

namespace orv::host {
namespace {

std::vector<DrawOp>& Ops() {
  static auto* ops = new std::vector<DrawOp>();
  return *ops;
}

}  // namespace

void DrawLog::Record(DrawOp op) {
  op.frame = Time::frameCount();
  Ops().push_back(std::move(op));
}

const std::vector<DrawOp>& DrawLog::ops() { return Ops(); }

// The pointers lead into the log itself, so use them before the next Record, DropBefore or Clear.
std::vector<const DrawOp*> DrawLog::OfKind(DrawOpKind kind) {
  std::vector<const DrawOp*> out;
  for (const auto& op : Ops())
    if (op.kind == kind) out.push_back(&op);
  return out;
}

void DrawLog::DropBefore(int frame) {
  auto& ops = Ops();
  // Operations are in frame order: the old ones are a prefix.
  auto keep =
      std::find_if(ops.begin(), ops.end(), [frame](const DrawOp& op) { return op.frame >= frame; });
  // With frames 4, 4, 5 and `frame` 5 the first two go; if all are older, everything goes.
  ops.erase(ops.begin(), keep);
}

void DrawLog::Clear() {
  Ops().clear();
  Ops().shrink_to_fit();
}

}  // namespace orv::host
