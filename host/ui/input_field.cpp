/*
 * Keeps UTF-8 text, a caret and a selection anchor in step while calls and typing change them.
 * SetText, SetCharacterLimit and InsertText all go through Store, which applies the limit, pulls
 * both positions into range, updates the text component and raises the event last. Character
 * positions become byte offsets through CharStarts before a string is cut. Focus gates typing, and
 * losing it raises end edit.
 */
#include "host/ui/input_field.h"

#include <algorithm>
#include <vector>

#include "host/ui/text.h"

namespace orv::host {

namespace {

// Byte offsets of the characters of UTF-8 text (a stray byte counts as one character), plus the
// end.
std::vector<size_t> CharStarts(const std::string& s) {
  std::vector<size_t> out;
  for (size_t i = 0; i < s.size();) {
    out.push_back(i);
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length, so C3 A9 is one character of 2 bytes. A sequence cut off by
    // the end, or with a wrong continuation byte, falls back to 1.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + n > s.size()) n = 1;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) n = 1;
    i += n;
  }
  out.push_back(s.size());
  return out;
}

int CharCount(const std::string& s) { return static_cast<int>(CharStarts(s).size()) - 1; }

// The first `n` characters.
std::string Head(const std::string& s, int n) {
  const auto starts = CharStarts(s);
  if (n >= static_cast<int>(starts.size()) - 1) return s;
  return s.substr(0, starts[std::max(n, 0)]);
}

}  // namespace

int InputField::length() const { return CharCount(text_); }

void InputField::Store(std::string text) {
  if (limit_ > 0) text = Head(text, limit_);
  if (text == text_) return;
  text_ = std::move(text);
  const int n = length();
  // Both positions are clamped before the event, so a handler finds them inside the new text.
  caret_ = std::min(caret_, n);
  anchor_ = std::min(anchor_, n);
  if (auto t = text_component_.lock()) t->SetText(text_);
  on_value_changed_.Invoke(text_);
}

void InputField::SetText(const std::string& text) { Store(text); }

void InputField::SetCharacterLimit(int limit) {
  limit = std::max(limit, 0);
  if (limit == limit_) return;
  limit_ = limit;
  // A raised limit leaves the text equal, so Store returns without an event.
  Store(text_);
}

void InputField::SetTextComponent(const std::shared_ptr<Text>& t) {
  text_component_ = t;
  if (t) t->SetText(text_);
}

void InputField::ActivateInputField() {
  if (!isActiveAndEnabled() || focused_) return;
  focused_ = true;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a handler that deactivates the field again raises no second one.
  focused_ = false;
  on_end_edit_.Invoke(text_);
}

void InputField::SetCaretPosition(int pos) { caret_ = anchor_ = std::clamp(pos, 0, length()); }
void InputField::SetSelectionAnchorPosition(int pos) { anchor_ = std::clamp(pos, 0, length()); }

void InputField::MoveTextStart(bool shift) {
  caret_ = 0;
  if (!shift) anchor_ = caret_;
}
void InputField::MoveTextEnd(bool shift) {
  caret_ = length();
  if (!shift) anchor_ = caret_;
}

bool InputField::InsertText(const std::string& chars) {
  if (!focused_ || read_only_ || chars.empty()) return false;
  const auto starts = CharStarts(text_);
  const int lo = std::min(caret_, anchor_), hi = std::max(caret_, anchor_);
  std::string kept = text_.substr(0, starts[lo]) + text_.substr(starts[hi]);
  // Replaced characters free their room: with limit 5 and "ell" selected in "hello", "ho" is kept
  // and 3 characters fit.
  int room = limit_ > 0 ? limit_ - CharCount(kept) : CharCount(chars);
  std::string add = Head(chars, std::max(room, 0));
  if (add.empty() && lo == hi) return false;
  const auto kept_starts = CharStarts(kept);
  std::string next = kept.substr(0, kept_starts[lo]) + add + kept.substr(kept_starts[lo]);
  caret_ = anchor_ = lo + CharCount(add);
  const int keep_caret = caret_;
  Store(std::move(next));
  // A change handler may have moved the caret or shortened the text, so the caret is put back
  // within the present length.
  caret_ = anchor_ = std::min(keep_caret, length());
  return !add.empty();
}

void InputField::OnSelect(BaseEventData& data) {
  Selectable::OnSelect(data);
  ActivateInputField();
}
void InputField::OnDeselect(BaseEventData& data) {
  DeactivateInputField();
  Selectable::OnDeselect(data);
}
void InputField::OnPointerClick(PointerEventData& data) {
  if (data.button != InputButton::Left || !IsInteractable()) return;
  ActivateInputField();
}
void InputField::OnDisable() {
  // Runs before the base class, so a focused field ends its edit first.
  DeactivateInputField();
  Selectable::OnDisable();
}

}  // namespace orv::host
