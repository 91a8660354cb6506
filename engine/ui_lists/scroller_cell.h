#pragma once
// One cell of the cell scroller: a component on a copy of the scroller's cell template that
// shows the item at its data index. ScrollerFunction owns the cells in its pool, sets their
// context, shows, hides and places them; the cell keeps its index and a shared reference to the
// context. ScrollerRectCell places itself along the context's axis by the context's scroll-size
// pair. Main thread only.

#include <functional>
#include <memory>

#include "engine/ui_lists/scroller_context.h"
#include "host/math/mathf.h"
#include "host/math/vector3.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv {

template <typename TItem, typename TContext = NullContext>
class ScrollerCell : public host::Component {
 public:
  int Index = -1;
  std::shared_ptr<TContext> Context;

  virtual bool IsVisible() const {
    auto go = gameObject();
    return go && go->activeSelf();
  }
  virtual void SetContext(std::shared_ptr<TContext> context) { Context = std::move(context); }
  virtual void Initialize() {}
  virtual void SetVisible(bool visible) {
    if (auto go = gameObject()) go->SetActive(visible);
  }
  virtual void UpdateContent(const std::shared_ptr<TItem>& item) = 0;
  // Places the cell at `position` in the span (0..1); onComplate, when given, gets the cell's
  // normalised position afterwards.
  virtual void UpdatePosition(float position, const std::function<void(float)>& onComplate,
                              int updateIndex) = 0;
};

template <typename TContext>
class ScrollerRectCell : public ScrollerCell<ItemData, TContext> {
 public:
  void UpdateContent(const std::shared_ptr<ItemData>&) override {}

  void UpdatePosition(float position, const std::function<void(float)>& onComplate,
                      int updateIndex) override {
    std::pair<float, float> size{0, 0};
    if (this->Context && this->Context->CalculateScrollSize())
      size = this->Context->CalculateScrollSize()();
    const auto [span, margin] = size;
    const float p = host::Mathf::Clamp01(position);
    const float length = span - 2 * margin;
    // Without a span (no size function yet) the normalised position is 0, not a division by 0.
    const float normalized = length != 0 ? (span * p - margin) / length : 0;
    const float local = span / 2 - span * p;
    UpdatePosition(normalized, local, updateIndex);
    if (onComplate) onComplate(normalized);
  }

  virtual void UpdatePosition(float normalizedPosition, float localPosition, int index) {
    auto t = this->transform();
    if (!t) return;
    const bool horizontal =
        this->Context && this->Context->ScrollDirection() == orv::ScrollDirection::Horizontal;
    t->SetLocalPosition(horizontal ? host::Vector3(-localPosition, 0, 0)
                                   : host::Vector3(0, localPosition, 0));
  }
};

}  // namespace orv
