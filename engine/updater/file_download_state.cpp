/*
 * Runs the download step of the update flow. OnStateEnter loads the texts and hands DownloadList
 * to the AddBatchDownload hook, OnStateUpdate turns the sizes and speed from other hooks into a
 * text and a bar position, and UpdateDownloadCompleted picks the next state from the result. The
 * completion callback may come late, so it is tied to the life of this object and to one entry
 * into the state. DownloadList and fileType have to be set before the state is entered.
 */
#include "engine/updater/file_download_state.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

#include "engine/core/client_info.h"
#include "engine/log/q_log.h"
#include "engine/resources/res_service.h"
#include "engine/updater/loading_error.h"
#include "engine/updater/ui_load_panel.h"
#include "engine/updater/update_controller_ex.h"

namespace orv {
namespace {

// In the default rounding mode nearbyint takes halves to the even neighbour: 0.25 at scale 10 is
// 2.5, then 2, and gives 0.2.
double RoundEven(double v, double scale) { return std::nearbyint(v * scale) / scale; }

}  // namespace

bool FileDownloadState::IsCurrent() const {
  auto* m = controller_->machine();
  return m && m->IsInState(StateName());
}

std::string FileDownloadState::OneDecimal(double value) {
  double r = RoundEven(value, 10);
  char buf[64];
  // Tested after rounding, so 3.04 prints as "3" and 2.25 as "2.2".
  if (r == std::floor(r)) {
    std::snprintf(buf, sizeof buf, "%.0f", r);
  } else {
    std::snprintf(buf, sizeof buf, "%.1f", r);
  }
  return buf;
}

float FileDownloadState::ProgressTarget(float downloaded, float total) {
  // A batch of nothing (or an unknown total) has made no progress yet.
  if (!(total > 0)) return 0.1f;
  // The bar starts at 0.1 and the download fills the other 0.9, so 50 of 100 MB gives 0.55.
  return downloaded / total * 0.9f + 0.1f;
}

std::string FileDownloadState::ProgressText(float downloaded, float total, float speed) const {
  // "0" selects the form with sizes and speed, and any other value the coloured percentage.
  // downloading_tips2 follows the first number in both forms, so its text has to suit the one
  // selected.
  if (enable_bfb == "0") {
    return mTipsConfig + downloading_tips1 + OneDecimal(downloaded) + downloading_tips2 +
           OneDecimal(total) + downloading_tips3 + OneDecimal(speed) + downloading_tips4;
  }
  double d = RoundEven(downloaded, 10);
  double t = RoundEven(total, 10);
  // Taken from the rounded sizes: 12.34 of 50 MB becomes 12.3 / 50 and shows 25. A total that
  // rounds to zero shows 0 instead of dividing by it.
  double percent = t > 0 ? std::nearbyint(d / t * 100) : 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", percent);
  return "<color=#" + mTipsConfig_Color + ">" + mTipsConfig + downloading_tips1 + "<color=#" +
         downloading_Color + ">" + buf + downloading_tips2 + "</color></color>";
}

void FileDownloadState::OnStateEnter(StateMachine::StateMachineState*) {
  QLog::Log("Enter State: {0}", StateName());
  // Gives this entry a new number, so a callback from an earlier entry is ignored even when the
  // state is current again.
  ++run_;
  downloading_tips1 = LoadingText("downloading_tips1", "已下载");
  downloading_tips2 = LoadingText("downloading_tips2", "M/");
  downloading_tips3 = LoadingText("downloading_tips3", "M, 下载速度:");
  downloading_tips4 = LoadingText("downloading_tips4", "KB/s");
  mTipsConfig = LoadingText("downing_files", "正在下载最新文件");
  enable_bfb = LoadingText("enable_bfb", "0");
  mTipsConfig_Color = LoadingText("downing_files_color", "FFFFFFFF");
  downloading_Color = LoadingText("downloading_color", "FFED00FF");
  if (auto p = UILoadPanel::Instance()) p->ShowTips(mTipsConfig);
  if (!DownloadList) DownloadList = std::make_shared<DiffFileList>();
  auto& hooks = UpdateControllerEx::hooks;
  if (!hooks.AddBatchDownload) {
    QLog::LogError("[KeyPath] no download bookkeeping to hand the list to");
    UpdateDownloadCompleted(DownloadResult::FAILED, {});
    return;
  }
  std::weak_ptr<int> alive = alive_;
  int run = run_;
  hooks.AddBatchDownload(
      DownloadList,
      [this, alive, run](DownloadResult result, const std::vector<std::string>& files) {
        // Tested first because run_ and IsCurrent belong to this object; alive_ dies with it and
        // makes the weak pointer expire.
        if (alive.expired()) return;
        if (run != run_ || !IsCurrent()) {
          QLog::Log("[KeyPath] download result after the download state ended, ignored");
          return;
        }
        UpdateDownloadCompleted(result, files);
      },
      fileType);
}

void FileDownloadState::OnStateUpdate(StateMachine::StateMachineState*, float) {
  auto& hooks = UpdateControllerEx::hooks;
  // A hook that is not set reads as 0, and without a total the bar stays at 0.1.
  float downloaded = hooks.ShowDownSize ? hooks.ShowDownSize() : 0;
  float total = hooks.TotalDownSize ? hooks.TotalDownSize() : 0;
  float speed = hooks.ShowDownSpeed ? hooks.ShowDownSpeed() : 0;
  if (auto p = UILoadPanel::Instance()) {
    p->ShowTips(ProgressText(downloaded, total, speed));
    p->StartProcess(ProgressTarget(downloaded, total));
  }
}

void FileDownloadState::UpdateDownloadCompleted(DownloadResult result,
                                                const std::vector<std::string>&) {
  switch (result) {
    case DownloadResult::SUCCESS:
      QLog::Log("key->path>>>>> download complete file completed");
      if (fileType == FileType::ZipFile) {
        ResService::Instance().ReloadRemoteVersionJson();
        controller_->ToFileExtract();
      } else {
        if (auto p = UILoadPanel::Instance()) p->EndProcess();
        controller_->ToUpdateFinish();
      }
      break;
    case DownloadResult::FAILED:
      controller_->ToUpdateError(LoadingError::LS_FILE_DOWNLOAD_ERROR);
      break;
    case DownloadResult::TIME_OUT:
      controller_->ToUpdateError(LoadingError::LS_TIMEOUT);
      break;
    case DownloadResult::MD5_NOT_MATCH:
      // For this one DitchName value a checksum mismatch is reported as a server being updated.
      controller_->ToUpdateError(ClientInfo::DitchName == "88" ? LoadingError::LS_SERVER_IS_UPDATING
                                                               : LoadingError::LS_MD5_NOT_MATCH);
      break;
    // No outcome yet, so the flow stays in this state.
    case DownloadResult::UNHANDLE:
      break;
  }
}

}  // namespace orv
