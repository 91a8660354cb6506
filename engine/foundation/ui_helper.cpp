/*
 * Hands each log call and Lua traceback request to the delegate installed at that moment, and
 * drops it when there is none.
 */
#include "engine/foundation/ui_helper.h"

#include "engine/foundation/util.h"

namespace orv {
namespace {

// Calling an empty std::function throws, so this test is what keeps logging harmless before the
// delegates are installed.
void Forward(const UIHelper::LogDelegate& delegate, std::string_view text, const LogArgs& args) {
  if (delegate) delegate(text, args);
}

}  // namespace

void UIHelper::Log(std::string_view text, const LogArgs& args) { Forward(log, text, args); }
void UIHelper::IfLog(std::string_view text, const LogArgs& args) { Forward(ifLog, text, args); }
void UIHelper::LogWarning(std::string_view text, const LogArgs& args) {
  Forward(logWarning, text, args);
}
void UIHelper::LogError(std::string_view text, const LogArgs& args) {
  Forward(logError, text, args);
}
void UIHelper::LogDebug(std::string_view text, const LogArgs& args) {
  Forward(logDebug, text, args);
}

void UIHelper::PrintLuaStack() {
  if (doLuaString) doLuaString("loginfo(debug.traceback())");
}

std::string UIHelper::GetStackTraceModelName() { return Util::GetStackTraceModelName(); }

// Clears the delegates and releases this class's hold on the camera; the switches and version keep
// their values.
void UIHelper::ResetDelegates() {
  doLuaString = nullptr;
  callLuaFunction = nullptr;
  log = nullptr;
  logWarning = nullptr;
  logError = nullptr;
  logDebug = nullptr;
  ifLog = nullptr;
  uiCamera.reset();
}

}  // namespace orv
