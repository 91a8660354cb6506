// What the scripts see of the input field widget (after the host's InputField).
#include "engine/ui/ugui_input.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {

// Scripts use the names in quotes, so renaming one breaks them even though the C++ still builds.
// SetReadOnlyValue is the one method that scripts see under another name, SetReadOnly. The
// callback fields and mIOSMoveObj are not exposed; scripts set them through the Bind methods.
// Assigning selection or lastSelected changes only the class-wide record and does not activate a
// field.
void BindUGUIInput(host::lua::Binder& b) {
  using I = UGUIInput;
  b.Class<I>("UGUIInput")
      .Base<host::InputField>()
      .StaticProperty<&I::selection, &I::Setselection>("selection")
      .StaticProperty<&I::lastSelected, &I::SetlastSelected>("lastSelected")
      .Property<&I::IosObjectAmendValue>("IosObjectAmendValue")
      .Property<&I::originalScreenIOSMoveObjPos>("originalScreenIOSMoveObjPos")
      .Property<&I::originalLocalIOSMoveObjPos>("originalLocalIOSMoveObjPos")
      .Property<&I::worldIOSMoveObjPos>("worldIOSMoveObjPos")
      .Property<&I::Value, &I::SetValue>("Value")
      .Method<&I::BindInputMoveObj>("BindInputMoveObj")
      .Method<&I::BindOnValueChangedCallBack>("BindOnValueChangedCallBack")
      .Method<&I::BindOnEndeditCallBack>("BindOnEndeditCallBack")
      .Method<&I::BindSelectEvent>("BindSelectEvent")
      .Method<&I::SetActivateInputField>("SetActivateInputField")
      .Method<&I::SetLimitCharCount>("SetLimitCharCount")
      .Method<&I::GetFocusedState>("GetFocusedState")
      .Method<&I::SetReadOnlyValue>("SetReadOnly")
      .Method<&I::SetRaycastTarget>("SetRaycastTarget");
}

}  // namespace orv
