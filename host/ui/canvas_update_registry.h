#pragma once
// The canvas update: the interface toolkit's step of the frame, run by Host::Frame after the
// late updates and before the end-of-frame routines (and at once by Canvas::ForceUpdateCanvases).
// In order:
//   1. every live canvas scaler applies its scale (the screen may have changed)
//   2. every live root canvas places its rect (screen, camera or world)
//   3. the layout pass over the rects marked since the last update: each layout root once,
//      parents before children (LayoutRebuilder); marks made during the pass wait for the next
//      update
//   4. the clipping pass: rect masks give the maskable graphics below them their clip rects and
//      cull those wholly outside
//   5. the graphic step: every canvas element queued for a graphic rebuild, once, with the
//      PreRender stage, then GraphicUpdateComplete; elements queued during it wait as well;
//      then every drawn graphic gets its depth (draw order)
// The queues hold their entries weakly; a destroyed entry is skipped. Main thread only.

#include <memory>

namespace orv::host {

class RectTransform;

enum class CanvasUpdate : int {
  Prelayout = 0,
  Layout = 1,
  PostLayout = 2,
  PreRender = 3,
  LatePreRender = 4,
};

// Something the graphic step rebuilds (the drawn elements).
class ICanvasElement {
 public:
  virtual ~ICanvasElement() = default;
  virtual void Rebuild(CanvasUpdate stage) = 0;
  virtual void GraphicUpdateComplete() {}
  virtual bool IsDestroyed() const = 0;
};

class CanvasUpdateRegistry {
 public:
  static void PerformUpdate();

  // Queues a layout root (LayoutRebuilder decides which rect that is); a rect already queued is
  // not queued twice.
  static void RegisterLayoutRebuild(const std::shared_ptr<RectTransform>& root);
  static bool TryRegisterCanvasElementForGraphicRebuild(
      const std::shared_ptr<ICanvasElement>& element);
  static void UnRegisterCanvasElementForRebuild(const ICanvasElement* element);

  static bool IsRebuildingLayout();
  static bool IsRebuildingGraphics();
  // How many layout roots wait for the next update (tests).
  static int pendingLayoutRebuilds();

  // Drops every queued entry (Host::Reset).
  static void Reset();
};

}  // namespace orv::host
