#pragma once
// The interfaces of the layout system, implemented by components beside their Component base:
//   ILayoutElement         gives min, preferred and flexible sizes per axis, with a priority;
//                          CalculateLayoutInput* runs before the sizes are read in a pass
//   ILayoutController      sets rect sizes and positions: SetLayoutHorizontal, then Vertical
//   ILayoutSelfController  a controller of its own rect (run before the other controllers)
//   ILayoutGroup           a controller of its children's rects; a marked child rebuilds from
//                          the topmost group above it
//   ILayoutIgnorer         an element its parent's groups leave out when ignoreLayout is set
// A value of -1 (any negative) means "no value" for the element's sizes.

namespace orv::host {

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  virtual float minWidth() const = 0;
  virtual float preferredWidth() const = 0;
  virtual float flexibleWidth() const = 0;
  virtual float minHeight() const = 0;
  virtual float preferredHeight() const = 0;
  virtual float flexibleHeight() const = 0;
  virtual int layoutPriority() const = 0;
};

class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

class ILayoutSelfController : public ILayoutController {};

class ILayoutGroup : public ILayoutController {};

class ILayoutIgnorer {
 public:
  virtual ~ILayoutIgnorer() = default;
  virtual bool ignoreLayout() const = 0;
};

}  // namespace orv::host
