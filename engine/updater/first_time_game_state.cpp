/*
 * Compares the version and level shipped in the package with those kept in ResService and decides
 * between three cases: first run, changed package, or nothing new. ReadPackagedNumber supplies
 * both numbers before the store is touched, so a bad file leads to the error state with the stored
 * values unchanged. The other three paths all end in ToConfigRequest.
 */
#include "engine/updater/first_time_game_state.h"

#include <cerrno>
#include <cstdlib>

#include "engine/core/client_info.h"
#include "engine/log/q_log.h"
#include "engine/resources/file_helper_ex.h"
#include "engine/resources/res_service.h"
#include "engine/updater/loading_error.h"
#include "engine/updater/ui_load_panel.h"
#include "engine/updater/update_controller_ex.h"

namespace orv {

std::optional<int> FirstTimeGameState::ReadPackagedNumber(const std::string& path) {
  std::string text = FileHelperEx::ReadAllTextInStreamingAsset(path);
  // The leading set also holds the three bytes of a UTF-8 byte order mark, which some editors put
  // at the start of a text file. A file of blanks alone gives npos here and returns before substr
  // is reached.
  size_t b = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  size_t e = text.find_last_not_of(" \t\r\n");
  if (b == std::string::npos) return std::nullopt;
  std::string digits = text.substr(b, e - b + 1);
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(digits.c_str(), &end, 10);
  // The whole text must be one number: "105" passes, while "105a" stops at the 'a' and yields
  // none. The int limits are tested separately because long is 64 bits wide on some platforms,
  // where ERANGE alone would let 3000000000 through to the cast.
  if (end == digits.c_str() || *end != '\0' || errno == ERANGE || v > 2147483647L ||
      v < -2147483648L) {
    return std::nullopt;
  }
  return static_cast<int>(v);
}

void FirstTimeGameState::OnStateEnter(StateMachine::StateMachineState*) {
  QLog::Log("Enter State: {0}", StateName());
  ResService& res = ResService::Instance();
  std::optional<int> version = ReadPackagedNumber("version/version.txt");
  std::optional<int> level = ReadPackagedNumber("version/level.txt");
  if (!version || !level) {
    QLog::LogError(
        "[keypath] packaged version/version.txt or version/level.txt is missing or "
        "not a number");
    controller_->ToUpdateError(LoadingError::LS_PLATFORM_ERROR);
    return;
  }
  int installed = 0;
  if (res.CheckFirstEnterGame()) {
    if (UpdateControllerEx::hooks.FirstTimeGame) UpdateControllerEx::hooks.FirstTimeGame();
    QLog::Log("[keypath] First Time Enter Game. origin_version[{0}] origin_level[{1}]", *version,
              *level);
    if (auto panel = UILoadPanel::Instance()) {
      panel->ShowTips(LoadingText("first_enter_game", "如果您是第一次打开游戏,请耐心等待加载"));
    }
    res.SetOriginLevel(*level);
    res.SetOriginVersion(*version);
    res.SetGlobalVersion(*version);
    res.SetLocalLevel(*level);
    res.SetTempVersion(*version);
    res.SetInstallNumber(0);
    res.SetFirstEnterGameFlag(false);
  } else {
    int origin_level = res.GetOriginLevel();
    int origin_version = res.GetOriginVersion();
    // A difference in either number counts, in either direction, so an older package is treated as
    // a re-install just like a newer one.
    if (*level != origin_level || *version != origin_version) {
      installed = res.getInstallNumber() + 1;
      res.SetInstallNumber(installed);
      QLog::Log(
          "Re Install detected, change request version from {0} to {1} and level from {2} "
          "to {3}",
          origin_version, *version, origin_level, *level);
      res.SetOriginVersion(*version);
      res.SetOriginLevel(*level);
      res.SetGlobalVersion(*version);
      res.SetLocalLevel(*level);
      res.SetTempVersion(-1);
    }
  }
  QLog::Log("[keypath] the user installed number is {0}", installed);
  controller_->ToConfigRequest();
}

}  // namespace orv
