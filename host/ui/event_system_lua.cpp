// What the scripts see of pointer event data, the event system, its input pieces and the
// controls. Script listeners of the controls' events are called with the event's values.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/lua/binder.h"
#include "host/math/math_lua.h"
#include "host/render/camera.h"
#include "host/scene/scene_object.h"
#include "host/ui/clipboard.h"
#include "host/ui/event_system.h"
#include "host/ui/event_trigger.h"
#include "host/ui/graphic.h"
#include "host/ui/graphic_raycaster.h"
#include "host/ui/input_field.h"
#include "host/ui/rect_transform.h"
#include "host/ui/selectable.h"
#include "host/ui/slider.h"
#include "host/ui/standalone_input_module.h"
#include "host/ui/text.h"
#include "host/ui/toggle.h"

namespace orv::host {
namespace {

using ObjectPtr = std::shared_ptr<SceneObject>;

// The data keeps the event system that is current at this moment, or null when none is enabled; a
// later change of the current system does not reach it. It must be made shared, since a script may
// hold it beyond the call.
std::shared_ptr<PointerEventData> NewPointerData() {
  return std::make_shared<PointerEventData>(EventSystem::current());
}
// Returns a copy of the shared pointer, so the script's reference stays good when the data moves
// on to another press target.
ObjectPtr PointerPress(const PointerEventData& d) { return d.pointerPress(); }
ObjectPtr LastPress(const PointerEventData& d) { return d.lastPress(); }
// Scripts get just the object of the hit, not the whole ray-cast result, and null when nothing was
// hit.
ObjectPtr CurrentHit(const PointerEventData& d) { return d.pointerCurrentRaycast.gameObject; }
ObjectPtr PressHit(const PointerEventData& d) { return d.pointerPressRaycast.gameObject; }
// Null when the current hit has no ray caster recorded, and otherwise whatever camera that caster
// reports.
Camera* EnterCamera(const PointerEventData& d) { return d.enterEventCamera(); }
Camera* PressCamera(const PointerEventData& d) { return d.pressEventCamera(); }
// Enums cross to the scripts as plain numbers: 0 left, 1 right, 2 middle.
int ButtonOf(const PointerEventData& d) { return static_cast<int>(d.button); }
bool Used(const PointerEventData& d) { return d.used(); }
// One way for scripts: they can set the used flag and read it, but Reset is not bound.
void Use(PointerEventData& d) { d.Use(); }

EventSystem* Current() { return EventSystem::current(); }
ObjectPtr Selected(const EventSystem& s) { return s.currentSelectedGameObject(); }
// Passes no event data, so the handlers get the temporary one that SetSelectedGameObject makes. A
// null object just deselects the old one.
void Select(EventSystem& s, const ObjectPtr& o) { s.SetSelectedGameObject(o); }
// The objects hit at the data's position, front-most first.
std::vector<ObjectPtr> RaycastAll(const EventSystem& s, const PointerEventData& d) {
  std::vector<RaycastResult> hits;
  s.RaycastAll(d, hits);
  std::vector<ObjectPtr> out;
  // One entry per hit and in the same order, so an object that two casters hit can appear twice.
  for (auto& h : hits) out.push_back(h.gameObject);
  return out;
}
// The module hands out a plain pointer, and shared_from_this finds its owner again so that the
// script can keep the data. This needs data that a shared pointer already owns; it throws
// otherwise. The cast is there because the base class supplies the shared pointer. An id without
// data gives null.
std::shared_ptr<PointerEventData> ModulePointer(StandaloneInputModule& m, int id) {
  PointerEventData* d = m.GetPointerData(id);
  return d ? std::static_pointer_cast<PointerEventData>(d->shared_from_this()) : nullptr;
}

int Transition(const Selectable& s) { return static_cast<int>(s.transition()); }
void SetTransition(Selectable& s, int t) {
  // Only the numbers 0 to 2 are cast; any other leaves the transition as it was.
  if (t >= 0 && t <= 2) s.SetTransition(static_cast<Selectable::Transition>(t));
}
int State(const Selectable& s) { return static_cast<int>(s.currentSelectionState()); }
// Uses the same state numbers as SetColorOf. A number outside 1 to 3 reads the normal colour, so 0
// and 7 give the same answer.
Color ColorOf(const Selectable& s, int which) {
  const ColorBlock& c = s.colors();
  switch (which) {
    case 1:
      return c.highlightedColor;
    case 2:
      return c.pressedColor;
    case 3:
      return c.disabledColor;
    default:
      return c.normalColor;
  }
}
// Sets the colour of one state (0 normal, 1 highlighted, 2 pressed, 3 disabled).
void SetColorOf(Selectable& s, int which, const Color& color) {
  // Changes one colour in a copy and sets the whole block again, so the other colours and the
  // multiplier keep their values and the change passes through SetColors. As in ColorOf, a number
  // outside 1 to 3 means the normal colour.
  ColorBlock c = s.colors();
  (which == 1   ? c.highlightedColor
   : which == 2 ? c.pressedColor
   : which == 3 ? c.disabledColor
                : c.normalColor) = color;
  s.SetColors(c);
}
float Multiplier(const Selectable& s) { return s.colors().colorMultiplier; }
void SetMultiplier(Selectable& s, float m) {
  // Copy, change and set again, as for a single colour.
  ColorBlock c = s.colors();
  c.colorMultiplier = m;
  s.SetColors(c);
}

// Adds to the listeners already there. The script gets no handle back, so it can remove its
// listener only by clearing them all with ClearClick.
void AddClick(Button& b, std::function<void()> f) { b.onClick().AddListener(std::move(f)); }
void ClearClick(Button& b) { b.onClick().RemoveAllListeners(); }
// Invokes the click event directly, without pointer data and without a look at whether the button
// is interactable.
void ClickNow(Button& b) { b.onClick().Invoke(); }
// The function receives the new state as its argument. As with clicks, no handle comes back for
// removing it alone.
void AddToggleChanged(Toggle& t, std::function<void(bool)> f) {
  t.onValueChanged().AddListener(std::move(f));
}
void ClearToggleChanged(Toggle& t) { t.onValueChanged().RemoveAllListeners(); }
void AddSliderChanged(Slider& s, std::function<void(float)> f) {
  s.onValueChanged().AddListener(std::move(f));
}
void ClearSliderChanged(Slider& s) { s.onValueChanged().RemoveAllListeners(); }
int SliderDirection(const Slider& s) { return static_cast<int>(s.direction()); }
void SetSliderDirection(Slider& s, int d) {
  // Only 0 to 3 are cast to a direction; any other number is ignored and the slider keeps the one
  // it has.
  if (d >= 0 && d <= 3) s.SetDirection(static_cast<Slider::Direction>(d));
}
void SetFill(Slider& s, RectTransform* r) { s.SetFillRect(r); }
void SetHandle(Slider& s, RectTransform* r) { s.SetHandleRect(r); }
void AddFieldChanged(InputField& f, std::function<void(std::string)> fn) {
  // The event passes its text by reference while the script function takes a string by value, so
  // the lambda sits between them and the function gets its own copy. It captures `fn` by value
  // because the listener outlives this call.
  f.onValueChanged().AddListener([fn](const std::string& t) { fn(t); });
}
// Same adapter as for value changes, on the event for the end of an edit.
void AddFieldEndEdit(InputField& f, std::function<void(std::string)> fn) {
  f.onEndEdit().AddListener([fn](const std::string& t) { fn(t); });
}
// Clears both events of the field at once. A script that wants to drop only one kind has to add
// its listeners of the other kind again.
void ClearFieldEvents(InputField& f) {
  f.onValueChanged().RemoveAllListeners();
  f.onEndEdit().RemoveAllListeners();
}
// A script callback of one trigger kind, called with the event data (nil when not shared).
void AddTrigger(EventTrigger& t, int kind, std::function<void(std::shared_ptr<BaseEventData>)> f) {
  t.On(static_cast<EventTriggerType>(kind)).AddListener([f](BaseEventData& d) {
    // Locking the weak pointer gives null for data on the stack, such as the fallback in
    // SetSelectedGameObject, where shared_from_this would throw. A callback therefore has to
    // expect nil, above all for select and deselect.
    f(d.weak_from_this().lock());
  });
}
void ClearTrigger(EventTrigger& t) { t.Clear(); }

}  // namespace

// Registers the event side for scripts. The free functions above stand in where a C++ member does
// not suit a script: enums, out parameters, optional arguments and ray-cast results. A property
// given two functions can be read and assigned through them; one given a single function has just
// a getter. The strings are the names scripts use, so changing one breaks scripts even though the
// C++ still builds.
void BindEvents(lua::Binder& b) {
  b.Class<BaseEventData>("BaseEventData")
      .Property<&BaseEventData::selectedObject>("selectedObject");
  // The two ray-cast properties give objects, not results, through CurrentHit and PressHit. The
  // press target is bound by its getter alone, so SetPointerPress stays with the host code that
  // keeps lastPress in step.
  b.Class<PointerEventData>("PointerEventData")
      .Base<BaseEventData>()
      .Static<&NewPointerData>("New")
      .Property<&PointerEventData::pointerId>("pointerId")
      .Property<&PointerEventData::position>("position")
      .Property<&PointerEventData::delta>("delta")
      .Property<&PointerEventData::pressPosition>("pressPosition")
      .Property<&PointerEventData::clickTime>("clickTime")
      .Property<&PointerEventData::clickCount>("clickCount")
      .Property<&PointerEventData::scrollDelta>("scrollDelta")
      .Property<&PointerEventData::eligibleForClick>("eligibleForClick")
      .Property<&PointerEventData::dragging>("dragging")
      .Property<&PointerEventData::useDragThreshold>("useDragThreshold")
      .Property<&PointerEventData::pointerEnter>("pointerEnter")
      .Property<&PointerEventData::pointerDrag>("pointerDrag")
      .Property<&PointerEventData::rawPointerPress>("rawPointerPress")
      .Property<&PointerPress>("pointerPress")
      .Property<&LastPress>("lastPress")
      .Property<&CurrentHit>("pointerCurrentRaycast")
      .Property<&PressHit>("pointerPressRaycast")
      .Property<&EnterCamera>("enterEventCamera")
      .Property<&PressCamera>("pressEventCamera")
      .Property<&ButtonOf>("button")
      .Property<&Used>("used")
      .Method<&Use>("Use");
  // RaycastAll here is the free function above, which returns the objects as a list, not the
  // member that fills a vector of results.
  b.Class<EventSystem>("EventSystem")
      .Base<Component>()
      .StaticProperty<&Current>("current")
      .Property<&EventSystem::pixelDragThreshold, &EventSystem::SetPixelDragThreshold>(
          "pixelDragThreshold")
      .Property<&Selected>("currentSelectedGameObject")
      .Property<&EventSystem::alreadySelecting>("alreadySelecting")
      .Method<&Select>("SetSelectedGameObject")
      .Method<&RaycastAll>("RaycastAll");
  b.Class<StandaloneInputModule>("StandaloneInputModule")
      .Base<Component>()
      .Method<&ModulePointer>("GetPointerData");
  b.Class<GraphicRaycaster>("GraphicRaycaster")
      .Base<Component>()
      .Property<&GraphicRaycaster::ignoreReversedGraphics,
                &GraphicRaycaster::SetIgnoreReversedGraphics>("ignoreReversedGraphics")
      .Property<&GraphicRaycaster::eventCamera>("eventCamera");
  // AddListener takes the trigger kind as a number before the function. RemoveAllListeners takes
  // no kind and goes to the trigger's Clear.
  b.Class<EventTrigger>("EventTrigger")
      .Base<Component>()
      .Method<&AddTrigger>("AddListener")
      .Method<&ClearTrigger>("RemoveAllListeners");
  // Static, so scripts read and assign the one shared text without an object.
  b.Class<Clipboard>("Clipboard").StaticProperty<&Clipboard::text, &Clipboard::SetText>("text");
}

// Registers the controls. Selectable comes first, as Button, Toggle, Slider and InputField name it
// as their base and take its members from there. The controls' event objects are not bound
// themselves: scripts reach them through the add and remove methods, which keeps listener types on
// the C++ side.
void BindControls(lua::Binder& b) {
  // Transition and selection state are numbers here. GetStateColor and SetStateColor take the
  // state's number, so one pair of methods serves all four colours.
  b.Class<Selectable>("Selectable")
      .Base<Component>()
      .Property<&Selectable::interactable, &Selectable::SetInteractable>("interactable")
      .Property<&Selectable::targetGraphic, &Selectable::SetTargetGraphic>("targetGraphic")
      .Property<&Transition, &SetTransition>("transition")
      .Property<&State>("currentSelectionState")
      .Property<&Multiplier, &SetMultiplier>("colorMultiplier")
      .Method<&Selectable::IsInteractable>("IsInteractable")
      .Method<&Selectable::Select>("Select")
      .Method<&Selectable::OnCanvasGroupChanged>("OnCanvasGroupChanged")
      .Method<&ColorOf>("GetStateColor")
      .Method<&SetColorOf>("SetStateColor");
  b.Class<Button>("Button")
      .Base<Selectable>()
      .Method<&AddClick>("AddClickListener")
      .Method<&ClearClick>("RemoveAllClickListeners")
      .Method<&ClickNow>("InvokeClick");
  b.Class<Toggle>("Toggle")
      .Base<Selectable>()
      .Property<&Toggle::isOn, &Toggle::SetIsOn>("isOn")
      .Property<&Toggle::group, &Toggle::SetGroup>("group")
      .Property<&Toggle::graphic, &Toggle::SetGraphic>("graphic")
      .Method<&Toggle::SetIsOnWithoutNotify>("SetIsOnWithoutNotify")
      .Method<&AddToggleChanged>("AddValueChangedListener")
      .Method<&ClearToggleChanged>("RemoveAllValueChangedListeners");
  b.Class<ToggleGroup>("ToggleGroup")
      .Base<Component>()
      .Property<&ToggleGroup::allowSwitchOff, &ToggleGroup::SetAllowSwitchOff>("allowSwitchOff")
      .Method<&ToggleGroup::AnyTogglesOn>("AnyTogglesOn")
      .Method<&ToggleGroup::ActiveToggles>("ActiveToggles")
      .Method<&ToggleGroup::SetAllTogglesOff>("SetAllTogglesOff");
  // The fill and handle rects are methods with no getter beside them: a script can set them but
  // not read them back. The direction goes through the range check in SetSliderDirection.
  b.Class<Slider>("Slider")
      .Base<Selectable>()
      .Property<&Slider::minValue, &Slider::SetMinValue>("minValue")
      .Property<&Slider::maxValue, &Slider::SetMaxValue>("maxValue")
      .Property<&Slider::wholeNumbers, &Slider::SetWholeNumbers>("wholeNumbers")
      .Property<&Slider::value, &Slider::SetValue>("value")
      .Property<&Slider::normalizedValue, &Slider::SetNormalizedValue>("normalizedValue")
      .Property<&SliderDirection, &SetSliderDirection>("direction")
      .Method<&Slider::SetValueWithoutNotify>("SetValueWithoutNotify")
      .Method<&SetFill>("SetFillRect")
      .Method<&SetHandle>("SetHandleRect")
      .Method<&AddSliderChanged>("AddValueChangedListener")
      .Method<&ClearSliderChanged>("RemoveAllValueChangedListeners");
  // The anchor of the selection can be assigned, but its focus end and isFocused have only
  // getters; focus changes go through the activate and deactivate methods. RemoveAllListeners
  // covers value changes and end of edit together, unlike the one-event removers of Toggle and
  // Slider.
  b.Class<InputField>("InputField")
      .Base<Selectable>()
      .Property<&InputField::text, &InputField::SetText>("text")
      .Property<&InputField::characterLimit, &InputField::SetCharacterLimit>("characterLimit")
      .Property<&InputField::readOnly, &InputField::SetReadOnly>("readOnly")
      .Property<&InputField::textComponent, &InputField::SetTextComponent>("textComponent")
      .Property<&InputField::isFocused>("isFocused")
      .Property<&InputField::caretPosition, &InputField::SetCaretPosition>("caretPosition")
      .Property<&InputField::selectionAnchorPosition, &InputField::SetSelectionAnchorPosition>(
          "selectionAnchorPosition")
      .Property<&InputField::selectionFocusPosition>("selectionFocusPosition")
      .Method<&InputField::ActivateInputField>("ActivateInputField")
      .Method<&InputField::DeactivateInputField>("DeactivateInputField")
      .Method<&InputField::MoveTextStart>("MoveTextStart")
      .Method<&InputField::MoveTextEnd>("MoveTextEnd")
      .Method<&InputField::InsertText>("InsertText")
      .Method<&AddFieldChanged>("AddValueChangedListener")
      .Method<&AddFieldEndEdit>("AddEndEditListener")
      .Method<&ClearFieldEvents>("RemoveAllListeners");
}

}  // namespace orv::host
