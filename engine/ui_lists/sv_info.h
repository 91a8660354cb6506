#pragma once
// The configuration record of one list, filled by the Lua logic and handed to the facade: the
// item templates, the engine tuning, the direction, the counts and the Lua callbacks the layouts
// and the engine's pools call. Clear() releases every Lua reference it holds; the record is not
// used afterwards. The parent object is held weakly (it owns the list). Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/ui_lists/sv_item_config.h"
#include "engine/ui_lists/ugui_sv_init_config.h"
#include "host/lua/ref.h"
#include "host/math/vector2.h"
#include "host/scene/scene_object.h"

namespace orv {

enum class ScrollViewType : int { Nomal = 0, GridPageView = 1, TreeView = 2, Gallery = 3 };

class SVInfo {
 public:
  std::shared_ptr<UGUISVInitConfig> scrollViewConfig;
  host::lua::TableRef luaTable;
  ScrollViewType viewType = ScrollViewType::Nomal;
  MoveAxisDirection moveAxis = MoveAxisDirection::BottomToTop;
  host::Vector2 positionOffset;
  host::Vector2 viewSize;
  int itemCountPerRow = 0;
  int pageCount = 0;
  int treeCount = 0;
  int totalMaxCount = 0;
  int initCreateCount = 0;
  int clipIndex = 0;
  int frameOptimizationCount = -1;
  bool isParticles = false;
  bool isItemSnapEnabel = false;
  bool isHalfSmootView = false;
  bool isFrameOptimization = false;
  bool isInitUseViewSize = false;
  bool ScrollAnimControlState = false;
  std::string sv_anim_key;
  host::lua::TableRef CellDots;
  host::lua::FunctionRef OnFrameCellCallBack;
  host::lua::FunctionRef OnFrameOverCallBack;
  host::lua::FunctionRef OnValueChangeCallBack;
  host::lua::FunctionRef OnPageCutCallBack;
  host::lua::FunctionRef OnClickTreeIndexCallBack;
  host::lua::FunctionRef OnUpdateFunctionShow;
  // Padded-out cells of a grid's last row; (cell, item index, cell position, row) for each cell
  // of a released row.
  host::lua::FunctionRef OnUpdateFunctionHide;
  host::lua::FunctionRef OnUpdateSnapItemFinished;
  host::lua::FunctionRef OnLuaAnimConfigLuaFunction;
  std::vector<std::shared_ptr<SVItemConfig>> SVItemConfigs;

  std::shared_ptr<host::SceneObject> Parent() const {
    auto p = parent_.lock();
    return host::Alive(p) ? p : nullptr;
  }
  void SetParent(const std::shared_ptr<host::SceneObject>& p) { parent_ = p; }
  // Entry i of SVItemConfigs, or null.
  std::shared_ptr<SVItemConfig> ItemConfig(size_t i) const {
    return i < SVItemConfigs.size() ? SVItemConfigs[i] : nullptr;
  }

  // The item configurations of `luaTable` (other elements skipped); the table's reference is
  // released. False when there is no item configuration.
  bool ConverLuaTableData();
  void Clear();
  // A new tuning record with the engine's defaults on every read.
  std::shared_ptr<UGUISVInitConfig> GetSVConfig() const {
    return UGUISVInitConfig::CopyDefaultInitParam();
  }

 private:
  std::weak_ptr<host::SceneObject> parent_;
};

}  // namespace orv
