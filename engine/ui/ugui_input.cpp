/*
 * Runs a text entry field's script callbacks and keeps a class-wide record of the current and
 * previously selected fields. The toolkit's change and end-of-edit events go through listeners
 * that hold the field weakly and call whichever function is stored at that moment. Selection
 * updates the record, activates the field and starts a routine that moves the caret one frame
 * later.
 */
#include "engine/ui/ugui_input.h"

#include "engine/ui/ugui_sprite.h"
#include "host/loop/routine.h"
#include "host/lua/stack.h"
#include "host/scene/scene_object.h"

namespace orv {

namespace {
std::weak_ptr<UGUIInput> g_selection;
std::weak_ptr<UGUIInput> g_last_selected;

// A component can be destroyed while something still holds it, so a successful lock is not enough
// and Alive is checked too.
std::shared_ptr<UGUIInput> Live(const std::weak_ptr<UGUIInput>& w) {
  auto i = w.lock();
  return host::Alive(i) ? i : nullptr;
}

host::Routine MoveToEndNextFrame(std::weak_ptr<UGUIInput> field) {
  co_await host::NextFrame();
  if (auto f = Live(field)) f->MoveTextEnd(true);
}
}  // namespace

// Listeners capture the field they were bound on, so any carried over by the base copy would call
// the source's functions when the copy is edited.
UGUIInput::UGUIInput(const UGUIInput& other)
    : host::InputField(other),
      IosObjectAmendValue(other.IosObjectAmendValue),
      originalScreenIOSMoveObjPos(other.originalScreenIOSMoveObjPos),
      originalLocalIOSMoveObjPos(other.originalLocalIOSMoveObjPos) {
  onValueChanged().RemoveAllListeners();
  onEndEdit().RemoveAllListeners();
}

std::shared_ptr<UGUIInput> UGUIInput::selection() { return Live(g_selection); }
void UGUIInput::Setselection(const std::shared_ptr<UGUIInput>& i) { g_selection = i; }
std::shared_ptr<UGUIInput> UGUIInput::lastSelected() { return Live(g_last_selected); }
void UGUIInput::SetlastSelected(const std::shared_ptr<UGUIInput>& i) { g_last_selected = i; }
void UGUIInput::ResetClassState() {
  g_selection.reset();
  g_last_selected.reset();
}

std::shared_ptr<UGUIInput> UGUIInput::Self() {
  return std::static_pointer_cast<UGUIInput>(shared_from_this());
}

void UGUIInput::BindInputMoveObj(const std::shared_ptr<host::SceneObject>& moveobj) {
  mIOSMoveObj = moveobj;
  if (host::Alive(moveobj)) worldIOSMoveObjPos = moveobj->transform()->position();
}

// Clearing the listeners first keeps a second binding from calling the function twice. An empty
// function leaves the old listener in place, where its check makes it do nothing.
void UGUIInput::BindOnValueChangedCallBack(const LuaFunction& fn) {
  onChangeCallBack = fn;
  if (!fn) return;
  onValueChanged().RemoveAllListeners();
  std::weak_ptr<UGUIInput> self = Self();
  onValueChanged().AddListener([self](const std::string&) {
    if (auto f = Live(self); f && f->onChangeCallBack) f->onChangeCallBack.Call();
  });
}

void UGUIInput::BindOnEndeditCallBack(const LuaFunction& fn) {
  onEndEidtCallBack = fn;
  onEndEdit().RemoveAllListeners();
  std::weak_ptr<UGUIInput> self = Self();
  onEndEdit().AddListener([self](const std::string&) {
    if (auto f = Live(self); f && f->onEndEidtCallBack) f->onEndEidtCallBack.Call();
  });
}

void UGUIInput::SetRaycastTarget(bool isEnable) {
  auto go = sceneObject();
  if (auto sprite = go ? go->GetComponent<UGUISprite>() : nullptr)
    sprite->SetRaycastTarget(isEnable);
}

void UGUIInput::OnSelect(host::BaseEventData& eventData) {
  host::Selectable::OnSelect(eventData);
  // Selecting the field below reaches here again through the event system: one record per
  // selection.
  if (selecting_) return;
  selecting_ = true;
  if (onGetFocusCallBack) onGetFocusCallBack.Call();
  // Runs before g_selection changes. Selecting A, then B, leaves A as last; selecting B again
  // makes both records B.
  if (lastSelected() != selection()) g_last_selected = g_selection;
  g_selection = Self();
  ActivateInputField();
  Select();
  StartRoutine(MoveToEndNextFrame(Self()));
  selecting_ = false;
}

void UGUIInput::OnDestroy() {
  onChangeCallBack.Release();
  onEndEidtCallBack.Release();
  onGetFocusCallBack.Release();
  host::InputField::OnDestroy();
}

}  // namespace orv
