// Lua view of the visual description: the scripts build one per model and read its lists back
// (copies: the properties are read-only). The vectors cross as the host's Vector3 values.

#include "engine/models/visual_property_info.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {

// The strings are the names scripts use, odd spellings such as "setNomalAnim" and "isSceneAtricle"
// included, so correcting one here means changing the scripts with it. "addPartElement" and
// "AddPartElement" differ only in the case of the first letter but fill different lists and take
// three and two arguments.
void BindVisualPropertyInfo(host::lua::Binder& b) {
  using V = VisualPropertyInfo;
  // Each property has a getter only; scripts change a description through the add and set methods,
  // for example OnEnableAnimation for what IsAnimation reads. The entries bound with Static need
  // no instance, and SetSubAnimNameList replaces one list shared by all descriptions. The validity
  // tests and template keys are not bound, so a script can fill a description but cannot ask here
  // which kind of spawn it fits.
  b.Class<V>("VisualPropertyInfo")
      .Constructor<>()
      .Method<&V::addPartElement>("addPartElement")
      .Method<&V::AddPartElement>("AddPartElement")
      .Method<&V::AddPartElementPosition>("AddPartElementPosition")
      .Method<&V::AddPartElementRotate>("AddPartElementRotate")
      .Method<&V::AddPartElementScale>("AddPartElementScale")
      .Method<&V::AddPartElementMaterial>("AddPartElementMaterial")
      .Method<&V::setBoneName>("setBoneName")
      .Method<&V::setNomalAnim>("setNomalAnim")
      .Method<&V::setBoneAndAnim>("setBoneAndAnim")
      .Method<&V::setKitonName>("setKitonName")
      .Method<&V::SetUseSceneArticle>("SetUseSceneArticle")
      .Method<&V::SetSceneArticleName>("SetSceneArticleName")
      .Method<&V::setUseAbsolutePath>("setUseAbsolutePath")
      .Method<&V::getUseAbsolutePath>("getUseAbsolutePath")
      .Method<&V::setUseSubAnimRes>("setUseSubAnimRes")
      .Method<&V::getUseSubAnimRes>("getUseSubAnimRes")
      .Method<&V::setRapidCreate>("setRapidCreate")
      .Method<&V::getRapidCreate>("getRapidCreate")
      .Method<&V::OnEnableAnimation>("OnEnableAnimation")
      .Method<&V::PrintPartInfo>("PrintPartInfo")
      .Static<&V::SetSubAnimNameList>("SetSubAnimNameList")
      .Static<&V::GetSubAnimNameList>("GetSubAnimNameList")
      .Static<&V::MergeVisualInfo>("MergeVisualInfo")
      .Property<&V::partCount>("partCount")
      .Property<&V::partName>("partName")
      .Property<&V::meshName>("meshName")
      .Property<&V::materialName>("materialName")
      .Property<&V::ParamList>("ParamList")
      .Property<&V::boneName>("boneName")
      .Property<&V::animName>("animName")
      .Property<&V::IsAnimation>("IsAnimation")
      .Property<&V::isSceneAtricle>("isSceneAtricle")
      .Property<&V::kitonName>("kitonName")
      .Property<&V::SceneArticleName>("SceneArticleName")
      .Property<&V::MeshMaterialDic>("MeshMaterialDic")
      .Property<&V::TargetPosition>("TargetPosition")
      .Property<&V::TargetRotate>("TargetRotate")
      .Property<&V::TargetScale>("TargetScale");
}

}  // namespace orv
