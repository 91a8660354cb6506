/*
 * Both calls share one function-local string, empty at first, so a reference from text() shows
 * later SetText calls.
 */
#include "host/ui/clipboard.h"

namespace orv::host {

namespace {
std::string& Slot() {
  static std::string slot;
  return slot;
}
}  // namespace

const std::string& Clipboard::text() { return Slot(); }
void Clipboard::SetText(std::string text) { Slot() = std::move(text); }

}  // namespace orv::host
