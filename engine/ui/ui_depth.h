#pragma once
// One depth for an interface element (its canvas's sorting order within the sorting layer "UI",
// a canvas added when missing) or, for objects that are not interface elements (IsUI false), for
// the trail renderers on the object and its active descendants, so that trails sort among the
// interface's canvases. Nothing is applied until GeneralUpdateDepth. Main thread only.

#include <memory>

#include "host/scene/component.h"

namespace orv {

class UIDepth : public host::Component {
 public:
  int Depth = 0;
  bool IsUI = true;

  void SetDepth(int dp);
  void GeneralUpdateDepth();
  void SetIsUI(bool isUI) { IsUI = isUI; }

  // The settings stored in a window template (their field names).
  void ReadTemplate(host::TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UIDepth>(*this); }
};

}  // namespace orv
