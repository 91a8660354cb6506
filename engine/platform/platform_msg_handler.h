#pragma once
// The receiver of the host activity's messages on the scene object "GameMain": each message name
// is handled by OnMessage and handed to the service it belongs to (login, image picker, voice,
// recorder, script calls); the application's pause, focus and quit notifications; the answers of
// GETs the host performs; the step web logs; the one-time upload of the previous run's log; the
// crash configuration script.
//
// Host-performed GETs answer in request order (the desktop activity runs them one by one), so the
// callbacks of the requests wait in that order and each answer goes to the oldest one; a step web
// log waits with an empty callback. An answer with nobody waiting is logged and dropped.
//
// Texts that may carry secrets (the login result, GET answers) are logged by length only: the
// logs are uploaded later. Main thread, except GetInstance's lookup, which is guarded.

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "host/lua/ref.h"
#include "host/scene/component.h"

namespace orv {

class PlatformMsgHandler : public host::Component {
 public:
  static inline bool is_open_zrcrash = false;
  static inline bool is_upload_last_log = false;
  static inline bool isDestory = false;
  // The report endpoint of the development channel "88" ("PlatformTable.common.
  // dev_clientlog_url"); empty: that channel uploads nothing.
  static inline std::string dev_clientlog_url;

  bool isPause = false;
  bool isFocus = false;

  // Adds the receiver to "GameMain" when missing and reads the crash reporting switch.
  static void Init();
  static std::shared_ptr<PlatformMsgHandler> GetInstance();
  // Field `key` of "PlatformTable.common" as a 32-bit integer, flag = value != 0; a failure is
  // logged and leaves the flag.
  static void ReadPlatformConfigBool(const std::string& key, bool& flag);
  // Queues the callback of a host GET just requested (empty for a request nobody answers).
  static void SetHttpCallBack(const host::lua::FunctionRef& call_back);
  // The answer of the oldest host GET: (1, text, length in UTF-16 units, true), or (-1, "", 0,
  // true) for an empty answer or "error".
  static void HttpGetResponse(const std::string& response);
  static void WebLog(const std::string& ac);
  static void TolvaneWebLog(const std::string& step);
  static void FirstTimeGame();
  void StartPostUpload(const std::string& platUserName);
  static void ReadCrashConfig();

  bool OnMessage(std::string_view method, const std::string& arg) override;
  void OnEnable() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;

  // Number of host GETs waiting for their answer.
  static size_t PendingGetCount();
  // Drops the waiting callbacks, the cached receiver and the flags (tests).
  static void ResetForTest();

 private:
  static void StepLog(const std::string& client_uid, const std::string& ac,
                      const std::string* step);
  static bool RunCrashConfigText(const std::string& text, std::string& error);

  static inline std::deque<host::lua::FunctionRef> call_backs_;
  static inline std::weak_ptr<PlatformMsgHandler> instance;
  static inline std::mutex lockObject;
};

}  // namespace orv
