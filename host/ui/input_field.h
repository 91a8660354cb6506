#pragma once
// A selectable text entry. The text (with a value-changed event on change) is kept within the
// character limit (0: none; counted in characters, not bytes); a read-only field takes no typing.
// Selecting the field activates it (focus); deactivating a focused field raises end edit with
// its text. The caret and the selection anchor are character positions; moving to the start or
// the end either extends the selection or collapses it. Typing (InsertText, the hook tests and
// the platform keyboard use) replaces the selection and inserts at the caret, up to the limit.
// The text component, when set, shows the text. Main thread only.

#include <memory>
#include <string>

#include "host/ui/selectable.h"

namespace orv::host {

class Text;

class InputField : public Selectable, public IPointerClickHandler {
 public:
  const std::string& text() const { return text_; }
  void SetText(const std::string& text);
  int characterLimit() const { return limit_; }
  // Negative values count as 0; a shorter limit cuts the text.
  void SetCharacterLimit(int limit);
  bool readOnly() const { return read_only_; }
  void SetReadOnly(bool on) { read_only_ = on; }
  std::shared_ptr<Text> textComponent() const { return text_component_.lock(); }
  void SetTextComponent(const std::shared_ptr<Text>& t);

  UIEvent<const std::string&>& onValueChanged() { return on_value_changed_; }
  UIEvent<const std::string&>& onEndEdit() { return on_end_edit_; }

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  int caretPosition() const { return caret_; }
  void SetCaretPosition(int pos);
  int selectionAnchorPosition() const { return anchor_; }
  void SetSelectionAnchorPosition(int pos);
  int selectionFocusPosition() const { return caret_; }
  void MoveTextStart(bool shift);
  void MoveTextEnd(bool shift);

  // Types `chars` at the caret of a focused, writable field; false when nothing was taken.
  bool InsertText(const std::string& chars);

  void OnSelect(BaseEventData& data) override;
  void OnDeselect(BaseEventData& data) override;
  void OnPointerClick(PointerEventData& data) override;
  void OnDisable() override;
  void ReadTemplate(TemplateReader& data) override;
  void LinkTemplate(TemplateReader& data) override;
  void RemapCopiedReferences(const TransformCopyMap& map) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<InputField>(*this); }

 private:
  int length() const;
  void Store(std::string text);

  std::string text_;
  int limit_ = 0;
  bool read_only_ = false;
  bool focused_ = false;
  int caret_ = 0;
  int anchor_ = 0;
  std::weak_ptr<Text> text_component_;
  UIEvent<const std::string&> on_value_changed_;
  UIEvent<const std::string&> on_end_edit_;
};

}  // namespace orv::host
