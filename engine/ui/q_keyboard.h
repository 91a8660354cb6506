#pragma once
// The soft-keyboard facade. The phone's keyboard is opened by the input fields themselves, so
// every member here is an inert placeholder that answers a fixed value. Main thread only.

#include <memory>
#include <string>

#include "host/math/color.h"

namespace orv {

class QKeyboard {
 public:
  // Ignores its arguments and answers the one keyboard, made on the first call.
  static std::shared_ptr<QKeyboard> Open(float x, float y, float width, int fontSize,
                                         const std::string& holder, const std::string& text,
                                         int keyboardType, int anchorHorizontal,
                                         int anchorVertical);
  static void SetUIScreenSize() {}
  void SetPosition(float x, float y) {}

  bool active() const { return true; }
  void SetActive(bool) {}
  bool wasCanceled() const { return false; }
  bool done() const { return true; }
  const std::string& text() const { return text_; }
  void SetText(const std::string&) {}
  const host::Color& fontColor() const { return mFontColor; }
  void SetFontColor(const host::Color& c) { mFontColor = c; }

  static inline std::shared_ptr<QKeyboard> instance;
  host::Color mFontColor;

 private:
  std::string text_;
};

}  // namespace orv
