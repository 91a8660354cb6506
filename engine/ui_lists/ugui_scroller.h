#pragma once
// The rect-cell scroller: the cell layer over the scroller view's items and context, driven by
// the Scroller on the same object, with cells of one size, spacing, head and tail padding and a
// reuse margin of spare cells. It converts between the scroller's position (in items, 0 to N - 1)
// and the cell layer's layout position, jumps and scrolls to an item with an alignment, and sizes
// the scroll bar while the position runs past an end.
//
// The scroller is held weakly (a sibling component). Main thread only.

#include <functional>
#include <memory>
#include <utility>

#include "engine/ui_lists/scroller.h"
#include "engine/ui_lists/scroller_function.h"

namespace orv {

class UGUIScroller : public ScrollerFunction<ItemData, orv::Context> {
 public:
  float m_ReuseCellMarginCount = 0;
  float m_PaddingHead = 0;
  float m_PaddingTail = 0;
  float m_Spacing = 0;

  // The Scroller on this object, looked up on first use (null when there is none).
  std::shared_ptr<orv::Scroller> Scroller();
  virtual float CellSize() const = 0;
  virtual bool m_Scrollable() const { return MaxScrollPosition() > 0; }
  virtual void JumpTo(int itemIndex, float alignment = 0.5f);
  virtual void ScrollTo(int index, float duration, int easing, float alignment = 0.5f,
                        std::function<void()> onComplete = nullptr);

  // Geometry, in layout units.
  float ScrollLength() const;
  float ViewportLength() const;
  float PaddingHeadLength() const;
  float MaxScrollPosition() const;
  // The scroller position of a layout position (with an alignment: where in the viewport the
  // item should sit, 0 head to 1 tail).
  float ToScrollerPosition(float position) const;
  float ToScrollerPosition(float position, float alignment) const;
  float ToLumenScrollViewPosition(float position) const;
  // The scroll-size pair of the context: (S, S).
  std::pair<float, float> ScrollSize();
  // The scroller's value-changed action of the rect-cell form (a scroller view rebinds it away):
  // the layout position of p, and a scroll bar shrunk while p runs past an end.
  void OnScrollerValueChanged(float position);

 protected:
  void Initialize() override;

 private:
  void ShrinkScrollbar(float offset);
  void UpdateScrollbarSize(float viewportLength);

  std::weak_ptr<orv::Scroller> m_CachedScroller;
};

}  // namespace orv
