/*
 * Translates between two scales: the scroller's item position and the cell layout's position,
 * counted in steps of cell size plus spacing. Initialize must run first, since it gives the
 * context its direction and size callback and subscribes to the scroller. From then on each value
 * change is converted and passed to the cell layer, while jumps take the opposite conversion into
 * the scroller.
 */
#include "engine/ui_lists/ugui_scroller.h"

#include <algorithm>

#include "host/math/mathf.h"
#include "host/ui/scrollbar.h"

namespace orv {

using host::Mathf;

std::shared_ptr<orv::Scroller> UGUIScroller::Scroller() {
  auto s = m_CachedScroller.lock();
  // The lock can succeed on a component that is already destroyed but still referenced, so Alive
  // decides whether the cached one is used or looked up again.
  if (host::Alive(s)) return s;
  s = GetComponent<orv::Scroller>();
  m_CachedScroller = s;
  return s;
}

void UGUIScroller::Initialize() {
  auto scroller = Scroller();
  if (scroller) Context->SetScrollDirection(scroller->ScrollDirection());
  // Both closures hold a weak pointer, because a strong one would keep this component alive for as
  // long as they are stored.
  std::weak_ptr<UGUIScroller> self = std::static_pointer_cast<UGUIScroller>(shared_from_this());
  Context->SetCalculateScrollSize([self]() -> std::pair<float, float> {
    auto s = self.lock();
    return s ? s->ScrollSize() : std::pair<float, float>{0, 0};
  });
  if (scroller)
    scroller->OnValueChanged([self](float p) {
      if (auto s = self.lock()) s->OnScrollerValueChanged(p);
    });
}

std::pair<float, float> UGUIScroller::ScrollSize() {
  const float interval = CellSize() + m_Spacing;
  auto scroller = Scroller();
  const float viewport = scroller ? scroller->ViewportSize() : 0;
  // With a viewport of 500, cells of 90, spacing 10 and margin 1 this is 500 + 100 + 200 = 800.
  const float size = viewport + interval + 2 * m_ReuseCellMarginCount * interval;
  return {size, size};
}

float UGUIScroller::ScrollLength() const { return 1 / std::max(m_CellInterval, 0.01f) - 1; }

float UGUIScroller::ViewportLength() const { return ScrollLength() - m_ReuseCellMarginCount * 2; }

float UGUIScroller::PaddingHeadLength() const {
  return (m_PaddingHead - m_Spacing * 0.5f) / (CellSize() + m_Spacing);
}

// With 20 items, ScrollLength 7, margin 1, paddings of 20, spacing 10 and cells of 90: 20 - 7 + 2
// + 0.3 = 15.3. A result of 0 or less makes the default m_Scrollable false.
float UGUIScroller::MaxScrollPosition() const {
  return ItemsSource.size() - ScrollLength() + m_ReuseCellMarginCount * 2 +
         (m_PaddingHead + m_PaddingTail - m_Spacing) / (CellSize() + m_Spacing);
}

float UGUIScroller::ToScrollerPosition(float position) const {
  const float last = std::max(static_cast<float>(ItemsSource.size()) - 1, 1.0f);
  return (position + PaddingHeadLength()) / MaxScrollPosition() * last;
}

float UGUIScroller::ToScrollerPosition(float position, float alignment) const {
  // With ScrollLength 7 and margin 1, alignment 0.5 gives an offset of 2 and the spacing term
  // vanishes, so item 10 is placed from layout position 8.
  const float offset = alignment * (ScrollLength() - (1 + m_ReuseCellMarginCount * 2)) +
                       (1 - alignment - 0.5f) * m_Spacing / (CellSize() + m_Spacing);
  return ToScrollerPosition(Mathf::Clamp(position - offset, 0.0f, MaxScrollPosition()));
}

float UGUIScroller::ToLumenScrollViewPosition(float position) const {
  const float last = std::max(static_cast<float>(ItemsSource.size()) - 1, 1.0f);
  return position / last * MaxScrollPosition() - PaddingHeadLength();
}

void UGUIScroller::JumpTo(int itemIndex, float alignment) {
  if (auto s = Scroller()) s->SetPosition(ToScrollerPosition(itemIndex, alignment));
}

void UGUIScroller::ScrollTo(int index, float duration, int easing, float alignment,
                            std::function<void()> onComplete) {
  // Without a scroller nothing moves and onComplete is not called.
  if (auto s = Scroller())
    s->ScrollTo(ToScrollerPosition(index, alignment), duration, easing, std::move(onComplete));
}

void UGUIScroller::OnScrollerValueChanged(float position) {
  ScrollerFunction::UpdatePosition(m_Scrollable() ? ToLumenScrollViewPosition(position) : 0);
  auto scroller = Scroller();
  if (!scroller || !scroller->Scrollbar()) return;
  const float last = static_cast<float>(ItemsSource.size()) - 1;
  if (position > last)
    ShrinkScrollbar(position - last);
  else if (position < 0)
    ShrinkScrollbar(-position);
}

void UGUIScroller::ShrinkScrollbar(float offset) {
  const float length = ViewportLength() - PaddingHeadLength();
  const float scale = 1 - ToLumenScrollViewPosition(offset) / length;
  UpdateScrollbarSize(length * scale);
}

// Needs a live scroller with a scroll bar; OnScrollerValueChanged tests both before it gets here.
void UGUIScroller::UpdateScrollbarSize(float viewportLength) {
  auto bar = Scroller()->Scrollbar();
  const float content = std::max(
      ItemsSource.size() + (m_PaddingHead + m_PaddingTail - m_Spacing) / (CellSize() + m_Spacing),
      1.0f);
  bar->SetSize(m_Scrollable() ? Mathf::Clamp01(viewportLength / content) : 1);
}

}  // namespace orv
