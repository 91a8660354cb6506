#pragma once
// How the on-screen interface draws a text: its colour and its size in pixels (0: the default
// size). A plain value type.

#include "host/math/color.h"

namespace orv::host {

struct GuiStyle {
  Color textColor = Color::white();
  int fontSize = 0;

  constexpr bool operator==(const GuiStyle& o) const {
    return textColor == o.textColor && fontSize == o.fontSize;
  }
};

}  // namespace orv::host
