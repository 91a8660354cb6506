#pragma once
// The cell scroller for the Lua logic: a snapping strip of equal cells copied from one template,
// driven by the Scroller beside it, with a selected item and Lua callbacks for each cell shown,
// hidden, placed, and for the selected cell before it is placed. FirstInit builds the viewport
// (a sprite under a hidden mask whose mesh is emptied), the cell container and the inactive cell
// template with its GalleryCell, copies the configuration's settings and builds
// TotalMaxCount items "Cell {i}".
//
// In a scroller view the scroller's position is the cell layer's layout position: the view
// rebinds the scroller's value-changed action to the cell layer and its settling to the
// selection.
//
// Ownership: the configuration is shared with Lua; the view releases nothing of it. The
// scroller and the template are held weakly (the object owns them). Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "engine/ui_lists/gallery_cell.h"
#include "engine/ui_lists/scroller_info.h"
#include "engine/ui_lists/ugui_scroller.h"
#include "host/lua/ref.h"

namespace orv {

class ScrollerView : public UGUIScroller {
 public:
  host::lua::FunctionRef CellUpdateShowCallBack;
  host::lua::FunctionRef CellUpdateHideCallBack;
  host::lua::FunctionRef CellStyleUpdateOverCallBack;
  host::lua::FunctionRef CellMoveBeforeCallBackLua;
  float m_SmootFactor = 0.35f;
  float m_CellSize = 139;
  std::function<void(int)> onSelectionChanged;

  std::shared_ptr<host::SceneObject> CellKiton() const override;
  float CellSize() const override { return m_CellSize; }
  std::shared_ptr<ScrollerInfo> Config() const { return m_Config; }

  void FirstInit(const std::shared_ptr<ScrollerInfo>& info);
  void RegisetCellShowLuaFunction(const host::lua::FunctionRef& f) { CellUpdateShowCallBack = f; }
  void RegisetCellHideLuaFunction(const host::lua::FunctionRef& f) { CellUpdateHideCallBack = f; }
  void RegisetCellStyleUpdateOverCallBack(const host::lua::FunctionRef& f) {
    CellStyleUpdateOverCallBack = f;
  }
  void RegisetCellMoveBeforeCallBack(const host::lua::FunctionRef& f) {
    CellMoveBeforeCallBackLua = f;
  }
  // f (item at the index, index), for an index inside a non-empty item list.
  void RegisetOnSelectionChangedLuaFunction(const host::lua::FunctionRef& f);
  // f (index).
  void OnSelectionChanged(const host::lua::FunctionRef& f);
  int CurrentSelectIndex() const { return Context->SelectedIndex; }
  void UpdateData(std::vector<std::shared_ptr<ItemData>> items);
  void SetTotalMaxCount(int count);
  void SetJumpSpeedFactor(float factor) { m_SmootFactor = factor; }
  void SelectCell(int index);
  void SelectNextCell() { SelectCell(Context->SelectedIndex + 1); }
  void SelectPrevCell() { SelectCell(Context->SelectedIndex - 1); }
  void SetDraggable(bool on);
  void UpdateSelection(int index);

  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<ScrollerView>(*this);
  }

 protected:
  void Initialize() override;
  void CellShowFunction(Cell& cell, int index) override;
  void CellHideFunction(Cell& cell, int index) override;
  void CellUpdateOver(Cell& cell, int index, float normalizedPosition) override;
  void CellMoveBeforeCallBack(Cell& cell, Cell* other) override;

 private:
  std::shared_ptr<orv::Scroller> OwnScroller();

  std::weak_ptr<orv::Scroller> m_Scroller;
  std::weak_ptr<host::SceneObject> m_CellKiton;
  std::shared_ptr<ScrollerInfo> m_Config;
};

}  // namespace orv
