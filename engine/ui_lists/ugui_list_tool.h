#pragma once
// The list views' part of the scripts' interface toolkit (Lua sees these as statics of UGUITool):
// the pointer registrations that also name the listener's owning list, and the making of the
// list widget and of the cell scroller from their configurations. Holds no state; main thread
// only.

#include <cstdint>
#include <memory>

#include "engine/ui/ugui_tool.h"

namespace orv {

class ScrollerInfo;
class ScrollerView;
class SVInfo;
class UGUIScrollView;

class UGUIListTool {
 public:
  using GoPtr = UGUITool::GoPtr;
  using LuaFunction = UGUITool::LuaFunction;
  using ListPtr = std::shared_ptr<UGUIScrollView>;

  // As UGUITool's registrations; the list becomes the listener's owning list (its clicks are
  // dropped while the list drags, and drags go on to it).
  static void RegisterClickEventListenerScrollRect(const GoPtr& go, const LuaFunction& fn,
                                                   const ListPtr& list, uint8_t id,
                                                   bool isPlayDefaultAnima);
  static void RegisterDragBeginEventListener(const GoPtr& go, const LuaFunction& fn,
                                             const ListPtr& list, uint8_t id,
                                             bool isPlayDefaultAnima);
  static void RegisterDragEventListenerScrollRect(const GoPtr& go, const LuaFunction& fn,
                                                  const ListPtr& list, uint8_t id,
                                                  bool isPlayDefaultAnima);
  static void RegisterDragEndEventListenerScrollRect(const GoPtr& go, const LuaFunction& fn,
                                                     const ListPtr& list, uint8_t id,
                                                     bool isPlayDefaultAnima);

  // The list widget "sv_scrollview" on the layer "UI" under the configuration's parent,
  // initialised with it and stretched over the parent; null without a configuration.
  static std::shared_ptr<UGUIScrollView> CreateSVComponent(const std::shared_ptr<SVInfo>& svInfo);
  // The cell scroller "sv_scrollview" under the configuration's parent: a Scroller and then a
  // ScrollerView, built from the configuration and stretched over the parent; null without one.
  static std::shared_ptr<ScrollerView> CreateScrollViewExtend(
      const std::shared_ptr<ScrollerInfo>& svInfo);
};

}  // namespace orv
