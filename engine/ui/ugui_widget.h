#pragma once
// Makes an object a canvas of its own whose sorting order (within the sorting layer "UI") is its
// depth, so that Lua can put parts of a window in front of or behind others, and finds the depth
// of the nearest enclosing widget. Attaching it also gives the object a canvas and a graphic ray
// caster; one per object. Depths outside -32767..32767 are refused with a warning. Main thread
// only.

#include <functional>
#include <memory>

#include "host/scene/component.h"

namespace orv::host {
class Canvas;
}  // namespace orv::host

namespace orv {

class UGUIWidget : public host::Component {
 public:
  int mMaxUGUIDepth = 32767;
  int mMinUGUIDepth = -32767;
  int m_Depth = -32767;
  int DyDepth = -1;  // for Lua; the widget does not read it

  std::shared_ptr<host::Canvas> m_Canvas() const { return canvas_.lock(); }

  void Reset();
  int GetDepth() const;
  int GetSortingLayerID() const;
  // The sorting order of the nearest widget from the parent upwards (this one without a
  // parent); m_Depth when there is none.
  int GetRootDepth();
  // The first transform from `startTrasn` upwards (itself first) that carries a widget.
  static std::shared_ptr<UGUIWidget> GetRootDepth(
      const std::shared_ptr<host::Transform>& startTrasn);
  void SetDepth(int depth);
  void SetDepth(int depth, const std::function<void()>& action);

  void Awake() override;
  std::vector<host::RequiredComponent> RequiredComponents() const override;
  bool ConflictsWith(const Component& existing) const override;
  // The settings stored in a window template (their field names).
  void ReadTemplate(host::TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override;

 private:
  std::weak_ptr<host::Canvas> canvas_;
};

}  // namespace orv
