#pragma once
// The gallery layout: a horizontally snapping strip whose item nearest to the snap centre is
// drawn at full size and on top, while the others are shrunk, faded and pulled towards the
// centre. The engine scrolls and snaps; the gallery makes and reports the cells and styles the
// shown items in its late step (run by the facade once per frame). Main thread only.
//
// The pull, the shrink and the fade are for the eye only: the engine measures and places its items
// by their transforms, so the gallery takes its styling off again before the engine next looks
// (before the engine's per-frame step, count changes and refreshes, at the end of a drag and at
// the start of the late step). Left on, the engine would take the pull for a move of its own
// and shift the content by it every frame.

#include <memory>
#include <vector>

#include "engine/ui_lists/ugui_scroll_view_base.h"
#include "host/lua/ref.h"
#include "host/math/vector3.h"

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
  // An item the late step styled: where the engine had put it and where the pull left it.
  struct Styled {
    std::weak_ptr<UGUISVItemRoot> item;
    host::Vector3 placed;
    host::Vector3 shown;
  };

  std::weak_ptr<UGUIGalleryScrollView> Self();
  // Puts every still shown item that the engine has not moved since back where the engine had it,
  // at full scale.
  void TakeOffStyle();

  std::vector<Styled> styled_;  // reused frame after frame
};

}  // namespace orv
