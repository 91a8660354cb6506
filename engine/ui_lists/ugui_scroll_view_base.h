#pragma once
// Base of the list layouts (normal grid, page view, tree, gallery): the configuration, the
// engine and the facade it serves, and the particle clip of its items. The layout holds the
// configuration with the facade and refers to the engine and the facade weakly (both are
// components of the list's object). Not a component; main thread only.

#include <memory>
#include <vector>

#include "engine/ui_lists/sv_info.h"
#include "host/math/vector2.h"

namespace orv {

class ClipItem;
class RectClip;
class UGUIItemRoot;
class UGUIScrollView;
class UGUIScrollViewFunction;
class UGUISVItemRoot;

// Held by the facade in a shared pointer; the hooks it gives the engine hold it weakly.
class UGUIScrollViewBase : public std::enable_shared_from_this<UGUIScrollViewBase> {
 public:
  virtual ~UGUIScrollViewBase() = default;

  virtual void SetScrollViewRootFunction(const std::shared_ptr<UGUIScrollViewFunction>& f) = 0;
  virtual void SetSVInfo(const std::shared_ptr<SVInfo>& info) = 0;
  virtual void Show() = 0;
  // The number of engine items the configuration makes.
  virtual int OperaterInfo() = 0;
  virtual void LateUpdate() {}
  virtual void SetPosisionOffset(const host::Vector2&) {}
  virtual std::shared_ptr<UGUISVItemRoot> OnGetItemByIndexNoActive(UGUIScrollViewFunction*, int) {
    return nullptr;
  }
  virtual std::shared_ptr<UGUISVItemRoot> OnGetItemByIndex(UGUIScrollViewFunction* engine,
                                                           int index) = 0;
  virtual void Clear() {
    if (mInfo) mInfo->Clear();
  }

  // A RectClip on the engine's object with the configuration's clip id, and a ClipItem of that
  // id (comparison Clip) on every particle system of every template, with the clip shader.
  void UpdateParticlesComp();
  // The engine settled on `item`: Lua's OnUpdateSnapItemFinished(item, its index, the nearest).
  void OnUpdateSnapItemFinished(const std::shared_ptr<UGUISVItemRoot>& item);

  std::shared_ptr<UGUIScrollViewFunction> Engine() const;
  std::shared_ptr<UGUIScrollView> Facade() const;
  void SetFacade(const std::shared_ptr<UGUIScrollView>& v) { scrollView = v; }

  // The UGUIItemRoot of an item the engine handed out, with its one-time set-up (Init) run on the
  // item's first hand-out; null when the item has no row.
  static std::shared_ptr<UGUIItemRoot> InitRow(UGUISVItemRoot& item);

  host::Vector2 m_PositionOffset;
  std::shared_ptr<SVInfo> mInfo;
  std::weak_ptr<UGUIScrollViewFunction> scrollViewfunction;
  std::weak_ptr<UGUIScrollView> scrollView;
  std::weak_ptr<RectClip> rectClip;
  std::vector<std::weak_ptr<ClipItem>> clipItems;
  bool draging = false;
};

}  // namespace orv
