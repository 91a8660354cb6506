#include "engine/platform/plinth3d_helper.h"

#include <fstream>

#include "engine/core/q_log.h"
#include "engine/foundation/util.h"
#include "host/activity/host_activity.h"

namespace orv {

using host::Activity;

int Plinth3DHelper::getNumberOfCPUCores() { return Activity::CallInt("getNumberOfCPUCores"); }
int Plinth3DHelper::getCPUMaxFreqKHz() { return Activity::CallInt("getCPUMaxFreqKHz"); }
float Plinth3DHelper::getNativeHeapAllocateSize() {
  return BytesToMiB(Activity::CallLong("getNativeHeapAllocateSize"));
}
float Plinth3DHelper::memory_vail() { return BytesToMiB(Activity::CallLong("getVailMemory")); }
int64_t Plinth3DHelper::getSDCardAvailaleSize() {
  return Activity::CallLong("getSDCardAvailaleSize");
}
bool Plinth3DHelper::checkSDCardUsable() { return Activity::CallBool("checkSDCardUsable"); }
bool Plinth3DHelper::isWifiConnected() { return Activity::CallBool("isWifiConnected"); }
bool Plinth3DHelper::is2GConnected() { return Activity::CallBool("is2GConnected"); }
bool Plinth3DHelper::is3GConnected() { return Activity::CallBool("is3GConnected"); }
bool Plinth3DHelper::is4GConnected() { return Activity::CallBool("is4GConnected"); }

void Plinth3DHelper::popUpdateAlertView(const std::string& title, const std::string& message,
                                        const std::string& okString,
                                        const std::string& cancelString, const std::string& url) {
  Activity::CallVoid("popUpdateAlertView", {title, message, okString, cancelString, url});
}

bool Plinth3DHelper::popConfirmAlertView(const std::string& message) {
  return Activity::CallBool("popConfirmAlertView", {message});
}

std::optional<std::vector<uint8_t>> Plinth3DHelper::readBytesFromAssets(const std::string& path) {
  if (Util::IsSafeResourcePath(path)) {
    std::string full = Util::Roots()->streaming_assets_path + "/" + path;
    std::ifstream in(full, std::ios::binary | std::ios::ate);
    if (in) {
      std::streamoff size = in.tellg();
      in.seekg(0);
      std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
      if (size > 0) in.read(reinterpret_cast<char*>(bytes.data()), size);
      if (!in.bad() && (size <= 0 || in.gcount() == size)) return bytes;
    }
  }
  QLog::Log("[Plinth3DHelper] LoadSpriteError: {0}", path);
  return std::nullopt;
}

}  // namespace orv
