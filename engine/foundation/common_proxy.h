#pragma once
// The static service locator through which lower layers reach the driver, the configuration and
// the platform bridges. The driver fills the slots once in its creation step, on the main thread,
// before any worker starts; afterwards they are only read. A forwarder whose slot is empty returns
// a neutral value (none, 0, false; the CPU-core and CPU-frequency forwarders 1) and logs nothing.
// "None" for a string result is the empty string; for bytes, an empty optional.
//
// Also here: mirrors of a few configuration values, the platform directory name, path
// normalisation, the screen diagonal and MD5 digests. NormalizePath, StripFirstSplash and the
// digests keep no shared state and may be called from any thread (download and unzip workers).

#include <concepts>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log/log_arg.h"
#include "host/loop/routine.h"
#include "host/lua/ref.h"
#include "host/render/texture.h"
#include "host/scene/scene_object.h"

namespace orv {

// Records of the download bookkeeping, defined there; the slots only pass them through.
class DiffFileList;
enum class DownloadResult : int;
enum class FileType : int;

class CommonProxy {
 public:
  using Bytes = std::vector<uint8_t>;
  // The batch-download completion callback of the download bookkeeping.
  using DownloadAllComplete =
      std::function<void(DownloadResult isSuccess, const std::vector<std::string>& file_list)>;

  // Delegate kinds, named by their signature.
  using TypeNullNull = std::function<void()>;
  using TypeBoolNull = std::function<void(bool)>;
  using TypeIntNull = std::function<void(int)>;
  using TypeDoubleNull = std::function<void(double)>;
  using TypeNullBool = std::function<bool()>;
  using TypeNullInt = std::function<int()>;
  using TypeNullFloat = std::function<float()>;
  using TypeNullString = std::function<std::string()>;
  using TypeStringString = std::function<std::string(const std::string&)>;
  using TypeStringBytes = std::function<std::optional<Bytes>(const std::string&)>;
  using TypeGetHTTPDownloadPath = std::function<std::string(const std::string&, int, bool)>;
  using TypeAddBatchDownload = std::function<void(const std::vector<std::string>& downloadList,
                                                  int size, DownloadAllComplete, FileType)>;
  using TypeAddBatchDownload2 =
      std::function<void(const DiffFileList& downloadList, DownloadAllComplete, FileType)>;
  using TypeStringRefStringNull = std::function<void(const std::string&, std::string&)>;
  using TypeStartYieldletFunc = std::function<host::RoutineHandle(host::Routine)>;
  using TypeStopYieldletFunc = std::function<void(const host::RoutineHandle&)>;
  using TypeLuaFunctionNull = std::function<void(const host::lua::FunctionRef&)>;
  using TypeSetObjectAndChildrenLayer =
      std::function<void(const std::shared_ptr<host::SceneObject>&, int)>;
  using TypeGetChild = std::function<std::shared_ptr<host::SceneObject>(
      const std::shared_ptr<host::SceneObject>&, const std::string&, bool)>;

  using TypeLoadTexture = std::function<std::shared_ptr<host::Texture2D>(const std::string&)>;
  using TypeLoadTextureFromBundle = TypeLoadTexture;
  using TypeLoadScenodeFromBundle =
      std::function<std::shared_ptr<host::SceneObject>(const std::string&)>;

// The slot table, in declaration order: (kind, slot). The one list the declarations, ClearSlots,
// SlotStates and the filling (Slots, FillSlots) are made from.
#define ORV_COMMON_PROXY_SLOTS(X)                                \
  X(TypeNullNull, GCCollectFun)                                  \
  X(TypeIntNull, UnloadUnusedAssetsFun)                          \
  X(TypeIntNull, SetGCWeightThresholdFun)                        \
  X(TypeDoubleNull, SetGCDelayTimeFun)                           \
  X(TypeBoolNull, DoUnloadUnusedAssetsFun)                       \
  X(TypeStartYieldletFunc, StartYieldletFuncFun)                 \
  X(TypeStopYieldletFunc, StopYieldletFuncFun)                   \
  X(TypeNullNull, ResetFun)                                      \
  X(TypeLoadTexture, LoadTextureFun)                             \
  X(TypeLoadScenodeFromBundle, LoadScenodeFromBundleFun)         \
  X(TypeLoadTextureFromBundle, LoadTextureFromBundleFun)         \
  X(TypeStringString, GetFilePathWithVersionFun)                 \
  X(TypeStringString, GetAssetPathFun)                           \
  X(TypeStringString, GetWritablePathFun)                        \
  X(TypeNullBool, IsIos512MFun)                                  \
  X(TypeStringString, GetReadOnlyPathFun)                        \
  X(TypeStringString, GetReadOnlyPathForLoadFromFileFun)         \
  X(TypeStringString, GetReadablePathForLoadFromFileFun)         \
  X(TypeGetHTTPDownloadPath, GetHTTPDownloadPathFun)             \
  X(TypeStringString, GetReadablePathFun)                        \
  X(TypeStringString, GetDownStreamPathFun)                      \
  X(TypeStringString, GetDownWritablePathFun)                    \
  X(TypeStringString, GetDownReadOnlyPathFun)                    \
  X(TypeStringBytes, ReadFileWithVersionFun)                     \
  X(TypeStringBytes, readBytesFromAssetsFun)                     \
  X(TypeBoolNull, SetIsFullPackageFun) /* never filled */        \
  X(TypeBoolNull, SetbSceneResDownloadFun)                       \
  X(TypeBoolNull, SetbPlayResDownloadFun)                        \
  X(TypeNullInt, getNumberOfCPUCoresFun)                         \
  X(TypeNullInt, getCPUMaxFreqKHzFun)                            \
  X(TypeAddBatchDownload, AddBatchDownloadFun)                   \
  X(TypeNullFloat, GetMemoryVailFun)                             \
  X(TypeNullInt, GetUsedMemoryFun) /* never filled */            \
  X(TypeNullString, getDeviceModelFun)                           \
  X(TypeNullNull, ClearLuaPakFun)                                \
  X(TypeNullInt, GetLuaPakCountFun)                              \
  X(TypeLuaFunctionNull, SetHttpCallBackFun)                     \
  X(TypeIntNull, SetResLevelFun)                                 \
  X(TypeStringRefStringNull, ReadLoadingModuleStringFun)         \
  X(TypeAddBatchDownload2, AddBatchDownload2Fun)                 \
  X(TypeSetObjectAndChildrenLayer, SetObjectAndChildrenLayerFun) \
  X(TypeGetChild, GetChildFun)                                   \
  X(TypeNullFloat, getNativeHeapAllocateSizeFun)                 \
  X(TypeNullFloat, GetTotalDownSizeFun)                          \
  X(TypeNullFloat, GetShowDownSizeFun)                           \
  X(TypeNullFloat, GetShowDownSpeedFun)                          \
  X(TypeBoolNull, SetAssetsUnLoadingFun)

#define ORV_DECLARE_COMMON_PROXY_SLOT(kind, slot) static inline kind slot;
  ORV_COMMON_PROXY_SLOTS(ORV_DECLARE_COMMON_PROXY_SLOT)
#undef ORV_DECLARE_COMMON_PROXY_SLOT

  // Every slot by name, in declaration order, with whether it holds a delegate.
  struct SlotState {
    const char* name;
    bool filled;
  };
  static std::vector<SlotState> SlotStates();

  // Empties every slot (tests and a fresh driver).
  static void ClearSlots();

  // A slot left as it is by FillSlots (another owner fills it).
  struct KeepSlot {};
  // One value per slot, with no default: the driver's Slots{...} names every slot of the table
  // (designated initialisers, in table order), so a slot cannot be declared and forgotten. A slot
  // the driver does not fill says so with KeepSlot.
  template <typename F>
  struct Filling {
    template <typename G>
    requires std::constructible_from<F, G> Filling(G&& g)
        : value(std::forward<G>(g)) {}  // NOLINT: implicit by design
    Filling(KeepSlot) : keep(true) {}   // NOLINT: implicit by design
    F value;
    bool keep = false;
  };
  struct Slots {
#define ORV_COMMON_PROXY_SLOT_FILLING(kind, slot) Filling<kind> slot;
    ORV_COMMON_PROXY_SLOTS(ORV_COMMON_PROXY_SLOT_FILLING)
#undef ORV_COMMON_PROXY_SLOT_FILLING
  };
  // Sets every slot from `slots` (but those given KeepSlot).
  static void FillSlots(Slots slots);

  // Forwarders.
  static void DoGCCollect();
  static void UnloadUnusedAssets(int weight);
  static void SetGCWeightThreshold(int threshold);
  static void SetGCDelayTime(double seconds);
  static void DoUnloadUnusedAssets(bool OnlyDoGcCollect);
  // The driver's asset-unloading flag.
  static void SetAssetsUnLoading(bool flag);
  // Starts the routine on the driver. Empty slot: no handle, and the routine is dropped unrun.
  static host::RoutineHandle StartYieldletFunc(host::Routine routine);
  static void StopYieldletFunc(const host::RoutineHandle& handle);
  static void Reset();
  static std::shared_ptr<host::Texture2D> LoadTexture(const std::string& resName);
  static std::shared_ptr<host::SceneObject> LoadScenodeFromBundle(const std::string& resName);
  static std::shared_ptr<host::Texture2D> LoadTextureFromBundle(const std::string& resName);
  static std::string GetFilePathWithVersion(const std::string& path);
  static std::string GetAssetPath(const std::string& resName);
  static std::string GetWritablePath(const std::string& url);
  static bool IsIos512M();
  static std::string GetReadOnlyPath(const std::string& url);
  static std::string GetReadOnlyPathForLoadFromFile(const std::string& url);
  static std::string GetReadAblePathForLoadFromFile(const std::string& url);
  static std::string GetHTTPDownloadPath(const std::string& url, int version, bool useBakUrl);
  static std::string GetReadablePath(const std::string& url);
  static std::string GetDownStreamPath(const std::string& url);
  static std::string GetDownWritablePath(const std::string& url);
  static std::string GetDownReadOnlyPath(const std::string& url);
  static std::optional<Bytes> ReadFileWithVersion(const std::string& path);
  static std::optional<Bytes> readBytesFromAssets(const std::string& path);
  static void SetIsFullPackage(bool flag);
  static void SetbSceneResDownload(bool flag);
  static void SetbPlayResDownload(bool flag);
  static int getNumberOfCPUCores();
  static int getCPUMaxFreqKHz();
  static void AddBatchDownload(const std::vector<std::string>& downloadList, int size,
                               DownloadAllComplete allCallback, FileType fileType);
  static float memory_vail();
  static int GetUsedMemory();
  static std::string getDeviceModel();
  static void ClearLuaPak();
  static int GetLuaPakCount();
  static void SetHttpCallBack(const host::lua::FunctionRef& callBack);
  static void SetResLevel(int num);
  static void ReadLoadingModuleString(const std::string& key, std::string& str);
  static void AddBatchDownload(const DiffFileList& downloadList, DownloadAllComplete allCallback,
                               FileType fileType);
  static void SetObjectAndChildrenLayer(const std::shared_ptr<host::SceneObject>& gObj, int layer);
  static std::shared_ptr<host::SceneObject> GetChild(const std::shared_ptr<host::SceneObject>& go,
                                                     const std::string& name, bool includeSelf);
  static float getNativeHeapAllocateSize();
  static float TotalDownSize();
  static float ShowDownSize();
  static float ShowDownSpeed();

  // Mirrored values. Main thread, except where noted.
  static int ResLevel() { return res_level_; }
  static void SetResLevelValue(int value);  // the `ResLevel` write
  static bool IsFullPackage() { return res_level_ == 40; }
  static bool bSceneResDownload() { return scene_res_download_; }
  static void set_bSceneResDownload(bool value);
  static bool bPlayResDownload() { return play_res_download_; }
  static void set_bPlayResDownload(bool value);
  static inline std::string error_url;
  static inline std::string m_Platform;
  // Written by the resource store, read by the download workers: set before they start.
  static inline int ResDownloadTimeoutSecond = 120;
  static inline bool BResReadOutSide = false;
  static inline std::string m_data_path;
  static inline bool debugUILog = false;
  // The shared end-of-frame wait of routines: `co_await CommonProxy::EndForFrame;`.
  static inline const host::EndOfFrame EndForFrame{};

  // The platform directory name; "android" on the first call when nothing set it.
  static std::string GetPlatForm();
  static std::string GetOsType();

  // "/" in front when missing, then each "//" replaced by "/" in one left-to-right pass.
  static std::string NormalizePath(std::string_view path);
  // One leading "/" removed, then each "//" replaced by "/" in one pass.
  static std::string StripFirstSplash(std::string_view path);

  static void Iflog(bool flag, std::string_view content, const LogArgs& args = {});

  // The diagonal of the host screen (host::Screen) in inches: sqrt(w*w + h*h) (integer squares)
  // / dpi, or / 100 for dpi 0.
  static float GetDeviceScreenSize();
  static float ScreenDiagonal(int width, int height, float dpi);

  // MD5 (RFC 1321) as 32 lower-case hex digits. A digest that cannot be computed is logged as an
  // error ("md5file() fail, error:" ...) and answers the empty string. Any thread.
  // The failure's cause goes to *cause as well as to the log.
  static std::string Md5file(const std::string& file, std::string* cause = nullptr);
  static std::string MD5Buffer(const uint8_t* data, size_t size);
  static std::string MD5Buffer(const Bytes& bytes) { return MD5Buffer(bytes.data(), bytes.size()); }
  static std::string MD5Buffer(std::string_view bytes) {
    return MD5Buffer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  // From the stream's current position to its end.
  static std::string MD5Stream(std::istream& stream);
  // An MD5 fed piece by piece as the bytes pass by (a download body, an entry being written), so
  // the bytes are never read a second time. One owner, one thread.
  class MD5Digest {
   public:
    MD5Digest();
    ~MD5Digest();
    MD5Digest(const MD5Digest&) = delete;
    MD5Digest& operator=(const MD5Digest&) = delete;
    void Update(const void* data, size_t size);
    // The hex digest, or "" (logged like MD5Buffer's failure) when it could not be computed.
    std::string HexDigest();

   private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
  };

 private:
  static inline int res_level_ = 0;
  static inline bool scene_res_download_ = false;
  static inline bool play_res_download_ = false;
};

}  // namespace orv
