#pragma once
// The driver: the component that creates and wires the managers, opens the loading view and
// starts the resource update over its first three frames, then ticks every manager each frame in
// a fixed order, runs the Lua fixed and late steps, keeps the unused-asset and low-memory
// bookkeeping, reloads into the game after the update (x_client_proxy_reload.cpp) and runs the
// quit sequence.
//
// One driver exists at a time (`instance`, set in the creation step, cleared when it is
// destroyed). It lives on the scene object tagged "MainCamera" (attached by MainStart) and that
// object is kept across scene changes from the driver's frame 2 on. Routines of the engine run on
// the driver's object (StartYieldletFunc). Managers the driver calls are process-wide singletons
// that outlive it.
//
// The frame order is one flat function per phase (StartUpFrame2/StartUpFrame3, FrameStep,
// FixedStep, LateStep); managers of subsystems that are not built are absent from them. Every
// call of a phase is preceded by a Mark with its name, which costs one branch unless a test has
// installed a trace.
//
// Main thread only; no locks.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/log/host_log.h"
#include "host/loop/async_operation.h"
#include "host/loop/routine.h"
#include "host/scene/component.h"

namespace orv {

struct ClientEngineSwitches;

class xClientProxy : public host::Component {
 public:
  static constexpr int kEngineVersion = 36250;
  // The Lua global that tells the scripts which binding layer runs (set true by the reload).
  static constexpr const char* kBindingLayerGlobal = "USE_HOST_LUA_BINDING";

  xClientProxy() = default;
  ~xClientProxy() override;

  // Instance fields.
  bool mBInit = false;
  int mFrameCount = 0;
  int mGCFrameCount = 500;
  int mLastGCFrameCount = 0;
  bool first = true;

  // Static fields.
  static inline xClientProxy* instance = nullptr;
  static inline bool IsReConnect = false;
  static inline bool m_upload_engine_error = false;
  static inline bool mGetMemWarning = false;
  static inline double mGCDelayTime = 3000;
  static inline int mNeedUnloadUnusedAssetsThreshold = 100000;
  static inline int mNeedUnloadUnusedAssetsWeight = 0;
  static inline bool mNeedUnloadUnusedAssets = false;
  static inline bool mLoadMainLua = false;
  static inline float mLastGcTime = 0;
  static inline bool AssetsUnLoading = false;
  // The shader bundle failed for good while the game start waited for it: the game never starts.
  static inline bool mShaderLoadFailed = false;
  // The first error that stopped the game start, in plain words ("script package core.pak is
  // damaged: it is truncated"); empty while the engine goes on. The runner shows it.
  static inline std::string mStopCause;
  // Seconds between two "shaders missing" lines while the game start waits.
  static constexpr double kShaderWaitLogInterval = 5.0;

  // Static operations other parts of the engine call.
  // Starts a routine on the driver's object; an empty handle (the routine dropped unrun, logged)
  // before the driver exists.
  static host::RoutineHandle StartYieldletFunc(host::Routine routine);
  static void StopYieldletFunc(const host::RoutineHandle& handle);
  static void UnloadUnusedAssets(int weight);
  static void DoUnloadUnusedAssets(bool OnlyDoGcCollect);
  static void SetGCWeightThreshold(int threshold) { mNeedUnloadUnusedAssetsThreshold = threshold; }
  static void SetGCDelayTime(double seconds) { mGCDelayTime = seconds; }
  static void SetAssetsUnLoading(bool flag) { AssetsUnLoading = flag; }
  static void IUnloadUnusedAssetsEx();
  // A full collection of the Lua state (the one collected runtime of the process).
  static void DoGCCollect();
  static void Reset() { mGetMemWarning = false; }
  static void ImmediateClearCache();

  // Reload and game start (x_client_proxy_reload.cpp).
  static host::Routine Reload();
  static void LoadMainLua();
  static host::Routine StartLuaAfterShaderComplete();
  // The game cannot start: logs the cause, keeps the first one in mStopCause, runs the quit
  // sequence and asks the host to quit.
  static void StopOnError(const std::string& cause);
  static void StartLua();
  // The registration routine the reload waits for: registers up to 6 bindings per frame.
  static host::Routine RegisterAllYieldlet();

  // Entries reached by method name (messages to the driver's object) and the quit sequence.
  void GetMemWarning();
  void OnCancleGameStart();
  // Runs once per driver; later calls (a quit followed by the destruction) do nothing.
  void OnQuitGame(const std::string& unused = {});
  bool quitDone() const { return quit_done_; }

  // Forwarding of the host engine's error messages to the log (when m_upload_engine_error).
  static void HandleLog(std::string_view condition, std::string_view stackTrace,
                        host::LogType type);

  // Takes the switches the configuration read owns here and hands the logger its own.
  static void TakeConfigSwitches(const ClientEngineSwitches& s);

  // Restores every static field to its start-up value.
  static void ResetStatics();
  // Destroys or resets everything listed in the InstanceRegistry (every single instance and
  // class-wide state the engine made, the last made first), then takes back the hooks the driver
  // installed and empties the service slots, so that the next driver starts a fresh engine
  // (tests, and a second run in one process). Call with no driver alive.
  static void ResetEngine();

  // Test trace of the phases: when set, every call in a phase appends its name first.
  static inline std::vector<std::string>* frame_trace = nullptr;

  // Component life cycle: Awake is the creation step.
  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;
  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<host::Component> Clone() const override { return nullptr; }

 private:
  static void Mark(const char* step) {
    if (frame_trace) frame_trace->emplace_back(step);
  }
  void SetDelegate();
  void Setting();
  // Driver frame 2.
  void FirstInit();
  // Driver frame 3.
  void Init();
  // The phases, in their fixed order.
  void FrameStep(float dt);
  void FixedStep();
  void LateStep();
  void CheckUnloadUnusedAssets();
  static void OnUnloadComplete(host::AsyncOperation& op);

  bool quit_done_ = false;
  int host_log_subscription_ = 0;
};

}  // namespace orv
