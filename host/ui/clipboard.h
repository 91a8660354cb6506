#pragma once
// The system clipboard of the host: one text slot. Main thread only.

#include <string>

namespace orv::host {

class Clipboard {
 public:
  static const std::string& text();
  static void SetText(std::string text);
};

}  // namespace orv::host
