#include "engine/updater/loading_error.h"

#include "engine/core/client_info.h"

namespace orv {
namespace {

const std::vector<LoadingErrorEntry>& Rows() {
  static const std::vector<LoadingErrorEntry> rows = {
      {LoadingError::LS_FILE_RELEASE_FAILED, "file_release_error", "文件释放失败"},
      {LoadingError::LS_CONFIG_FILE_ERROR, "request_config_error", "请求配置文件失败，请检查网络"},
      {LoadingError::LS_SDK_ERROR, "force_update", "当前客户端版本过低，请先更新客户端"},
      {LoadingError::LS_FILE_DOWNLOAD_ERROR, "file_download_error", "文件下载失败"},
      {LoadingError::LS_TIMEOUT, "file_download_timeout", "文件下载超时"},
      {LoadingError::LS_MD5_NOT_MATCH, "file_md5_not_match", "文件下载校验失败"},
      {LoadingError::LS_EXTRACT_ERROR, "extract_error", "解压文件失败"},
      {LoadingError::LS_PLATFORM_ERROR, "platform_error", "本地配置文件有误"},
      {LoadingError::LS_NO_INTERNET_ERROR, "wifi_error", "没有网络，请检查网络连接"},
      {LoadingError::LS_SPACE_NOT_ENOUGH, "no_space_error", "内存空间不足"},
      {LoadingError::LS_SD_CARD_UNMOUNT, "sd_card_unmount", "sd卡加载失败"},
      {LoadingError::LS_USER_CANCEL_UPDATE, "cancel_update_error", "您取消了更新"},
      {LoadingError::LS_SERVER_IS_UPDATING, "server_updating", "88正在更新，请骚等片刻再进入游戏"},
      {LoadingError::LS_CONFIG_PARAMTER_ERROR, "config_paramter_error", "请求配置参数错误"},
      {LoadingError::LS_CONFIG_DIFF_FILE_ERROR, "diff_file_error", "差异文件生成失败"},
  };
  return rows;
}

}  // namespace

std::vector<LoadingErrorEntry> LoadingErrors::Table() { return Rows(); }

const LoadingErrorEntry* LoadingErrors::Find(LoadingError code) {
  for (const auto& row : Rows()) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

std::string LoadingErrors::Text(LoadingError code) {
  const LoadingErrorEntry* row = Find(code);
  return row ? LoadingText(row->key, row->default_text) : std::string();
}

std::string LoadingText(const std::string& key, const std::string& default_text) {
  std::string text = default_text;
  ClientInfo::ReadLoadingModuleString(key, text);
  return text;
}

}  // namespace orv
