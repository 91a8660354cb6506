#pragma once
// The gallery layout: a horizontally snapping strip whose item nearest to the snap centre is
// drawn at full size and on top, while the others are shrunk, faded and pulled towards the
// centre. The engine scrolls and snaps; the gallery makes and reports the cells and styles the
// shown items in its late step (run by the facade once per frame). Main thread only.

#include <memory>

#include "engine/ui_lists/ugui_scroll_view_base.h"
#include "host/lua/ref.h"

namespace orv {

class UGUIGalleryScrollView : public UGUIScrollViewBase {
 public:
  // The styling of one item at distance d from the snap centre.
  struct Style {
    float alpha;  // also the scale of an item that is not the nearest
    float pull;   // share of the position offset the item is pulled by
  };
  static Style StyleAt(float d);

  void SetScrollViewRootFunction(const std::shared_ptr<UGUIScrollViewFunction>& f) override {
    scrollViewfunction = f;
  }
  void SetSVInfo(const std::shared_ptr<SVInfo>& info) override;
  int OperaterInfo() override;
  void Show() override;
  void SetPosisionOffset(const host::Vector2& offset) override { m_PositionOffset = offset; }
  std::shared_ptr<UGUISVItemRoot> OnGetItemByIndex(UGUIScrollViewFunction* engine, int r) override;
  void SetAutoEngineOperater(bool on) { m_AutoOperater = on; }
  void SetGallertStyleUpdateFunction(const host::lua::FunctionRef& fn) {
    m_UpdateGalleryItemStyleFunc = fn;
  }
  void LateUpdate() override;
  void Clear() override;

  bool m_AutoOperater = false;
  host::lua::FunctionRef m_UpdateGalleryItemStyleFunc;
  std::shared_ptr<SVItemConfig> config;

 private:
  std::weak_ptr<UGUIGalleryScrollView> Self();
};

}  // namespace orv
