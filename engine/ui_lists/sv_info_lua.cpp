// What the scripts see of a list's configuration: SVInfo with its fields and callbacks, the item
// configuration SVItemConfig, and a cell node's widgets (SVItemNodes, and SVItemNodesCompInfo
// under the table "SVItemNodes").
#include <map>
#include <memory>

#include "engine/ui_lists/sv_info.h"
#include "engine/ui_lists/sv_item_config.h"
#include "engine/ui_lists/sv_item_nodes.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {
namespace {

// Builds a fresh map on each read, keyed by the kind's integer value. Each info is copied into a
// new shared object, so a script that writes to an entry changes only its copy, never the node's
// own map.
std::map<int, std::shared_ptr<SVItemNodesCompInfo>> CompMap(const SVItemNodes& n) {
  std::map<int, std::shared_ptr<SVItemNodesCompInfo>> out;
  for (const auto& [kind, info] : n.CompMap)
    out[static_cast<int>(kind)] = std::make_shared<SVItemNodesCompInfo>(info);
  return out;
}

}  // namespace

void BindSVItemConfig(host::lua::Binder& b) {
  using C = SVItemConfig;
  // These values repeat SVInfoTemplateTyps and must change together with it, since scripts store
  // them in typs.
  b.Enum("SVInfoTemplateTyps",
         {{"NomalTemplate", 0}, {"TreeHeadTemplate", 1}, {"TreeStickyHeadTemplate", 2}});
  // The scripts' name "template" is a C++ keyword, so the C++ accessors are spelled Template and
  // SetTemplate. The reference is weak: a script reads null once the template object is destroyed.
  b.Class<C>("SVItemConfig")
      .Constructor<>()
      .Property<&C::typs>("typs")
      .Property<&C::Template, &C::SetTemplate>("template")
      .Property<&C::itemPandding>("itemPandding")
      .Property<&C::itemXPosOffset>("itemXPosOffset")
      .Property<&C::itemYPosOffset>("itemYPosOffset")
      .Property<&C::itemXYPandding>("itemXYPandding")
      .Property<&C::childCellSize>("childCellSize")
      .Property<&C::itemRootSize>("itemRootSize");
}

void BindSVInfo(host::lua::Binder& b) {
  using I = SVInfo;
  // The numbers must match the C++ ScrollViewType; a mismatch would make a script pick the wrong
  // layout without any error.
  b.Enum("ScrollViewType", {{"Nomal", 0}, {"GridPageView", 1}, {"TreeView", 2}, {"Gallery", 3}});
  // Kept by hand as well. A new SVInfo starts with BottomToTop, so a script sets moveAxis only for
  // another direction.
  b.Enum("MoveAxisDirection",
         {{"TopToBottom", 0}, {"BottomToTop", 1}, {"LeftToRight", 2}, {"RightToLeft", 3}});
  // A script assigns luaTable and then calls ConverLuaTableData, which fills SVItemConfigs and
  // releases the table, so luaTable is not to be read after that. GetSVConfig makes a new record
  // on every read: a script has to keep the result in a variable, change it there and assign it to
  // scrollViewConfig, because a value set directly on GetSVConfig lands in a record that nothing
  // keeps.
  b.Class<I>("SVInfo")
      .Constructor<>()
      .Method<&I::ConverLuaTableData>("ConverLuaTableData")
      .Method<&I::Clear>("Clear")
      .Property<&I::GetSVConfig>("GetSVConfig")
      .Property<&I::scrollViewConfig>("scrollViewConfig")
      .Property<&I::Parent, &I::SetParent>("parent")
      .Property<&I::luaTable>("luaTable")
      .Property<&I::viewType>("viewType")
      .Property<&I::moveAxis>("moveAxis")
      .Property<&I::positionOffset>("positionOffset")
      .Property<&I::viewSize>("viewSize")
      .Property<&I::itemCountPerRow>("itemCountPerRow")
      .Property<&I::pageCount>("pageCount")
      .Property<&I::treeCount>("treeCount")
      .Property<&I::totalMaxCount>("totalMaxCount")
      .Property<&I::initCreateCount>("initCreateCount")
      .Property<&I::clipIndex>("clipIndex")
      .Property<&I::frameOptimizationCount>("frameOptimizationCount")
      .Property<&I::isParticles>("isParticles")
      .Property<&I::isItemSnapEnabel>("isItemSnapEnabel")
      .Property<&I::isHalfSmootView>("isHalfSmootView")
      .Property<&I::isFrameOptimization>("isFrameOptimization")
      .Property<&I::isInitUseViewSize>("isInitUseViewSize")
      .Property<&I::ScrollAnimControlState>("ScrollAnimControlState")
      .Property<&I::sv_anim_key>("sv_anim_key")
      .Property<&I::CellDots>("CellDots")
      .Property<&I::OnFrameCellCallBack>("OnFrameCellCallBack")
      .Property<&I::OnFrameOverCallBack>("OnFrameOverCallBack")
      .Property<&I::OnValueChangeCallBack>("OnValueChangeCallBack")
      .Property<&I::OnPageCutCallBack>("OnPageCutCallBack")
      .Property<&I::OnClickTreeIndexCallBack>("OnClickTreeIndexCallBack")
      .Property<&I::OnUpdateFunctionShow>("OnUpdateFunctionShow")
      .Property<&I::OnUpdateFunctionHide>("OnUpdateFunctionHide")
      .Property<&I::OnUpdateSnapItemFinished>("OnUpdateSnapItemFinished")
      .Property<&I::OnLuaAnimConfigLuaFunction>("OnLuaAnimConfigLuaFunction")
      .Property<&I::SVItemConfigs>("SVItemConfigs");
}

void BindSVItemNodes(host::lua::Binder& b) {
  // CompMap is bound with a getter alone, so scripts can read the map but not assign another one
  // to the node.
  b.Class<SVItemNodes>("SVItemNodes").Constructor<>().Property<&CompMap>("CompMap");
}

// Bound under the table "SVItemNodes".
void BindSVItemNodesCompInfo(host::lua::Binder& b) {
  using C = SVItemNodesCompInfo;
  // The entries scripts get from CompMap are objects of this class. Being copies, they stay usable
  // after the node's map changes, but they don't follow it; a script reads CompMap again to see
  // the current state.
  b.Class<C>("SVItemNodesCompInfo")
      .Constructor<>()
      .Property<&C::state>("state")
      .Property<&C::comp>("comp")
      .Property<&C::type>("type");
}

}  // namespace orv
