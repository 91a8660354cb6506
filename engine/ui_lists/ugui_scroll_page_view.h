#pragma once
// The page view layout: `pageCount` pages, one engine item per page, that always comes to rest on
// a whole page. A quick swipe turns one page, a click on one of the optional page dots turns one
// page towards that dot; every page change is reported to Lua (OnPageCutCallBack). Lua also
// reaches this layout directly. The dots are held weakly (they live in the window). Main thread
// only.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/ui_lists/ugui_scroll_view_base.h"
#include "engine/ui_lists/ugui_sv_init_config.h"
#include "host/scene/scene_object.h"
#include "host/ui/event_data.h"

namespace orv {

class UGUIEventListener;

class UGUIScrollPageView : public UGUIScrollViewBase {
 public:
  using GoPtr = std::shared_ptr<host::SceneObject>;

  void SetScrollViewRootFunction(const std::shared_ptr<UGUIScrollViewFunction>& f) override {
    scrollViewfunction = f;
  }
  void SetSVInfo(const std::shared_ptr<SVInfo>& info) override { mInfo = info; }
  // The template, the dots and their click handlers, the engine tuning and the drag hooks; the
  // page count.
  int OperaterInfo() override;
  void Show() override;
  std::shared_ptr<UGUISVItemRoot> OnGetItemByIndex(UGUIScrollViewFunction* engine, int p) override;

  // Reports the page to Lua.
  void CutPage(int page);
  // Snaps to the page unless it is the current one.
  void SetPage(int page);
  int GetLastSnapTargetItemIndex() const;
  bool checkGenerateNew(int itemIndex) const;
  void SetDots(const std::vector<GoPtr>& list);
  std::vector<GoPtr> Dots() const;
  // One page from the current one towards dot k.
  void OnDotClicked(int k);
  // The page turn at the end of a drag.
  void OnEndDrag(host::PointerEventData& data);

  // The page a drag ends on: m, or one page on when the horizontal velocity v is a fling
  // (|v| >= threshold), by where the page's left edge x stands; kept inside 0..pageCount - 1.
  static int PageAfterDrag(float v, float x, int m, float threshold, int pageCount);

  int PageCount() const { return mPageCount; }
  const std::shared_ptr<UGUISVInitConfig>& InitConfig() const { return initConfig; }

  std::shared_ptr<SVItemConfig> config;

 private:
  std::weak_ptr<UGUIScrollPageView> Self();
  // The engine's nearest page, -1 without an engine.
  int Nearest() const;

  int mPageCount = 5;
  std::vector<std::weak_ptr<host::SceneObject>> dots;
  std::shared_ptr<UGUISVInitConfig> initConfig;
  // The id of the dot click handler this layout registered on each listener.
  std::map<std::weak_ptr<UGUIEventListener>, uint8_t, std::owner_less<>> dot_ids_;
};

}  // namespace orv
