#pragma once
// The text entry widget: the toolkit's input field with Lua callbacks for text change, end of
// editing and focus (each called without arguments; the function reads `Value` itself), the
// class-wide record of the input field selected last and the one before, and a caret that moves
// to the end of the text one frame after the field is selected. A binding holds its function
// until it is replaced (and releases it when the field is destroyed). Main thread only.

#include <limits>
#include <memory>
#include <string>

#include "host/lua/ref.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/ui/input_field.h"

namespace orv {

class UGUIInput : public host::InputField {
 public:
  using LuaFunction = host::lua::FunctionRef;

  UGUIInput() = default;
  // A copy (a template copy) has no callbacks or bound object.
  UGUIInput(const UGUIInput& other);

  float IosObjectAmendValue = std::numeric_limits<float>::infinity();
  host::Vector2 originalScreenIOSMoveObjPos;
  host::Vector2 originalLocalIOSMoveObjPos;
  host::Vector3 worldIOSMoveObjPos;
  std::shared_ptr<host::SceneObject> mIOSMoveObj;
  LuaFunction onChangeCallBack;
  LuaFunction onEndEidtCallBack;
  LuaFunction onGetFocusCallBack;

  // The input field selected last, and the one copied from it at a later selection; null when
  // none or destroyed.
  static std::shared_ptr<UGUIInput> selection();
  static void Setselection(const std::shared_ptr<UGUIInput>& i);
  static std::shared_ptr<UGUIInput> lastSelected();
  static void SetlastSelected(const std::shared_ptr<UGUIInput>& i);
  static void ResetClassState();

  std::string Value() const { return text(); }
  void SetValue(const std::string& v) { SetText(v); }
  void BindInputMoveObj(const std::shared_ptr<host::SceneObject>& moveobj);
  void BindOnValueChangedCallBack(const LuaFunction& fn);
  void BindOnEndeditCallBack(const LuaFunction& fn);
  void BindSelectEvent(const LuaFunction& fn) { onGetFocusCallBack = fn; }
  void SetActivateInputField() { ActivateInputField(); }
  void SetLimitCharCount(int num) { SetCharacterLimit(num); }
  bool GetFocusedState() const { return isFocused(); }
  void SetReadOnlyValue(bool isReadOnly) { SetReadOnly(isReadOnly); }
  // The pointer-hit switch of the UGUISprite on the same object (the background).
  void SetRaycastTarget(bool isEnable);

  void OnSelect(host::BaseEventData& eventData) override;
  void OnDestroy() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UGUIInput>(*this); }

 private:
  std::shared_ptr<UGUIInput> Self();
  bool selecting_ = false;
};

}  // namespace orv
