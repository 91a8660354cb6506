#pragma once
// The records the cell scroller's cells share: the context of one scroller (its axis and the
// function that gives the pair of scroll sizes its rect cells are placed with; the scroller
// view's also the selected item), and the data item of the scroller view. Each type names itself
// for the cell layer's error text. Main thread only.

#include <functional>
#include <string>
#include <utility>

#include "engine/ui_lists/scroller.h"

namespace orv {

// The two scroll sizes a rect cell is placed with (span length, margin length).
using ScrollSizeFunction = std::function<std::pair<float, float>()>;

class IScrollerContext {
 public:
  virtual ~IScrollerContext() = default;
  virtual orv::ScrollDirection ScrollDirection() const = 0;
  virtual void SetScrollDirection(orv::ScrollDirection d) = 0;
  virtual const ScrollSizeFunction& CalculateScrollSize() const = 0;
  virtual void SetCalculateScrollSize(ScrollSizeFunction fn) = 0;
};

class ScrollerContext : public IScrollerContext {
 public:
  static constexpr const char* kTypeName = "ScrollerContext";

  orv::ScrollDirection ScrollDirection() const override { return scroll_direction_; }
  void SetScrollDirection(orv::ScrollDirection d) override { scroll_direction_ = d; }
  const ScrollSizeFunction& CalculateScrollSize() const override { return scroll_size_; }
  void SetCalculateScrollSize(ScrollSizeFunction fn) override { scroll_size_ = std::move(fn); }

 private:
  orv::ScrollDirection scroll_direction_ = orv::ScrollDirection::Vertical;
  ScrollSizeFunction scroll_size_;
};

class Context : public ScrollerContext {
 public:
  static constexpr const char* kTypeName = "Context";

  int SelectedIndex = -1;
  std::function<void(int)> OnCellClicked;
};

// For cells that need no context.
class NullContext {
 public:
  static constexpr const char* kTypeName = "NullContext";
};

class ItemData {
 public:
  static constexpr const char* kTypeName = "ItemData";

  explicit ItemData(std::string message) : Message(std::move(message)) {}
  std::string Message;
};

}  // namespace orv
