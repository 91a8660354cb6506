/*
 * Attaches script functions to the pointer listener of an object and builds list widgets from
 * their configurations. The four registrations follow one pattern: UGUITool::ListenerFor supplies
 * the listener for the object and its list, and the function is stored under the given id for one
 * gesture; without a listener the call does nothing. The two Create methods make an object under
 * the configured parent, add the component, initialise it and then fit its rectangle to the
 * parent.
 */
#include "engine/ui_lists/ugui_list_tool.h"

#include "engine/ui/plugin_static_function.h"
#include "engine/ui_lists/scroller.h"
#include "engine/ui_lists/scroller_info.h"
#include "engine/ui_lists/scroller_view.h"
#include "engine/ui_lists/sv_info.h"
#include "engine/ui_lists/ugui_scroll_view.h"
#include "host/scene/layer_mask.h"

namespace orv {

void UGUIListTool::RegisterClickEventListenerScrollRect(const GoPtr& go, const LuaFunction& fn,
                                                        const ListPtr& list, uint8_t id,
                                                        bool isPlayDefaultAnima) {
  if (auto listener = UGUITool::ListenerFor(go, isPlayDefaultAnima, list))
    listener->SetClickEventHandler(true, id, fn);
}

// Begin, movement and end of a drag are registered separately, so a script that follows a whole
// drag makes all three calls.
void UGUIListTool::RegisterDragBeginEventListener(const GoPtr& go, const LuaFunction& fn,
                                                  const ListPtr& list, uint8_t id,
                                                  bool isPlayDefaultAnima) {
  if (auto listener = UGUITool::ListenerFor(go, isPlayDefaultAnima, list))
    listener->SetBeginDragHandler(true, id, fn);
}

void UGUIListTool::RegisterDragEventListenerScrollRect(const GoPtr& go, const LuaFunction& fn,
                                                       const ListPtr& list, uint8_t id,
                                                       bool isPlayDefaultAnima) {
  if (auto listener = UGUITool::ListenerFor(go, isPlayDefaultAnima, list))
    listener->SetDragHandler(true, id, fn);
}

void UGUIListTool::RegisterDragEndEventListenerScrollRect(const GoPtr& go, const LuaFunction& fn,
                                                          const ListPtr& list, uint8_t id,
                                                          bool isPlayDefaultAnima) {
  if (auto listener = UGUITool::ListenerFor(go, isPlayDefaultAnima, list))
    listener->SetEndDragsHandler(true, id, fn);
}

std::shared_ptr<UGUIScrollView> UGUIListTool::CreateSVComponent(
    const std::shared_ptr<SVInfo>& svInfo) {
  if (!svInfo) return nullptr;
  auto parent = svInfo->Parent();
  // A destroyed parent is treated like none: the widget is then created with a null parent
  // transform.
  auto go = UGUITool::CreateScenode(host::LayerMask::NameToLayer("UI"), "sv_scrollview",
                                    host::Alive(parent) ? parent->transform() : nullptr, 0);
  auto list = go->AddComponent<UGUIScrollView>();
  if (!list) return nullptr;
  list->Initlize(svInfo);
  if (auto rect = PluginStaticFunction::GetRecttransform(list)) {
    // With the anchors on opposite corners the size is the parent's size plus the size delta, so
    // under a parent of 800 by 600 a zero delta gives exactly 800 by 600.
    rect->SetAnchoredPosition({0, 0});
    rect->SetSizeDelta({0, 0});
    rect->SetAnchors({0, 0}, {1, 1});
  }
  // A zero delta leaves the inner view's size to its own anchors.
  if (auto view = list->ViewRectransform()) view->SetSizeDelta({0, 0});
  return list;
}

std::shared_ptr<ScrollerView> UGUIListTool::CreateScrollViewExtend(
    const std::shared_ptr<ScrollerInfo>& svInfo) {
  if (!svInfo) return nullptr;
  auto parent = svInfo->Parent();
  auto go = UGUITool::CreateScenode(host::LayerMask::NameToLayer("UI"), "sv_scrollview",
                                    parent ? parent->transform() : nullptr, 0);
  go->AddComponent<Scroller>();
  auto view = go->AddComponent<ScrollerView>();
  if (!view) return nullptr;
  view->FirstInit(svInfo);
  // The same stretch as in CreateSVComponent; all three values are needed, since a leftover delta
  // or position would make the scroller larger than the parent or shift it.
  if (auto rect = PluginStaticFunction::GetRecttransform(view)) {
    rect->SetAnchoredPosition({0, 0});
    rect->SetSizeDelta({0, 0});
    rect->SetAnchors({0, 0}, {1, 1});
  }
  return view;
}

}  // namespace orv
