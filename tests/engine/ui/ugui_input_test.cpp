// The input field widget: its selection records, Lua callbacks and the caret move after
// selection.
#include "engine/ui/ugui_input.h"

#include <gtest/gtest.h>

#include "host/ui/event_system.h"
#include "host/ui/image.h"
#include "tests/engine/ui/ui_event_fixture.h"

namespace orv {
namespace {

class UGUIInputTest : public UiEventFixture {
 protected:
  // The selection records are static and outlive a test, so they are cleared on both sides. In
  // TearDown this happens before the base fixture takes its objects down.
  void SetUp() override {
    UiEventFixture::SetUp();
    UGUIInput::ResetClassState();
  }
  void TearDown() override {
    UGUIInput::ResetClassState();
    UiEventFixture::TearDown();
  }
  std::shared_ptr<UGUIInput> Field(const std::string& name) {
    return Add<host::Image>(name)->sceneObject()->AddComponent<UGUIInput>();
  }
  // Calls the handler directly; the field itself then has to become the event system's current
  // object, which the first test checks at its end.
  void Select(UGUIInput& f) {
    host::BaseEventData d(system_);
    f.OnSelect(d);
  }
};

TEST_F(UGUIInputTest, SelectionRecordsFollowEachSelection) {
  auto a = Field("a");
  auto b = Field("b");
  struct Step {
    std::shared_ptr<UGUIInput> select;
    std::shared_ptr<UGUIInput> selection;
    std::shared_ptr<UGUIInput> last;
  };
  // The last record copies the selection whenever the two differ, also for a repeat of B.
  for (const Step& s : {Step{a, a, nullptr}, Step{b, b, a}, Step{b, b, b}}) {
    // Selecting B first moves A into the last record. On the repeat the selection is B and the
    // last record still A, so they differ and the last record becomes B.
    Select(*s.select);
    EXPECT_EQ(UGUIInput::selection(), s.selection);
    EXPECT_EQ(UGUIInput::lastSelected(), s.last);
  }
  EXPECT_TRUE(b->GetFocusedState());
  EXPECT_EQ(system_->currentSelectedGameObject().get(), b->sceneObject());
}

TEST_F(UGUIInputTest, SelectedThroughTheEventSystemRecordsOnce) {
  auto a = Field("a");
  auto b = Field("b");
  system_->SetSelectedGameObject(a->gameObject());
  // The field also reports itself to the event system when selected. If that led to a second
  // record, the last one would turn from A into B.
  system_->SetSelectedGameObject(b->gameObject());
  EXPECT_EQ(UGUIInput::selection(), b);
  EXPECT_EQ(UGUIInput::lastSelected(), a);
  EXPECT_FALSE(a->GetFocusedState());
}

TEST_F(UGUIInputTest, ChangeCallbackIsReplacedAndCalledWithoutArguments) {
  Run("first, second, args = 0, 0, -1 "
      "function f() first = first + 1 end "
      "function g(...) second = second + 1 args = select('#', ...) end "
      "function focus() focused = true end");
  auto f = Field("f");
  f->BindOnValueChangedCallBack(Fn("f"));
  f->BindOnValueChangedCallBack(Fn("g"));
  f->BindSelectEvent(Fn("focus"));
  Select(*f);
  EXPECT_EQ(Eval("tostring(focused)"), "true");
  EXPECT_TRUE(f->InsertText("h"));
  EXPECT_TRUE(f->InsertText("i"));
  EXPECT_EQ(f->Value(), "hi");
  // f was replaced before any change, so it stays at 0. g ran once for each inserted letter and
  // saw no arguments.
  EXPECT_EQ(Eval("first .. ',' .. second .. ',' .. args"), "0,2,0");

  // A null change binding keeps the listener that is there.
  f->BindOnValueChangedCallBack({});
  // The count stays at 2 after this third insert, so g no longer runs.
  f->InsertText("!");
  EXPECT_EQ(Eval("second"), "2");
}

TEST_F(UGUIInputTest, EndEditCallsLuaAndABindingOfNullSilencesIt) {
  Run("ended = 0 function e() ended = ended + 1 end");
  auto f = Field("f");
  f->BindOnEndeditCallBack(Fn("e"));
  f->SetActivateInputField();
  // Leaving the field is what ends the edit; the second round repeats it with an empty binding and
  // must not reach e again.
  f->DeactivateInputField();
  EXPECT_EQ(Eval("ended"), "1");
  f->BindOnEndeditCallBack({});
  f->SetActivateInputField();
  f->DeactivateInputField();
  EXPECT_EQ(Eval("ended"), "1");
}

TEST_F(UGUIInputTest, CaretReachesTheEndOnTheNextFrame) {
  auto f = Field("f");
  f->SetValue("hello");
  f->SetCaretPosition(1);
  f->SetSelectionAnchorPosition(1);
  // Selecting does not move the caret yet; that waits for the next frame. The caret then goes to
  // 5, the length of "hello", while the anchor stays at 1.
  Select(*f);
  EXPECT_EQ(f->caretPosition(), 1);
  Step();
  EXPECT_EQ(f->caretPosition(), 5);
  EXPECT_EQ(f->selectionAnchorPosition(), 1);  // the anchor stays
}

TEST_F(UGUIInputTest, BindInputMoveObjRecordsTheWorldPosition) {
  auto f = Field("f");
  auto mover = host::SceneObject::Create("mover");
  mover->transform()->SetPosition({1, 2, 3});
  // The position is copied at the moment of binding, so the mover has to be placed first.
  f->BindInputMoveObj(mover);
  EXPECT_EQ(f->mIOSMoveObj, mover);
  EXPECT_FLOAT_EQ(f->worldIOSMoveObjPos.z, 3);
}

}  // namespace
}  // namespace orv
