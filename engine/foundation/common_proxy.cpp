/*
 * Forwards static calls to replaceable delegates held in a macro-generated table, and adds
 * mirrored settings, path clean-up and MD5 hashing. FillSlots has to run before a forwarder can do
 * more than give its neutral answer. The setters of mirrored values store the new value first and
 * then go through a forwarder to the delegate. The file, buffer, stream and piecewise digests
 * share the Md5 class, whose failure flag sticks and surfaces at the end as an empty hex string.
 */
#include "engine/foundation/common_proxy.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include "engine/log/q_log.h"
#include "host/screen/screen.h"

namespace orv {
namespace {

struct MdCtxDeleter {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxDeleter>;

// One digest in progress; each call owns its own context and buffers (worker threads hash too).
class Md5 {
 public:
  Md5() : ctx_(EVP_MD_CTX_new()) {
    // A failed allocation leaves ctx_ null; the short circuit then keeps OpenSSL from being called
    // with it.
    ok_ = ctx_ && EVP_DigestInit_ex(ctx_.get(), EVP_md5(), nullptr) == 1;
  }
  bool ok() const { return ok_; }
  // Failure is sticky: once ok_ is false, later pieces are skipped and HexDigest answers the empty
  // string, so a caller may ignore this result and test only the final one.
  bool Update(const void* data, size_t size) {
    ok_ = ok_ && EVP_DigestUpdate(ctx_.get(), data, size) == 1;
    return ok_;
  }
  // Finalises the context, so call it once, after the last Update.
  std::string HexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!ok_ || EVP_DigestFinal_ex(ctx_.get(), digest, &len) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    // MD5 yields 16 bytes, hence 32 characters; each byte gives its high half first, so 0xa7
    // becomes "a7".
    std::string out(len * 2, '0');
    for (unsigned int i = 0; i < len; ++i) {
      out[2 * i] = kHex[digest[i] >> 4];
      out[2 * i + 1] = kHex[digest[i] & 0xf];
    }
    return out;
  }

 private:
  MdCtx ctx_;
  bool ok_ = false;
};

// Both slashes of a pair are consumed before moving on and the output is not scanned again, so
// longer runs only shrink: "a//b" gives "a/b", but "///" gives "//".
std::string ReplaceDoubleSlashes(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    if (in[i] == '/' && i + 1 < in.size() && in[i + 1] == '/') {
      out += '/';
      i += 2;
    } else {
      out += in[i++];
    }
  }
  return out;
}

}  // namespace

// Assigning nullptr makes a std::function test false, which is what the forwarders check.
void CommonProxy::ClearSlots() {
#define ORV_CLEAR_COMMON_PROXY_SLOT(kind, slot) slot = nullptr;
  ORV_COMMON_PROXY_SLOTS(ORV_CLEAR_COMMON_PROXY_SLOT)
#undef ORV_CLEAR_COMMON_PROXY_SLOT
}

// Takes the table by value so the delegates can be moved out of it. An empty delegate given
// without KeepSlot overwrites, and so clears, what the slot held.
void CommonProxy::FillSlots(Slots slots) {
#define ORV_FILL_COMMON_PROXY_SLOT(kind, slot) \
  if (!slots.slot.keep) slot = std::move(slots.slot.value);
  ORV_COMMON_PROXY_SLOTS(ORV_FILL_COMMON_PROXY_SLOT)
#undef ORV_FILL_COMMON_PROXY_SLOT
}

// The names come from stringising the slot identifiers, so renaming a slot in the table changes
// them too. They are string literals and stay valid for the whole run.
std::vector<CommonProxy::SlotState> CommonProxy::SlotStates() {
  return {
#define ORV_COMMON_PROXY_SLOT_STATE(kind, slot) {#slot, static_cast<bool>(slot)},
      ORV_COMMON_PROXY_SLOTS(ORV_COMMON_PROXY_SLOT_STATE)
#undef ORV_COMMON_PROXY_SLOT_STATE
  };
}

// The void forwarders call a local copy of the slot, so a delegate that clears or refills its own
// slot does not destroy the callable that is still running.
void CommonProxy::DoGCCollect() {
  if (auto f = GCCollectFun) f();
}
void CommonProxy::UnloadUnusedAssets(int weight) {
  if (auto f = UnloadUnusedAssetsFun) f(weight);
}
void CommonProxy::SetGCWeightThreshold(int threshold) {
  if (auto f = SetGCWeightThresholdFun) f(threshold);
}
void CommonProxy::SetGCDelayTime(double seconds) {
  if (auto f = SetGCDelayTimeFun) f(seconds);
}
void CommonProxy::DoUnloadUnusedAssets(bool OnlyDoGcCollect) {
  if (auto f = DoUnloadUnusedAssetsFun) f(OnlyDoGcCollect);
}
void CommonProxy::SetAssetsUnLoading(bool flag) {
  if (auto f = SetAssetsUnLoadingFun) f(flag);
}
// The slot is tested first because calling an empty std::function throws std::bad_function_call.
host::RoutineHandle CommonProxy::StartYieldletFunc(host::Routine routine) {
  if (!StartYieldletFuncFun) return {};
  return StartYieldletFuncFun(std::move(routine));
}
void CommonProxy::StopYieldletFunc(const host::RoutineHandle& handle) {
  if (auto f = StopYieldletFuncFun) f(handle);
}
void CommonProxy::Reset() {
  if (auto f = ResetFun) f();
}
std::shared_ptr<host::Texture2D> CommonProxy::LoadTexture(const std::string& resName) {
  return LoadTextureFun ? LoadTextureFun(resName) : nullptr;
}
std::shared_ptr<host::SceneObject> CommonProxy::LoadScenodeFromBundle(const std::string& resName) {
  return LoadScenodeFromBundleFun ? LoadScenodeFromBundleFun(resName) : nullptr;
}
std::shared_ptr<host::Texture2D> CommonProxy::LoadTextureFromBundle(const std::string& resName) {
  return LoadTextureFromBundleFun ? LoadTextureFromBundleFun(resName) : nullptr;
}
// An empty path is answered here and does not reach the delegate.
std::string CommonProxy::GetFilePathWithVersion(const std::string& path) {
  if (path.empty() || !GetFilePathWithVersionFun) return {};
  return GetFilePathWithVersionFun(path);
}
std::string CommonProxy::GetAssetPath(const std::string& resName) {
  return GetAssetPathFun ? GetAssetPathFun(resName) : std::string();
}
std::string CommonProxy::GetWritablePath(const std::string& url) {
  return GetWritablePathFun ? GetWritablePathFun(url) : std::string();
}
bool CommonProxy::IsIos512M() { return IsIos512MFun ? IsIos512MFun() : false; }
std::string CommonProxy::GetReadOnlyPath(const std::string& url) {
  return GetReadOnlyPathFun ? GetReadOnlyPathFun(url) : std::string();
}
std::string CommonProxy::GetReadOnlyPathForLoadFromFile(const std::string& url) {
  return GetReadOnlyPathForLoadFromFileFun ? GetReadOnlyPathForLoadFromFileFun(url) : std::string();
}
// Uses the LoadFromFile slot, which is filled separately from the one behind GetReadablePath.
std::string CommonProxy::GetReadAblePathForLoadFromFile(const std::string& url) {
  return GetReadablePathForLoadFromFileFun ? GetReadablePathForLoadFromFileFun(url) : std::string();
}
std::string CommonProxy::GetHTTPDownloadPath(const std::string& url, int version, bool useBakUrl) {
  return GetHTTPDownloadPathFun ? GetHTTPDownloadPathFun(url, version, useBakUrl) : std::string();
}
std::string CommonProxy::GetReadablePath(const std::string& url) {
  return GetReadablePathFun ? GetReadablePathFun(url) : std::string();
}
std::string CommonProxy::GetDownStreamPath(const std::string& url) {
  return GetDownStreamPathFun ? GetDownStreamPathFun(url) : std::string();
}
std::string CommonProxy::GetDownWritablePath(const std::string& url) {
  return GetDownWritablePathFun ? GetDownWritablePathFun(url) : std::string();
}
std::string CommonProxy::GetDownReadOnlyPath(const std::string& url) {
  return GetDownReadOnlyPathFun ? GetDownReadOnlyPathFun(url) : std::string();
}
std::optional<CommonProxy::Bytes> CommonProxy::ReadFileWithVersion(const std::string& path) {
  if (!ReadFileWithVersionFun) return std::nullopt;
  return ReadFileWithVersionFun(path);
}
std::optional<CommonProxy::Bytes> CommonProxy::readBytesFromAssets(const std::string& path) {
  if (!readBytesFromAssetsFun) return std::nullopt;
  return readBytesFromAssetsFun(path);
}
void CommonProxy::SetIsFullPackage(bool flag) {
  if (auto f = SetIsFullPackageFun) f(flag);
}
void CommonProxy::SetbSceneResDownload(bool flag) {
  if (auto f = SetbSceneResDownloadFun) f(flag);
}
void CommonProxy::SetbPlayResDownload(bool flag) {
  if (auto f = SetbPlayResDownloadFun) f(flag);
}
int CommonProxy::getNumberOfCPUCores() {
  return getNumberOfCPUCoresFun ? getNumberOfCPUCoresFun() : 1;
}
int CommonProxy::getCPUMaxFreqKHz() { return getCPUMaxFreqKHzFun ? getCPUMaxFreqKHzFun() : 1; }
// With an empty slot allCallback is destroyed without being called, so a caller must not count on
// completion being reported.
void CommonProxy::AddBatchDownload(const std::vector<std::string>& downloadList, int size,
                                   DownloadAllComplete allCallback, FileType fileType) {
  if (auto f = AddBatchDownloadFun) f(downloadList, size, std::move(allCallback), fileType);
}
float CommonProxy::memory_vail() { return GetMemoryVailFun ? GetMemoryVailFun() : 0.0f; }
int CommonProxy::GetUsedMemory() { return GetUsedMemoryFun ? GetUsedMemoryFun() : 0; }
std::string CommonProxy::getDeviceModel() {
  return getDeviceModelFun ? getDeviceModelFun() : std::string();
}
void CommonProxy::ClearLuaPak() {
  if (auto f = ClearLuaPakFun) f();
}
int CommonProxy::GetLuaPakCount() { return GetLuaPakCountFun ? GetLuaPakCountFun() : 0; }
void CommonProxy::SetHttpCallBack(const host::lua::FunctionRef& callBack) {
  if (auto f = SetHttpCallBackFun) f(callBack);
}
void CommonProxy::SetResLevel(int num) {
  if (auto f = SetResLevelFun) f(num);
}
// The result travels through str; when the slot is empty, str keeps whatever the caller had in it.
void CommonProxy::ReadLoadingModuleString(const std::string& key, std::string& str) {
  if (auto f = ReadLoadingModuleStringFun) f(key, str);
}
// This overload has its own slot, so filling AddBatchDownloadFun does not enable it.
void CommonProxy::AddBatchDownload(const DiffFileList& downloadList,
                                   DownloadAllComplete allCallback, FileType fileType) {
  if (auto f = AddBatchDownload2Fun) f(downloadList, std::move(allCallback), fileType);
}
void CommonProxy::SetObjectAndChildrenLayer(const std::shared_ptr<host::SceneObject>& gObj,
                                            int layer) {
  if (auto f = SetObjectAndChildrenLayerFun) f(gObj, layer);
}
std::shared_ptr<host::SceneObject> CommonProxy::GetChild(
    const std::shared_ptr<host::SceneObject>& go, const std::string& name, bool includeSelf) {
  return GetChildFun ? GetChildFun(go, name, includeSelf) : nullptr;
}
float CommonProxy::getNativeHeapAllocateSize() {
  return getNativeHeapAllocateSizeFun ? getNativeHeapAllocateSizeFun() : 0.0f;
}
float CommonProxy::TotalDownSize() { return GetTotalDownSizeFun ? GetTotalDownSizeFun() : 0.0f; }
float CommonProxy::ShowDownSize() { return GetShowDownSizeFun ? GetShowDownSizeFun() : 0.0f; }
float CommonProxy::ShowDownSpeed() { return GetShowDownSpeedFun ? GetShowDownSpeedFun() : 0.0f; }

// Only a change is forwarded. The mirror starts at 0, so a first write of 0 does not reach the
// delegate, while 40 is stored, makes IsFullPackage true and is then passed on. Calling
// SetResLevel directly leaves the mirror as it was.
void CommonProxy::SetResLevelValue(int value) {
  if (value == res_level_) return;
  res_level_ = value;
  SetResLevel(value);
}

// The configuration's setter writes the value back here, finds it equal and stops.
void CommonProxy::set_bSceneResDownload(bool value) {
  if (value == scene_res_download_) return;
  // Store before forwarding: in the other order the write coming back would still see the old
  // value and forward again without end.
  scene_res_download_ = value;
  SetbSceneResDownload(value);
}

// Same order as the scene setter. The mirror starts false, so a first write of false is not
// forwarded.
void CommonProxy::set_bPlayResDownload(bool value) {
  if (value == play_res_download_) return;
  play_res_download_ = value;
  SetbPlayResDownload(value);
}

// Not a pure read: the default is stored in m_Platform, so code reading that field directly sees
// it from then on.
std::string CommonProxy::GetPlatForm() {
  if (m_Platform.empty()) m_Platform = "android";
  return m_Platform;
}

std::string CommonProxy::GetOsType() { return GetPlatForm(); }

// The slash is added only when none is there, so it cannot create a new pair. An empty path
// becomes "/", and "a//b" becomes "/a/b".
std::string CommonProxy::NormalizePath(std::string_view path) {
  if (!path.empty() && path.front() == '/') return ReplaceDoubleSlashes(path);
  std::string prefixed = "/";
  prefixed.append(path);
  return ReplaceDoubleSlashes(prefixed);
}

// Removal comes before the replacement, so "/a//b" gives "a/b" while "//a" still keeps one slash
// and gives "/a".
std::string CommonProxy::StripFirstSplash(std::string_view path) {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return ReplaceDoubleSlashes(path);
}

// The flag spares only the logging call; the caller has already built args by then.
void CommonProxy::Iflog(bool flag, std::string_view content, const LogArgs& args) {
  if (flag) QLog::EngineLog(4, content, args);
}

float CommonProxy::GetDeviceScreenSize() {
  return ScreenDiagonal(host::Screen::width(), host::Screen::height(), host::Screen::dpi());
}

float CommonProxy::ScreenDiagonal(int width, int height, float dpi) {
  // Integer squares as the platform computes them; 64-bit so large screens do not overflow.
  int64_t sum = int64_t{width} * width + int64_t{height} * height;
  double diagonal = std::sqrt(static_cast<double>(sum));
  // For 1920 x 1080 at 400 dpi the sum is 4852800, the root about 2202.9 and the result about
  // 5.51. A dpi of 0 would divide by zero, so 100 stands in and gives about 22.03.
  return static_cast<float>(diagonal / (dpi == 0 ? 100.0 : dpi));
}

// Hashes the file in chunks, so memory use does not grow with its size. *cause is written only on
// failure and keeps its old content on success.
std::string CommonProxy::Md5file(const std::string& file, std::string* cause) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Copied at once, since later library calls may change errno or reuse the text strerror
    // returned.
    const std::string why = std::strerror(errno);
    QLog::LogError("md5file() fail, error:{0} ({1})", why, file);
    if (cause) *cause = why;
    return {};
  }
  Md5 md5;
  // 1 MiB keeps the read calls few; the buffer belongs to this call.
  constexpr size_t kChunk = 1 << 20;
  // Plain new[] leaves the bytes uninitialised, where make_unique would zero the whole 1 MiB
  // first.
  std::unique_ptr<uint8_t[]> buf(new uint8_t[kChunk]);
  std::string error;
  for (;;) {
    ssize_t n = ::read(fd, buf.get(), kChunk);
    if (n < 0) {
      // A signal interrupted the call before any byte was read, so repeating it neither skips nor
      // doubles data.
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      break;
    }
    // End of file. An empty file gets here on the first read and still has a valid, non-empty
    // digest.
    if (n == 0) break;
    if (!md5.Update(buf.get(), static_cast<size_t>(n))) {
      error = "digest update failed";
      break;
    }
  }
  ::close(fd);
  // After a read error the bytes hashed so far cover only part of the file, so no digest is made
  // from them.
  std::string hex = error.empty() ? md5.HexDigest() : std::string();
  if (hex.empty()) {
    // Reading went well but the digest did not start or finish, so no cause has been recorded yet.
    if (error.empty()) error = "digest failed";
    QLog::LogError("md5file() fail, error:{0} ({1})", error, file);
    if (cause) *cause = error;
  }
  return hex;
}

std::string CommonProxy::MD5Buffer(const uint8_t* data, size_t size) {
  Md5 md5;
  // Null is refused only when bytes are promised; size 0 means hashing nothing, which has a digest
  // of its own.
  if (size > 0 && data == nullptr) {
    QLog::LogError("MD5Buffer() fail, error:{0}", "no buffer");
    return {};
  }
  std::string hex = md5.Update(data, size) ? md5.HexDigest() : std::string();
  if (hex.empty()) QLog::LogError("MD5Buffer() fail, error:{0}", "digest failed");
  return hex;
}

std::string CommonProxy::MD5Stream(std::istream& stream) {
  Md5 md5;
  char buf[64 * 1024];
  while (stream.good()) {
    stream.read(buf, sizeof buf);
    // The last read usually comes up short and sets the fail bit, yet its bytes count: 100000
    // bytes arrive as 65536 and then 34464.
    std::streamsize n = stream.gcount();
    if (n > 0 && !md5.Update(buf, static_cast<size_t>(n))) break;
  }
  // Only bad() marks a read error here, because fail() is also set by simply reaching the end.
  std::string hex = stream.bad() ? std::string() : md5.HexDigest();
  if (hex.empty()) {
    QLog::LogError("MD5Stream() fail, error:{0}",
                   stream.bad() ? "stream read failed" : "digest failed");
  }
  return hex;
}

// Keeps Md5, and with it the OpenSSL types, out of the header.
struct CommonProxy::MD5Digest::Impl {
  Md5 md5;
};

CommonProxy::MD5Digest::MD5Digest() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
CommonProxy::MD5Digest::~MD5Digest() = default;

// The result is dropped on purpose: Md5 remembers a failure and HexDigest reports it.
void CommonProxy::MD5Digest::Update(const void* data, size_t size) {
  if (size > 0) impl_->md5.Update(data, size);
}

// Ends the digest, so it belongs after the last Update and is called once.
std::string CommonProxy::MD5Digest::HexDigest() {
  std::string hex = impl_->md5.HexDigest();
  if (hex.empty()) QLog::LogError("MD5Buffer() fail, error:{0}", "digest failed");
  return hex;
}

}  // namespace orv
