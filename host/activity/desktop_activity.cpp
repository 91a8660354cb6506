#include "host/activity/desktop_activity.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

#include <sys/statvfs.h>
#include <unistd.h>

#include "host/files/app_paths.h"
#include "host/files/files.h"
#include "host/image/image_codec.h"
#include "host/system/process_memory.h"

namespace orv::host {
namespace {

std::string Describe(std::string_view name, const ActivityArgs& args, const ActivityValue& answer) {
  std::string line = "[DesktopActivity] " + std::string(name) + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) line += ", ";
    line += ToText(args[i]);
  }
  return line + ") -> " + ToText(answer);
}

// Yields 0 both for a missing argument and for one of another type; nothing is converted, so a
// float or 64-bit value also reads as 0. ResizeJpeg therefore refuses a call that lacks its width
// or height.
int32_t IntArg(const ActivityArgs& args, size_t i) {
  if (i < args.size()) {
    if (auto* v = std::get_if<int32_t>(&args[i])) return *v;
  }
  return 0;
}

int64_t AvailableMemory() {
  // sysconf answers -1 when a value is unavailable, hence the sign checks. The cast comes before
  // the multiplication so the product is formed in 64 bits even where long is 32 bits wide.
  long pages = ::sysconf(_SC_AVPHYS_PAGES);
  long size = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? static_cast<int64_t>(pages) * size : 0;
}

// The messages a call answers later, on "GameMain".
struct LaterAnswer {
  std::string_view method;
  const char* message;
  const char* argument;
};
// Names are matched exactly, including case, and each method has one row, so a call posts at most
// one of these messages.
constexpr LaterAnswer kLaterAnswers[] = {
    {"OpenLogin", "LoginResult", "desktop"},
    {"OpenYYBLogin", "LoginResult", "desktop"},
    {"TakePhoto", "ImagePicker_OnPickFinish", ""},
    {"openCamera", "ImagePicker_OnPickFinish", ""},
    {"VoiceStop", "IflytekVoiceHelper_OnVoiceFinish", "error@0@"},
    {"stopRecord", "SoundRecorderHelper_OnRecordFinish", "error@0"},
};

std::string StringArg(const ActivityArgs& args, size_t i) {
  if (i < args.size()) {
    if (auto* v = std::get_if<std::string>(&args[i])) return *v;
  }
  return {};
}

bool IsHttpUrl(std::string_view url) {
  auto starts = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    }
    return true;
  };
  return starts("http://") || starts("https://");
}

// Widens whichever numeric type the script passed. NAN marks a missing or non-numeric argument,
// which GreatCircleMetres turns into a distance of 0.0 instead of treating it as coordinate 0.
double NumberArg(const ActivityArgs& args, size_t i) {
  if (i >= args.size()) return NAN;
  if (auto* v = std::get_if<float>(&args[i])) return *v;
  if (auto* v = std::get_if<double>(&args[i])) return *v;
  if (auto* v = std::get_if<int32_t>(&args[i])) return *v;
  if (auto* v = std::get_if<int64_t>(&args[i])) return static_cast<double>(*v);
  return NAN;
}

// A path given by the scripts names a file of the data folder only: relative paths are taken from
// it, and a path that leaves it (absolute elsewhere, or climbing with "..") answers false.
bool FileInDataFolder(const std::string& path) {
  namespace fs = std::filesystem;
  const std::string& root_text = AppPaths::persistentDataPath();
  if (root_text.empty() || path.empty()) return false;
  const fs::path root = fs::path(root_text).lexically_normal();
  fs::path target = fs::path(path);
  target = (target.is_absolute() ? target : root / target).lexically_normal();
  // Both paths are normalised first, so ".." parts are already folded. With root "/data",
  // "a/../../x" becomes "/x", whose relative form "../x" starts with ".." and is refused; "a/../b"
  // becomes "/data/b" and passes on to the file check.
  const fs::path inside = target.lexically_relative(root);
  if (inside.empty() || *inside.begin() == ".." || inside == ".") return false;
  std::error_code ec;
  // The error_code overload makes a missing or unreadable path answer false instead of throwing.
  return fs::is_regular_file(target, ec);
}

double GreatCircleMetres(double lat1, double lon1, double lat2, double lon2) {
  constexpr double kEarthRadius = 6371008.8;
  constexpr double kRadians = 3.14159265358979323846 / 180.0;
  if (!std::isfinite(lat1) || !std::isfinite(lon1) || !std::isfinite(lat2) || !std::isfinite(lon2))
    return 0.0;
  const double p1 = lat1 * kRadians, p2 = lat2 * kRadians;
  const double dp = (lat2 - lat1) * kRadians, dl = (lon2 - lon1) * kRadians;
  const double h = std::sin(dp / 2) * std::sin(dp / 2) +
                   std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
  // Rounding could lift h just above 1 for opposite points, and asin would then give NaN; min
  // prevents that. From (0, 0) to (0, 90), h is 0.5, asin gives a quarter of pi, and the result is
  // about 10,007,557 m.
  return 2 * kEarthRadius * std::asin(std::sqrt(std::min(1.0, h)));
}

bool ResizeJpeg(const std::string& src, const std::string& dest, int width, int height,
                int quality) {
  constexpr int kMaxSide = 8192;
  if (width < 1 || height < 1 || src.empty() || dest.empty()) return false;
  std::ifstream in(src, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto picture = image::Decode(bytes);
  if (!picture) return false;
  // The tightest limit wins, and the 1.0 prevents enlarging. A 4000x3000 picture asked to fit
  // 1000x1000 gets min(1, 0.25, 0.333) = 0.25, so 1000x750.
  const double scale =
      std::min({1.0, static_cast<double>(std::min(width, kMaxSide)) / picture->width,
                static_cast<double>(std::min(height, kMaxSide)) / picture->height});
  // A very thin picture could round to a side of 0: 5000x1 at scale 0.02 gives height 0, raised
  // here to 1.
  const int w = std::max(1, static_cast<int>(std::lround(picture->width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(picture->height * scale)));
  if (w != picture->width || h != picture->height) {
    picture = image::Resize(*picture, w, h);
    if (!picture) return false;
  }
  const std::string jpeg = image::EncodeJpeg(*picture, std::clamp(quality, 1, 100));
  if (jpeg.empty()) return false;
  std::string error;
  return AtomicWrite(dest, jpeg, &error);
}

int64_t FreeDiskBytes() {
  struct statvfs s {};
  if (::statvfs("/", &s) != 0) return 0;
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize.
  return static_cast<int64_t>(s.f_bavail) * static_cast<int64_t>(s.f_frsize);
}

}  // namespace

DesktopActivity::~DesktopActivity() {
  {
    // The flag changes under the lock so the worker cannot miss it between testing its wait
    // condition and going to sleep. The lock must be released again before the join, since the
    // worker needs it to finish.
    std::lock_guard<std::mutex> g(get_lock_);
    get_stopping_ = true;
    get_urls_.clear();
  }
  // Signals the request in flight to end; otherwise the join could last until the transfer
  // finished or timed out.
  get_stop_.Stop();
  get_changed_.notify_all();
  if (get_worker_.joinable()) get_worker_.join();
}

ActivityValue DesktopActivity::Call(std::string_view method, const ActivityArgs& args) {
  ActivityValue answer = Answer(method, args);
  if (method == "DoGetRequest") {
    // Only the shortened URL reaches the log. Logging before StartGet keeps this line ahead of
    // those the worker writes about the same request.
    Log(Describe(method, {http::UrlForLog(StringArg(args, 0))}, answer));
    StartGet(StringArg(args, 0));
    return answer;
  }
  Log(Describe(method, args, answer));
  for (const auto& later : kLaterAnswers) {
    if (later.method == method) PostMessage("GameMain", later.message, later.argument);
  }
  return answer;
}

ActivityValue DesktopActivity::CallStatic(std::string_view class_name, std::string_view method,
                                          const ActivityArgs& args) {
  Log(Describe(std::string(class_name) + "." + std::string(method), args, {}));
  return {};
}

// The C++ type of each returned value selects the alternative held in the answer, so the int32_t,
// int64_t, float and std::string spellings are part of the contract. An unmatched name falls
// through to the empty answer.
ActivityValue DesktopActivity::Answer(std::string_view m, const ActivityArgs& args) {
  if (m == "getNumberOfCPUCores") {
    // The standard lets hardware_concurrency return 0 when the count is unknown.
    unsigned n = std::thread::hardware_concurrency();
    return static_cast<int32_t>(n ? n : 1);
  }
  if (m == "getCPUMaxFreqKHz") return int32_t{2000000};
  if (m == "getNativeHeapAllocateSize") return static_cast<int64_t>(ProcessMemory::Heap().used);
  if (m == "getNativeHeapFreeSize") return static_cast<int64_t>(ProcessMemory::Heap().unused);
  if (m == "getNativeHeapSize") return static_cast<int64_t>(ProcessMemory::Heap().reserved);
  if (m == "getVailMemory") return AvailableMemory();
  if (m == "getSdcardRootPath") return std::string();
  if (m == "getSDCardAvailaleSize") return FreeDiskBytes();
  if (m == "checkSDCardUsable" || m == "isWifiConnected") return true;
  if (m == "is2GConnected" || m == "is3GConnected" || m == "is4GConnected") return false;
  if (m == "getScreenWidth" || m == "getScreenMetricsWidth") return 1280.0f;
  if (m == "getScreenHeight" || m == "getScreenMetricsHeight") return 720.0f;
  if (m == "getScreenInches") return 5.5f;
  if (m == "getDPI") return int32_t{267};
  if (m == "getMacAddress") return std::string("00:00:00:00:00:00");
  if (m == "getSdkVersion") return std::string("0");
  if (m == "getAndroidVersion") return std::string("desktop");
  if (m == "getDeviceModel") return std::string("desktop");
  if (m == "getOsType" || m == "getSingleOsType") return std::string("desktop-device");
  if (m == "getPkgName") return std::string("orv.desktop");
  if (m == "getManufacturer") return std::string("orv");
  if (m == "GetBatteryLevel") return int32_t{100};
  if (m == "IsFileExist") return FileInDataFolder(StringArg(args, 0));
  if (m == "copyToClipBoard") {
    if (!args.empty()) {
      // A non-string argument leaves the kept text as it was; StringArg would have replaced it
      // with an empty string.
      if (auto* s = std::get_if<std::string>(&args[0])) clipboard_ = *s;
    }
    return {};
  }
  if (m == "getTextFormClipBoard") return clipboard_;
  if (m == "openURL") {
    opened_urls_.push_back(StringArg(args, 0));
    return {};
  }
  if (m == "getStaticMsg") {
    switch (IntArg(args, 0)) {
      case 1:
        return std::string("desktop");
      case 2:
        return std::string("orv.desktop");
      default:
        return std::string();
    }
  }
  if (m == "CallPlatformFunc") return std::string(IntArg(args, 0) == 3 ? "desktop" : "");
  if (m == "Jpush_GetRegistationID" || m == "MiPush_GetRegID") return std::string();
  if (m == "isPendingUpdate") return false;
  if (m == "resizeJpegImage") {
    return ResizeJpeg(StringArg(args, 0), StringArg(args, 1), IntArg(args, 2), IntArg(args, 3),
                      IntArg(args, 4));
  }
  if (m == "getLatitude" || m == "getLongitude") return 0.0;
  if (m == "calcGPSDistance") {
    return GreatCircleMetres(NumberArg(args, 0), NumberArg(args, 1), NumberArg(args, 2),
                             NumberArg(args, 3));
  }
  return {};
}

void DesktopActivity::StartGet(std::string url) {
  std::lock_guard<std::mutex> g(get_lock_);
  if (get_stopping_) return;
  get_urls_.push_back(std::move(url));
  // Creating the thread under the lock is fine: its first step is to take the same lock, so it
  // waits until this method returns.
  if (!get_worker_.joinable()) get_worker_ = std::thread([this] { RunGets(); });
  get_changed_.notify_all();
}

void DesktopActivity::WaitForRequests() {
  std::unique_lock<std::mutex> g(get_lock_);
  // An empty queue alone is not enough, because the worker removes a URL before fetching it;
  // get_running_ covers that gap. Destruction also ends the wait.
  get_changed_.wait(g, [&] { return get_stopping_ || (get_urls_.empty() && !get_running_); });
}

// One request at a time, so the answers are posted in request order. Each has a client of its
// own: these GETs are rare, and no idle connection is kept open after one.
void DesktopActivity::RunGets() {
  std::unique_lock<std::mutex> g(get_lock_);
  while (true) {
    get_changed_.wait(g, [&] { return get_stopping_ || !get_urls_.empty(); });
    if (get_stopping_) return;
    std::string url = std::move(get_urls_.front());
    get_urls_.pop_front();
    // Set under the same lock as the pop, so a waiter cannot see an empty queue and an idle worker
    // while this request is still unanswered.
    get_running_ = true;
    // The lock is dropped during the transfer so StartGet can queue more URLs without waiting on
    // the network.
    g.unlock();

    // Stands as the reply unless a complete 200 response replaces it; a refused URL, a network
    // error or another status such as 204 all post this text.
    std::string answer = "error";
    const std::string shown = http::UrlForLog(url);
    if (!IsHttpUrl(url)) {
      Log("[DesktopActivity] DoGetRequest refused " + shown + ": not an http or https URL");
    } else {
      http::Request request;
      request.url = url;
      request.connect_timeout_ms = 10000;
      request.stall_timeout_ms = 30000;
      request.stop = &get_stop_;
      http::Response response = http::BlockingClient().Perform(request);
      if (response.status == 200 && !response.network_error()) {
        answer = std::move(response.body);
      } else if (!response.stopped) {
        Log("[DesktopActivity] DoGetRequest " + shown + " failed: " +
            (response.network_error() ? response.error
                                      : "status " + std::to_string(response.status)));
      }
    }
    g.lock();
    // A GET ended by the destructor answers nothing.
    if (!get_stopping_) PostMessage("GameMain", "HttpGetResponse", std::move(answer));
    // Cleared only after the message is posted, so WaitForRequests returns with the answer already
    // queued. notify_all is needed because the worker and the waiters sleep on the same condition
    // variable.
    get_running_ = false;
    get_changed_.notify_all();
  }
}

void DesktopActivity::Log(const std::string& line) const {
  // Keeps lines from the main thread, the worker and static callers from overlapping. The mutex is
  // not recursive, so a sink must not make calls on this activity that log.
  std::lock_guard<std::mutex> g(sink_lock_);
  if (sink_) {
    sink_(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace orv::host
