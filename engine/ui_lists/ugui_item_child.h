#pragma once
// One cell of a list row: its position in the row (from 1) and its canvas group. Main thread
// only.

#include <memory>

#include "host/scene/component.h"
#include "host/ui/canvas_group.h"

namespace orv {

class UGUIItemChild : public host::Component {
 public:
  UGUIItemChild() = default;
  UGUIItemChild(const UGUIItemChild& other) = default;

  // Takes or adds the cell's canvas group.
  void Init();
  void SetAlphaValue(float alpha);
  std::shared_ptr<host::CanvasGroup> CanvasGroupScript() const { return m_CanvasGroup.lock(); }

  int index = 0;

  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<UGUIItemChild>(*this);
  }

 private:
  std::weak_ptr<host::CanvasGroup> m_CanvasGroup;
};

}  // namespace orv
