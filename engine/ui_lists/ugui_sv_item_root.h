#pragma once
// The item root: the component on every list item (and on every row template) that records what
// the list engine knows of the item (index, template, padding, place across the axis, creation
// stamp, hand-out id) and measures it along its engine's axis. The engine is held weakly; it
// becomes none when the item root is destroyed. Main thread only.

#include <memory>
#include <string>

#include "host/math/vector2.h"
#include "host/scene/component.h"
#include "host/ui/rect_transform.h"

namespace orv {

class UGUIScrollViewFunction;

class UGUISVItemRoot : public host::Component {
 public:
  UGUISVItemRoot() = default;
  UGUISVItemRoot(const UGUISVItemRoot& other);

  float Padding() const { return m_Padding; }
  void SetPadding(float v) { m_Padding = v; }
  float StartPosOffset() const { return m_StartPosOffset; }
  void SetStartPosOffset(float v) { m_StartPosOffset = v; }
  float DistanceWithViewPortSnapCenter() const { return m_DistanceWithViewPortSnapCenter; }
  void SetDistanceWithViewPortSnapCenter(float v) { m_DistanceWithViewPortSnapCenter = v; }
  // The item's own rect, looked up again while missing.
  std::shared_ptr<host::RectTransform> CachedRectTransform();
  // The raw rect (no reference count) for the hot paths; null when the item has none.
  host::RectTransform* rect();
  std::shared_ptr<UGUIScrollViewFunction> ParentListView() const;
  void SetParentListView(const std::shared_ptr<UGUIScrollViewFunction>& v);
  UGUIScrollViewFunction* parentRaw() const { return parent_raw_; }
  const std::string& ItemKitonName() const { return m_ItemKitonsName; }
  void SetItemKitonName(const std::string& v) { m_ItemKitonsName = v; }
  int ItemIndex() const { return m_ItemIndex; }
  void SetItemIndex(int v) { m_ItemIndex = v; }
  int ItemCreatedCheckFrameCount() const { return m_ItemCreatedCheckFrameCount; }
  void SetItemCreatedCheckFrameCount(int v) { m_ItemCreatedCheckFrameCount = v; }
  int ItemID() const { return m_ItemID; }
  void SetItemID(int v) { m_ItemID = v; }
  bool IsInitHandlerCalled() const { return m_IsInitHandlerCalled; }
  void SetIsInitHandlerCalled(bool v) { m_IsInitHandlerCalled = v; }
  host::Vector2 LastPosition() const { return m_LastPostion; }
  void SetLastPosition(const host::Vector2& v) { m_LastPostion = v; }

  // Edges and size along the engine's axis (0 across it, or with no engine).
  float TopY();
  float BottomY();
  float LeftX();
  float RightX();
  float ItemSize();
  float ItemSizeWithPadding() { return ItemSize() + m_Padding; }

  void OnDestroy() override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<UGUISVItemRoot>(*this);
  }

  float m_Padding = 0;
  float m_StartPosOffset = 0;
  float m_DistanceWithViewPortSnapCenter = 0;

 private:
  std::weak_ptr<host::RectTransform> m_CachedRectTransform;
  host::RectTransform* rect_raw_ = nullptr;
  std::weak_ptr<UGUIScrollViewFunction> m_ParentListView;
  UGUIScrollViewFunction* parent_raw_ = nullptr;
  std::string m_ItemKitonsName;
  int m_ItemIndex = 0;
  int m_ItemCreatedCheckFrameCount = 0;
  int m_ItemID = 0;
  bool m_IsInitHandlerCalled = false;
  host::Vector2 m_LastPostion;
};

}  // namespace orv
