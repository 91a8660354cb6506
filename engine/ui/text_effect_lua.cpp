// What the scripts see of the text effect (after the host's mesh-effect base) and the
// GradientType codes.
#include "engine/ui/text_effect.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {

// Scripts call the quoted names, which stand apart from the C++ members, so a quoted spelling such
// as SetAlpah has to stay as long as scripts use it. SetMiddleColor, SetBottomColor,
// SetColorOffset and SetEnableOutline only store; a script calls Refresh afterwards to show the
// change.
void BindTextEffect(host::lua::Binder& b) {
  using T = TextEffect;
  b.Class<T>("TextEffect")
      .Base<host::BaseMeshEffect>()
      .Method<&T::SetGradientType>("SetGradientType")
      .Method<&T::GetGradientType>("GetGradientType")
      .Method<&T::SetTopColor>("SetTopColor")
      .Method<&T::GetTopColor>("GetTopColor")
      .Method<&T::SetMiddleColor>("SetMiddleColor")
      .Method<&T::SetBottomColor>("SetBottomColor")
      .Method<&T::SetColorOffset>("SetColorOffset")
      .Method<&T::SetEnableOutline>("SetEnableOutline")
      .Method<&T::SetOutLineColor>("SetOutLineColor")
      .Method<&T::GetOutLineColor>("GetOutLineColor")
      .Method<&T::SetOutLineWidth>("SetOutLineWidth")
      .Method<&T::SetAlpah>("SetAlpah")
      .Method<&T::SetShaderOutLine>("SetShaderOutLine")
      .Method<&T::UpdateOutLineInfos>("UpdateOutLineInfos")
      .Method<&T::Refresh>("Refresh");
  // Written out separately from the C++ enum, so a new or moved value has to change in both.
  b.Enum("GradientType", {{"OneColor", 0}, {"TwoColor", 1}, {"ThreeColor", 2}});
}

}  // namespace orv
