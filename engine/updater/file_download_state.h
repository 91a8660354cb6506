#pragma once
// "FileDownload": hands the difference list to the download bookkeeping, shows the progress text
// (sizes or a percentage) and moves the bar from 0.1 to 1.0, then goes on to extraction (zip
// mode), the finish or an error code. A completion that arrives after the flow left this state
// (a late failure of an ended batch) is ignored. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/resources/down_res_info.h"
#include "engine/updater/diff_file_list.h"
#include "engine/updater/game_state_machine.h"
#include "engine/updater/mobile_json_table.h"

namespace orv {

class UpdateControllerEx;

class FileDownloadState : public StateMachine::IGameStateListner {
 public:
  explicit FileDownloadState(UpdateControllerEx* controller) : controller_(controller) {}
  std::string StateName() const { return "FileDownload"; }
  void OnStateEnter(StateMachine::StateMachineState* pCurState) override;
  void OnStateUpdate(StateMachine::StateMachineState* pCurState, float elapseTime) override;
  void UpdateDownloadCompleted(DownloadResult result, const std::vector<std::string>& file_list);

  // The progress line and bar target for the shown and total sizes (MB) and the speed (KB/s).
  std::string ProgressText(float downloaded, float total, float speed) const;
  static float ProgressTarget(float downloaded, float total);
  // One decimal, halves to even, no decimal point for whole numbers.
  static std::string OneDecimal(double value);

  std::shared_ptr<DiffFileList> DownloadList;
  std::string downloading_tips1, downloading_tips2, downloading_tips3, downloading_tips4;
  std::string enable_bfb = "0";
  std::string mTipsConfig_Color, downloading_Color;
  FileType fileType = FileType::NormalFile;
  std::string mTipsConfig;

 private:
  bool IsCurrent() const;
  UpdateControllerEx* controller_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  int run_ = 0;
};

}  // namespace orv
