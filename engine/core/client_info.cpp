#include "engine/core/client_info.h"

#include "engine/core/common_proxy.h"

namespace orv {

void ClientInfo::set_error_url(const std::string& url) {
  if (url == error_url_) return;
  error_url_ = url;
  CommonProxy::error_url = url;
}

void ClientInfo::SetbSceneResDownload(bool value) {
  if (value == scene_res_download_) return;
  scene_res_download_ = value;
  CommonProxy::set_bSceneResDownload(value);
}

void ClientInfo::SetbPlayResDownload(bool value) {
  if (value == play_res_download_) return;
  play_res_download_ = value;
  CommonProxy::set_bPlayResDownload(value);
}

int ClientInfo::ResLevel() {
  if (CommonProxy::ResLevel() != res_level_) CommonProxy::SetResLevelValue(res_level_);
  return res_level_;
}

void ClientInfo::SetResLevel(int level) {
  res_level_ = level;
  CommonProxy::SetResLevelValue(level);
}

}  // namespace orv
