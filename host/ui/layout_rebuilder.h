#pragma once
// The layout pass. A marked rect is rebuilt from its layout root: the topmost rect above it
// whose every step up has a live layout group (the rect itself when its parent has none; a rect
// without groups above and without a live controller of its own is not queued). Rebuilding a
// root runs, in order: the horizontal layout input of the elements (children before parents),
// the horizontal controllers (self controllers first, then the others, parents before children,
// descending only below rects that have controllers), then the same two steps vertically.
//
// Marks are queued in CanvasUpdateRegistry and run at its next canvas update; within one pass
// every rect's controllers run once per axis even when several marked roots reach them. Main
// thread only.

#include <memory>

#include "host/ui/pointer_table.h"

namespace orv::host {

class RectTransform;

class LayoutRebuilder {
 public:
  // The rects whose controllers ran in one pass, per axis.
  struct Pass {
    PointerSet horizontal;
    PointerSet vertical;
  };

  static void MarkLayoutForRebuild(const std::shared_ptr<RectTransform>& rect);
  // Rebuilds the rect's layout now, as a pass of its own.
  static void ForceRebuildLayoutImmediate(const std::shared_ptr<RectTransform>& rect);
  static void Rebuild(RectTransform& root, Pass& pass);
};

}  // namespace orv::host
