#pragma once
// The list widget's facade: the toolkit's scroll rect, beside the list engine on one object. When
// created it builds its viewport hierarchy ("viewport" with a mask, "Content", "eff_node") and
// adds the engine when the object has none. The drag handlers go to the engine first, then to the
// scroll rect itself unless `notlogoutEvent` is off. The configuration (SVInfo) is shared with the
// layout that the facade builds. Main thread only.

#include <memory>

#include "engine/ui_lists/sv_info.h"
#include "host/ui/rect_transform.h"
#include "host/ui/scroll_rect.h"

namespace orv {

class UGUIScrollViewFunction;

class UGUIScrollView : public host::ScrollRect {
 public:
  UGUIScrollView() = default;
  UGUIScrollView(const UGUIScrollView& other) = default;

  // Builds the viewport, content and effect node once.
  void FristInit();
  bool isFirstInit() const { return m_isFirstInit; }

  std::shared_ptr<SVInfo> Info() const { return m_info; }
  void SetInfo(const std::shared_ptr<SVInfo>& info) { m_info = info; }
  std::shared_ptr<UGUIScrollViewFunction> ScrollViewFunction() const;
  std::shared_ptr<host::RectTransform> eff_node() const { return eff_node_.lock(); }
  void SetEffNode(const std::shared_ptr<host::RectTransform>& node) { eff_node_ = node; }
  bool NotlogoutEvent() const { return notlogoutEvent; }
  void SetNotlogoutEvent(bool on) { notlogoutEvent = on; }

  void OnBeginDrag(host::PointerEventData& data) override;
  void OnDrag(host::PointerEventData& data) override;
  void OnEndDrag(host::PointerEventData& data) override;

  void Awake() override;
  void OnDestroy() override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<UGUIScrollView>(*this);
  }

  bool notlogoutEvent = true;

 private:
  bool m_isFirstInit = false;
  std::shared_ptr<SVInfo> m_info;
  std::weak_ptr<UGUIScrollViewFunction> m_scrollViewFunction;
  std::weak_ptr<host::RectTransform> eff_node_;
};

}  // namespace orv
