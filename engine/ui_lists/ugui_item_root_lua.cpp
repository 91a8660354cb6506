// What the scripts see of a list row and its cells (the hide and show callbacks receive them),
// with the node lookups of a cell.
#include <map>
#include <memory>
#include <string>

#include "engine/ui_lists/ugui_item_child.h"
#include "engine/ui_lists/ugui_item_root.h"
#include "host/lua/binder.h"
#include "host/scene/scene_object.h"
#include "host/ui/canvas_group.h"

namespace orv {
namespace {

using C = UGUIItemChild;
using Info = std::shared_ptr<SVItemNodesCompInfo>;

// Wraps the cells' lookups in forms the binder can expose and registers them beside the members
// bound directly. Lookup results and node records are copied into new shared objects, so a script
// keeps a snapshot that later cache changes do not alter, though the components inside are still
// the shared ones. A failed lookup gives a record with state false, not null.
Info FindNode(const C& c, const std::string& name, CanGetCompTypes kind) {
  return std::make_shared<SVItemNodesCompInfo>(c.FindNode(name, kind));
}
Info FindNodeByParent(const C& c, const std::shared_ptr<host::SceneObject>& parent,
                      const std::string& name, CanGetCompTypes kind) {
  return std::make_shared<SVItemNodesCompInfo>(c.FindNodeByParent(parent, name, kind));
}
// Called on a cell in scripts, but the cell plays no part in the answer.
CanGetCompTypes GetCompType(const C&, const std::shared_ptr<host::Component>& comp) {
  return C::GetCompType(comp);
}
// Copies the whole cache on each read, so for a single widget FindNode is much cheaper. Changes a
// script makes to the returned map do not reach the cell.
std::map<std::string, std::shared_ptr<SVItemNodes>> Cache(const C& c) {
  std::map<std::string, std::shared_ptr<SVItemNodes>> out;
  for (const auto& [name, nodes] : c.Cache()) out[name] = std::make_shared<SVItemNodes>(nodes);
  return out;
}
// Accepts the script's table and drops it; the cache is renewed by RefCache or Init, not by this
// call.
void IgnoreNodes(C&, const host::lua::TableRef&) {}
void IgnoreRowNodes(UGUIItemRoot&, const host::lua::TableRef&) {}

}  // namespace

void BindUGUIItemChild(host::lua::Binder& b) {
  // The numbers are written out by hand rather than taken from CanGetCompTypes, so a change to
  // that enum must be repeated here.
  b.Enum("CanGetCompTypes", {{"RAWIMAGE", 0},
                             {"LABEL", 1},
                             {"RICHLABEL", 2},
                             {"SPRITE", 3},
                             {"SPRITERENDERER", 4},
                             {"BUTTON", 5},
                             {"SCROLLVIEW", 6},
                             {"TOGGLE", 7},
                             {"SLIDER", 8},
                             {"UGUIINPUT", 9},
                             {"UGUIPANEL", 10},
                             {"CANVASGROUP", 11},
                             {"RECTT", 12},
                             {"BOXCOLLIDER", 13},
                             {"Unkonw", 14}});
  b.Class<C>("UGUIItemChild")
      .Base<host::Component>()
      .Method<&C::Init>("Init")
      .Method<&C::RefCache>("RefCache")
      .Method<&GetCompType>("GetCompType")
      .Method<&FindNode>("FindNode")
      .Method<&FindNodeByParent>("FindNodeByParent")
      .Method<&C::SetAlphaValue>("SetAlphaValue")
      .Method<&IgnoreNodes>("RefreshNodes")
      .Property<&Cache>("Cache")
      .Property<&C::ClickHasEvent>("ClickHasEvent")
      .Property<&C::DoubleClickHasEvent>("DoubleClickHasEvent")
      .Property<&C::OnPointerDownHasEvent>("OnPointerDownHasEvent")
      .Property<&C::OnPointerUpHasEvent>("OnPointerUpHasEvent")
      .Property<&C::index>("index")
      .Property<&C::CanvasGroupScript>("CanvasGroupScript");
}

void BindUGUIItemRoot(host::lua::Binder& b) {
  using R = UGUIItemRoot;
  // SetItemData is not bound; the fields it fills are exposed one by one instead. An object
  // assigned to ItemGo is held weakly, so the row does not keep it alive and the property reads
  // null once it is gone.
  b.Class<R>("UGUIItemRoot")
      .Base<host::Component>()
      .Method<&R::Init>("Init")
      .Method<&R::SetAlphaValue>("SetAlphaValue")
      .Method<&IgnoreRowNodes>("RefreshNodes")
      .Property<&R::ItemGo, &R::SetItemGo>("ItemGo")
      .Property<&R::itemList>("itemList")
      .Property<&R::index>("index")
      .Property<&R::childIndex>("childIndex")
      .Property<&R::mIsExpand>("mIsExpand")
      .Property<&R::CanvasGroupScript, &R::SetCanvasGroupScript>("CanvasGroupScript");
}

}  // namespace orv
