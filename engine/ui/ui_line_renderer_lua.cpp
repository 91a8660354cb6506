// What the scripts see of the line wrapper: its settings, points and pruning.
#include "engine/ui/ui_line_renderer.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {

// Registers the line wrapper as a script class on top of the component base, so scripts call the
// same methods as engine code. VLength is bound with a getter and a setter, so a script that
// assigns 0 also empties the point list. LiminaValue is bound through its getter alone, and
// scripts change it with SetLimina.
void BindUILineRenderer(host::lua::Binder& b) {
  using T = UILineRenderer;
  b.Class<T>("UILineRenderer")
      .Base<host::Component>()
      .Property<&T::material>("material")
      .Property<&T::VLength, &T::SetVLength>("VLength")
      .Property<&T::LiminaValue>("LiminaValue")
      .Method<&T::SetLimina>("SetLimina")
      .Method<&T::SetColor>("SetColor")
      .Method<&T::SetSortingLayer>("SetSortingLayer")
      .Method<&T::SetUseWorldSpace>("SetUseWorldSpace")
      .Method<&T::SetUseLoop>("SetUseLoop")
      .Method<&T::SetOrderInLayer>("SetOrderInLayer")
      .Method<&T::SetAllWidth>("SetAllWidth")
      .Method<&T::SetStartWidth>("SetStartWidth")
      .Method<&T::SetEndWidth>("SetEndWidth")
      .Method<&T::SetBlockStatus>("SetBlockStatus")
      .Method<&T::SetPosition>("SetPosition")
      .Method<&T::SetPositionByIndex>("SetPositionByIndex")
      .Method<&T::GetPoint>("GetPoint")
      .Method<&T::RemovePosition>("RemovePosition")
      .Method<&T::TestBlock>("TestBlock");
}

}  // namespace orv
