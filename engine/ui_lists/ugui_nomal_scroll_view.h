#pragma once
// The normal grid layout: `totalMaxCount` data cells as rows of `itemCountPerRow` cells, one
// engine item per row. It names, scales and reports each cell to Lua as its row is made or
// refreshed; the padded-out cells of the last row are shrunk to nothing and reported hidden.
// Main thread only.

#include <memory>

#include "engine/ui_lists/ugui_scroll_view_base.h"

namespace orv {

class UGUIItemChild;
class UGUIItemRoot;

class UGUINomalScrollView : public UGUIScrollViewBase {
 public:
  void SetScrollViewRootFunction(const std::shared_ptr<UGUIScrollViewFunction>& f) override {
    scrollViewfunction = f;
  }
  void SetSVInfo(const std::shared_ptr<SVInfo>& info) override;
  void Show() override;
  int OperaterInfo() override;
  std::shared_ptr<UGUISVItemRoot> OnGetItemByIndex(UGUIScrollViewFunction* engine, int r) override;
  std::shared_ptr<UGUISVItemRoot> OnGetItemByIndexNoActive(UGUIScrollViewFunction* engine,
                                                           int r) override;
  void MoveToItemIndex(int index);

  // Rows of c cells for n data cells (c = -1 counts -n rows).
  static int RowCount(int n, int c);

  std::shared_ptr<SVItemConfig> config;

 private:
  std::weak_ptr<UGUINomalScrollView> Self();
  // Cell i of row r is past the data: shrunk and reported hidden. True when it was.
  using CellPtr = std::shared_ptr<UGUIItemChild>;
  using RowPtr = std::shared_ptr<UGUIItemRoot>;
  using ItemPtr = std::shared_ptr<UGUISVItemRoot>;
  bool PadCell(const CellPtr& cell, const RowPtr& row, const ItemPtr& item, int r, int i);
  void ShowCell(const CellPtr& cell, const RowPtr& row, const ItemPtr& item, int r, int i);
};

}  // namespace orv
