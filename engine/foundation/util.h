#pragma once
// The static toolbox of paths and digests: the directory roots, the mapping of relative resource
// paths to writable, packaged and readable paths, and MD5 helpers.
//
// The Lua "Util" table holds more than this class: the download URL of a resource is
// ClientInfo::GetHTTPDownloadPath (engine/core/client_info.h), LuaPath is LuaLoader::LuaPath
// (engine/core/lua_loader.h), LoadSprite is SyncResLoader::LoadSprite
// (engine/resources/sync_res_loader.h), and the bridges to the Lua state, ClearLuaPak and the
// packaged-bundle images are ScriptUtil's (engine/lua_api/script_util.h). The binding of the
// whole table is engine/lua_api/util_lua.cpp.
//
// Roots: Initpath takes one immutable snapshot of the host's roots; readers (the download and unzip
// workers among them) load the snapshot whole, so a root never changes under a running worker.
// After Initpath the root setters refuse (logged); ReplaceRoots swaps a complete new snapshot.
//
// Outside paths (server lists, zip entries, Lua) holding a ".." segment, a backslash, a NUL or a
// scheme ("http:") are refused where they become file-system paths: the path operations answer
// the empty string and log an error.
//
// Threads: GetWritablePath, GetReadablePath, NormalizePath, IsSafeResourcePath, the root getters
// and the digests may be called from any thread; the rest from the main thread.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log/log_arg.h"
#include "host/assets/asset_types.h"
#include "host/loop/routine.h"
#include "host/math/vector2.h"
#include "host/render/texture.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"

namespace orv {

struct UtilRoots {
  std::string data_path;
  std::string persistent_data_path;
  std::string streaming_assets_path;
  std::string android_loadfromfile_path;  // data path + "!assets"
  std::string temporary_cache_path;
};

class Util {
 public:
  static constexpr const char* ORVCORE_DLL = "orvcore";

  // Takes the roots from the host (data, writable, packaged, temporary cache).
  static void Initpath();
  // The current snapshot (never null).
  static std::shared_ptr<const UtilRoots> Roots();
  // Swaps in a whole new snapshot (tests, a host that moves its data); logged.
  static void ReplaceRoots(UtilRoots roots);
  static bool RootsFixed();

  static std::string m_data_path() { return Roots()->data_path; }
  static std::string m_persistent_data_path() { return Roots()->persistent_data_path; }
  static std::string m_streaming_assets_path() { return Roots()->streaming_assets_path; }
  static std::string m_android_loadfromfile_path() { return Roots()->android_loadfromfile_path; }
  static std::string m_temporary_cache_path() { return Roots()->temporary_cache_path; }
  // Setters for Lua: effective only before Initpath (false and logged afterwards). Setting the
  // data path also sets CommonProxy.m_data_path.
  static bool set_m_data_path(const std::string& v);
  static bool set_m_persistent_data_path(const std::string& v);
  static bool set_m_streaming_assets_path(const std::string& v);
  static bool set_m_android_loadfromfile_path(const std::string& v);
  static bool set_m_temporary_cache_path(const std::string& v);
  // A Lua script directory; nothing in the engine sets it. Main thread.
  static inline std::string m_lua_script_path;

  static bool debugUILog() { return debug_ui_log_; }
  static void set_debugUILog(bool v);

  // Paths.
  static std::string NormalizePath(std::string_view path);
  static std::string StripFirstSplash(std::string_view path);
  // False (with the reason) for a path with a ".." segment, a backslash, a NUL or a scheme.
  static bool IsSafeResourcePath(std::string_view url, std::string* reason = nullptr);
  static std::string GetWritablePath(std::string_view url);  // root + "/" + normalised url
  static std::string GetReadOnlyPath(std::string_view url);  // packaged root + normalised url
  static std::string GetReadOnlyPathForLoadFromFile(std::string_view url);
  static std::string GetReadablePath(std::string_view url);  // writable when a file is there
  static std::string GetReadablePathForLoadFromFile(std::string_view url);
  static std::string GetDownWritablePath(std::string_view url);  // "file:///" + writable
  static std::string GetDownReadOnlyPath(std::string_view url);
  static std::string GetDownStreamPath(std::string_view url);
  static std::string GetCachePath(std::string_view url);
  static std::string GetStreamAssetPath();
  static std::string GetPersistentDataPath();
  static std::string GetAssetPath(std::string_view resName);  // "/assetbundle/<os>/<name>"
  // The path with characters outside the URL-safe set percent-encoded ("/" kept); download URLs
  // are built with it.
  static std::string PercentEncodePath(std::string_view path);
  // m_lua_script_path; empty (and logged) when it is not set.
  static std::string GetLuaScriptPath();

  // Digests: 32 lower-case hex digits; empty (logged) on failure. Any thread.
  static std::string md5file(const std::string& file);
  static std::string MD5Buffer(const std::vector<uint8_t>& buffer);
  static std::string MD5Stream(std::istream& stream);

  // The companion library's 32-bit key (host key query).
  static uint32_t getEnctyptSeed();
  static bool IsFunExist(std::string_view funName);
  static void DoGCCollect();
  static float GetMemoryVail();
  static float GetDeviceScreenSize();
  // A routine started on the driver (CommonProxy); no handle before the driver exists.
  static host::RoutineHandle StartYieldletFunc(host::Routine func);
  static void Iflog(bool flag, std::string_view content, const LogArgs& args = {});
  // Angle in degrees (0..180) between the x axis and the direction a -> b; 90 for a == b.
  static float GetRotFromSeg(const host::Vector2& a, const host::Vector2& b);
  static std::string StackTrace();
  // The call chain of the caller, outermost first: "Outer()->Inner()".
  static std::string GetStackTraceModelName();
  // The bare method name of a demangled symbol: no scope, template arguments or parameters.
  static std::string MethodName(std::string_view symbol);
  // The chain of a list of frame names, innermost first; frames[0] (the asking frame) is left
  // out, an empty name (no known code offset) ends the walk.
  static std::string CallChain(const std::vector<std::string>& frames);

  // Whether the object still exists for Lua (not null, not destroyed).
  static bool ObjectIsExisted(const std::shared_ptr<host::Object>& o);

  // Scene objects. Inactive descendants included; depth first, the object itself first.
  static void SetObjectAndChildrenLayer(const std::shared_ptr<host::SceneObject>& gObj, int layer);
  // The object itself is searched whatever includeSelf holds.
  static std::shared_ptr<host::SceneObject> GetChild(const std::shared_ptr<host::SceneObject>& go,
                                                     const std::string& name, bool includeSelf);
  // args: pairs of (child name, component type name). The components in order; empty (logged
  // through UIHelper.Log) at the first missing child or component, and for an odd count.
  static std::vector<std::shared_ptr<host::Component>> GetControl(
      const std::shared_ptr<host::SceneObject>& obj, const std::vector<std::string>& args);

  // Image file bytes (PNG, JPEG) decoded into a new texture, applied without mipmaps and no
  // longer readable; none when the bytes are no image.
  static std::shared_ptr<host::Texture2D> TextureFromImage(const std::vector<uint8_t>& bytes,
                                                           const std::string& name);

  // Operations that do nothing.
  static void SetParams() {}
  static void ClearUrlCache() {}
  static void ShowErrorWindow(const std::string&) {}

 private:
  static bool SetRoot(std::string UtilRoots::*field, const std::string& v, const char* name);
  static inline bool debug_ui_log_ = false;
};

}  // namespace orv
