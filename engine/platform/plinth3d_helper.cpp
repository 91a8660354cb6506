#include "engine/platform/plinth3d_helper.h"

#include <cstring>

#include "engine/core/q_log.h"
#include "host/activity/host_activity.h"
#include "host/native/entry_points.h"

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

namespace {

// libZenAssets, bound on first use.
host::native::EntryPoint<int(const char*, void**)> load_assets_bytes("libZenAssets",
                                                                     "LoadAssetsBytes");
host::native::EntryPoint<void(void*)> release_bytes("libZenAssets", "ReleaseBytes");

}  // namespace

std::optional<std::vector<uint8_t>> Plinth3DHelper::readBytesFromAssets(const std::string& path) {
  auto* load = load_assets_bytes.Get();
  auto* release = release_bytes.Get();
  if (!load || !release) {
    QLog::LogError("[Plinth3DHelper] {0} has no entry point {1}", load_assets_bytes.library(),
                   load ? release_bytes.symbol() : load_assets_bytes.symbol());
    return std::nullopt;
  }
  void* data = nullptr;
  // A NUL would cut the path short on its way to the library: refused like any unsafe path.
  const int length = path.find('\0') == std::string::npos ? load(path.c_str(), &data) : -1;
  if (length < 0) {
    QLog::Log("[Plinth3DHelper] LoadSpriteError: {0}", path);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  if (length > 0) std::memcpy(bytes.data(), data, bytes.size());
  release(data);
  return bytes;
}

}  // namespace orv
