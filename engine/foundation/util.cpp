/*
 * Maps relative resource paths to full paths under a set of root directories, and holds helpers
 * for scene objects, call chains and text encoding. The roots are one shared immutable snapshot
 * behind a mutex: Initpath and ReplaceRoots publish a new one, SetRoot publishes an edited copy
 * until Initpath has run, and readers keep the snapshot they loaded. Getters that take a url pass
 * it through Admit, normalise it and append it to a root; the readable variants prefer an existing
 * writable file over the packaged path. Digests, memory and routine calls forward to CommonProxy.
 */
#include "engine/foundation/util.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/ui_helper.h"
#include "engine/log/q_log.h"
#include "host/files/app_paths.h"
#include "host/files/files.h"
#include "host/files/relative_path.h"
#include "host/native/key_query.h"

namespace orv {
namespace {

// The lock guards both the pointer and the flag. The pointer starts at an empty snapshot, so
// readers need no null check, and a published snapshot is replaced, not edited.
struct RootState {
  std::mutex lock;
  std::shared_ptr<const UtilRoots> roots = std::make_shared<const UtilRoots>();
  bool fixed = false;
};

// A function-local static is built on first use, under the language's own thread guard, so callers
// do not depend on the order in which static objects are initialised.
RootState& State() {
  static RootState s;
  return s;
}

// Logs the refusal of an outside path; answers whether the path may be used.
bool Admit(std::string_view url, const char* operation) {
  std::string reason;
  if (Util::IsSafeResourcePath(url, &reason)) return true;
  // The copy shows each NUL as "?", so that the log line holds the whole path in visible form.
  std::string shown(url);
  for (char& c : shown) {
    if (c == '\0') c = '?';
  }
  QLog::LogError("Util.{0} refused path \"{1}\": {2}", operation, shown, reason);
  return false;
}

}  // namespace

// Publishes the host's directories as one snapshot and sets the flag that makes SetRoot refuse.
// The host is queried before the lock is taken, so the lock covers just the swap. A second call
// publishes a fresh snapshot again.
void Util::Initpath() {
  // The log files live in the writable root; none while the roots hold no writable path (the
  // answer would be "/", which the logger must never write into).
  QLog::SetFolderProvider([] {
    if (Roots()->persistent_data_path.empty()) return std::string();
    return GetWritablePath("");
  });
  UtilRoots r;
  r.data_path = host::AppPaths::dataPath();
  r.persistent_data_path = host::AppPaths::persistentDataPath();
  r.streaming_assets_path = host::AppPaths::streamingAssetsPath();
  r.android_loadfromfile_path = r.data_path + "!assets";
  r.temporary_cache_path = host::AppPaths::temporaryCachePath();
  // CommonProxy holds its own copy of the data path; ReplaceRoots and set_m_data_path update it
  // too, and a new way to change this root must do the same.
  CommonProxy::m_data_path = r.data_path;
  auto& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  s.roots = std::make_shared<const UtilRoots>(std::move(r));
  s.fixed = true;
}

// Hands out a counted reference: a worker that holds it can go on reading the old strings after
// ReplaceRoots has swapped in others.
std::shared_ptr<const UtilRoots> Util::Roots() {
  auto& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  return s.roots;
}

// Works before and after Initpath and leaves the fixed flag as it is. The log call and the
// CommonProxy copy must come before the move, which empties the argument.
void Util::ReplaceRoots(UtilRoots roots) {
  QLog::Log("Util roots replaced: writable {0}, packaged {1}", roots.persistent_data_path,
            roots.streaming_assets_path);
  CommonProxy::m_data_path = roots.data_path;
  auto& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  s.roots = std::make_shared<const UtilRoots>(std::move(roots));
}

bool Util::RootsFixed() {
  auto& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  return s.fixed;
}

// Copy-on-write for a single root; the member pointer lets one routine serve all five setters.
// Copying, editing and swapping happen under one lock, so two setters running together cannot lose
// each other's change.
bool Util::SetRoot(std::string UtilRoots::*field, const std::string& v, const char* name) {
  auto& s = State();
  {
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.fixed) {
      auto next = std::make_shared<UtilRoots>(*s.roots);
      (*next).*field = v;
      s.roots = std::move(next);
      return true;
    }
  }
  // Logged after the lock is released: the log folder provider calls Roots(), which takes the same
  // non-recursive mutex, so a logger asking for its folder here would deadlock.
  QLog::LogWarning("Util.{0} is fixed after Initpath; \"{1}\" ignored", name, v);
  return false;
}

bool Util::set_m_data_path(const std::string& v) {
  if (!SetRoot(&UtilRoots::data_path, v, "m_data_path")) return false;
  // Reached only when the root was accepted, so a refused value does not leave CommonProxy with a
  // different path.
  CommonProxy::m_data_path = v;
  return true;
}
bool Util::set_m_persistent_data_path(const std::string& v) {
  return SetRoot(&UtilRoots::persistent_data_path, v, "m_persistent_data_path");
}
bool Util::set_m_streaming_assets_path(const std::string& v) {
  return SetRoot(&UtilRoots::streaming_assets_path, v, "m_streaming_assets_path");
}
bool Util::set_m_android_loadfromfile_path(const std::string& v) {
  return SetRoot(&UtilRoots::android_loadfromfile_path, v, "m_android_loadfromfile_path");
}
bool Util::set_m_temporary_cache_path(const std::string& v) {
  return SetRoot(&UtilRoots::temporary_cache_path, v, "m_temporary_cache_path");
}

void Util::set_debugUILog(bool v) {
  debug_ui_log_ = v;
  CommonProxy::debugUILog = v;
}

std::string Util::NormalizePath(std::string_view path) { return CommonProxy::NormalizePath(path); }

std::string Util::StripFirstSplash(std::string_view path) {
  return CommonProxy::StripFirstSplash(path);
}

// Tests run in the order NUL, backslash, scheme, parent segment, and the first hit gives the
// reason. An empty url passes. The reason is left untouched on success.
bool Util::IsSafeResourcePath(std::string_view url, std::string* reason) {
  auto refuse = [&](const char* why) {
    if (reason) *reason = why;
    return false;
  };
  if (url.find('\0') != std::string_view::npos) return refuse("holds a NUL");
  if (url.find('\\') != std::string_view::npos) return refuse("holds a backslash");
  // A scheme: letters, digits, "+", "-", "." after a first letter, then ":", before any "/".
  size_t colon = url.find(':');
  size_t slash = url.find('/');
  if (colon != std::string_view::npos && colon > 0 &&
      (slash == std::string_view::npos || colon < slash)) {
    bool scheme = std::isalpha(static_cast<unsigned char>(url[0])) != 0;
    for (size_t i = 1; i < colon && scheme; ++i) {
      // The cast matters: the character tests are undefined for negative values, which plain char
      // can hold for bytes above 0x7F.
      unsigned char c = static_cast<unsigned char>(url[i]);
      scheme = std::isalnum(c) || c == '+' || c == '-' || c == '.';
    }
    if (scheme) return refuse("names a scheme");
  }
  if (host::HoldsParentSegment(url)) return refuse("holds a \"..\" segment");
  return true;
}

// An accepted url yields at least the "/", so an empty answer means refusal; the readable and
// download variants rely on that test.
std::string Util::GetWritablePath(std::string_view url) {
  if (!Admit(url, "GetWritablePath")) return {};
  auto roots = Roots();
  std::string out;
  out.reserve(120);
  out += roots->persistent_data_path;
  out += '/';
  out += NormalizePath(url);
  return out;
}

std::string Util::GetReadOnlyPath(std::string_view url) {
  if (!Admit(url, "GetReadOnlyPath")) return {};
  // Unlike GetWritablePath, this adds no separator between the root and the normalised path.
  return Roots()->streaming_assets_path + NormalizePath(url);
}

std::string Util::GetReadOnlyPathForLoadFromFile(std::string_view url) {
  return GetReadOnlyPath(url);
}

// A file in the writable root hides the packaged one of the same name. The packaged path is
// returned without checking that it exists, and the choice holds only for the moment of the call.
std::string Util::GetReadablePath(std::string_view url) {
  std::string writable = GetWritablePath(url);
  if (writable.empty()) return {};
  return host::FileExists(writable) ? writable : GetReadOnlyPath(url);
}

std::string Util::GetReadablePathForLoadFromFile(std::string_view url) {
  std::string writable = GetWritablePath(url);
  if (writable.empty()) return {};
  return host::FileExists(writable) ? writable : GetReadOnlyPathForLoadFromFile(url);
}

std::string Util::GetDownWritablePath(std::string_view url) {
  std::string writable = GetWritablePath(url);
  // A refused url stays the empty string instead of becoming a bare prefix, so callers can still
  // test for empty.
  return writable.empty() ? writable : "file:///" + writable;
}

std::string Util::GetDownReadOnlyPath(std::string_view url) { return GetReadOnlyPath(url); }

std::string Util::GetDownStreamPath(std::string_view url) {
  std::string writable = GetWritablePath(url);
  if (writable.empty()) return {};
  return host::FileExists(writable) ? "file:///" + writable : GetDownReadOnlyPath(url);
}

std::string Util::GetCachePath(std::string_view url) {
  if (!Admit(url, "GetCachePath")) return {};
  // Asks the host each time instead of the snapshot, so ReplaceRoots and the cache setter do not
  // change this answer.
  return host::AppPaths::temporaryCachePath() + NormalizePath(url);
}

std::string Util::GetStreamAssetPath() { return Roots()->streaming_assets_path; }

std::string Util::GetPersistentDataPath() { return host::AppPaths::persistentDataPath(); }

std::string Util::GetAssetPath(std::string_view resName) {
  std::string out = "/assetbundle/";
  out += CommonProxy::GetOsType();
  out += '/';
  out += resName;
  return out;
}

// Works byte by byte, so a multi-byte character becomes several escapes: UTF-8 "é" gives "%C3%A9".
// "%" is escaped as well, so encoding twice turns a space into "%2520".
std::string Util::PercentEncodePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (char ch : path) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out += ch;
    } else {
      out += '%';
      // The high four bits come first: a space, 0x20, gives "2" and then "0".
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    }
  }
  return out;
}

std::string Util::GetLuaScriptPath() {
  if (m_lua_script_path.empty()) {
    QLog::LogError("load lua script failed, pls check your lua script path in platform.lua");
  }
  return m_lua_script_path;
}

std::string Util::md5file(const std::string& file) { return CommonProxy::Md5file(file); }
std::string Util::MD5Buffer(const std::vector<uint8_t>& buffer) {
  return CommonProxy::MD5Buffer(buffer);
}
std::string Util::MD5Stream(std::istream& stream) { return CommonProxy::MD5Stream(stream); }

bool Util::IsFunExist(std::string_view funName) {
  static const char* const kMethods[] = {"test", "SetRainArg"};
  for (const char* m : kMethods) {
    if (funName == m) return true;
  }
  return false;
}

void Util::DoGCCollect() { CommonProxy::DoGCCollect(); }
float Util::GetMemoryVail() { return CommonProxy::memory_vail(); }
float Util::GetDeviceScreenSize() { return CommonProxy::GetDeviceScreenSize(); }

// Takes the arc cosine of the normalised x difference, so the sign of y has no effect: from (0,0),
// both (1,1) and (1,-1) give about 45, and (-1,0) gives 180.
float Util::GetRotFromSeg(const host::Vector2& a, const host::Vector2& b) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float len = std::sqrt(dx * dx + dy * dy);
  // Guards the division for points that nearly coincide; an x of 0 then leads to 90 degrees.
  if (len > 1e-5f) {
    dx /= len;
  } else {
    dx = 0;
  }
  // Rounding can push the quotient just past 1 or -1, where acos would return NaN.
  float dot = std::fmax(-1.0f, std::fmin(1.0f, dx));
  return std::acos(dot) / 3.1415927f * 180.0f;
}

// A null or destroyed object ends the recursion for its whole subtree.
void Util::SetObjectAndChildrenLayer(const std::shared_ptr<host::SceneObject>& gObj, int layer) {
  if (!host::Alive(gObj)) return;
  gObj->SetLayer(layer);
  for (const auto& child : gObj->transform()->children()) SetObjectAndChildrenLayer(child, layer);
}

// The first match in depth-first order wins when names repeat, so a deep match under an earlier
// child beats a direct child that comes later. An empty name finds nothing.
std::shared_ptr<host::SceneObject> Util::GetChild(const std::shared_ptr<host::SceneObject>& go,
                                                  const std::string& name, bool includeSelf) {
  if (!host::Alive(go) || name.empty()) return nullptr;
  if (go->name() == name) return go;
  for (const auto& child : go->transform()->children()) {
    if (auto found = GetChild(child, name, true)) return found;
  }
  return nullptr;
}

std::string Util::StackTrace() {
  void* frames[64];
  // Records at most 64 frames; a deeper stack loses its outermost calls.
  int n = ::backtrace(frames, 64);
  return QLog::FrameLines(frames, n);
}

}  // namespace orv

namespace orv {

host::RoutineHandle Util::StartYieldletFunc(host::Routine func) {
  return CommonProxy::StartYieldletFunc(std::move(func));
}

void Util::Iflog(bool flag, std::string_view content, const LogArgs& args) {
  CommonProxy::Iflog(flag, content, args);
}

// Walks outwards and puts each name in front of the text so far: {"Self", "Inner", "Outer"} gives
// "Inner()->", then "Outer()->Inner()->", and the trailing arrow is trimmed at the end.
std::string Util::CallChain(const std::vector<std::string>& frames) {
  static constexpr std::string_view kSkipped = "ResponseWrite,ResponseWriteError,";
  std::string chain;
  for (size_t i = 1; i < frames.size(); ++i) {
    const std::string& name = frames[i];
    if (name.empty()) break;
    if (kSkipped.find(name) != std::string_view::npos) continue;
    chain.insert(0, name + "()->");
  }
  while (!chain.empty() && (chain.back() == '-' || chain.back() == '>')) chain.pop_back();
  return chain;
}

std::string Util::MethodName(std::string_view symbol) {
  // "orv::Util::Foo(int) const" -> "Foo"; "ns::Thunk<&f, int (*)()>::Call(lua_State*)" -> "Call":
  // the last name at bracket depth 0, without its scope, template arguments and parameters.
  std::string plain(symbol);
  // ABI tags ("Name[abi:cxx11]") are no part of the name.
  for (size_t at = plain.find("[abi:"); at != std::string::npos; at = plain.find("[abi:", at)) {
    const size_t end = plain.find(']', at);
    // An unclosed tag ends the loop, which would otherwise find the same position forever.
    if (end == std::string::npos) break;
    plain.erase(at, end - at + 1);
  }
  std::string_view s = plain;
  if (!s.empty() && s.back() != ')') {
    // Qualifiers after the parameter list (" const", " &&").
    if (size_t close = s.rfind(')'); close != std::string_view::npos) s = s.substr(0, close + 1);
  }
  if (!s.empty() && s.back() == ')') {
    // Counting from the end finds the bracket that opens the whole parameter list, even with
    // nested ones: "Foo(int (*)())" is cut to "Foo".
    int depth = 0;
    for (size_t i = s.size(); i-- > 0;) {
      if (s[i] == ')') ++depth;
      if (s[i] == '(' && --depth == 0) {
        s = s.substr(0, i);
        break;
      }
    }
  }
  // Drops the method's own template arguments: "void ns::Make<int>" becomes "void ns::Make", and
  // the scan below then returns "Make".
  if (!s.empty() && s.back() == '>') {
    int depth = 0;
    for (size_t i = s.size(); i-- > 0;) {
      if (s[i] == '>') ++depth;
      if (s[i] == '<' && --depth == 0) {
        s = s.substr(0, i);
        break;
      }
    }
  }
  int depth = 0;
  for (size_t i = s.size(); i-- > 0;) {
    const char c = s[i];
    if (c == '>' || c == ')') ++depth;
    if (c == '<' || c == '(') --depth;
    if (depth == 0 && c == ':' && i > 0 && s[i - 1] == ':') return std::string(s.substr(i + 1));
    if (depth == 0 && c == ' ') return std::string(s.substr(i + 1));  // a return type before it
  }
  // No scope and no return type, as in a plain C symbol such as "main".
  return std::string(s);
}

// Resolves each return address to a symbol, demangles it, reduces it with MethodName and joins the
// names with CallChain. It must not be inlined, since the search below looks for its own frame by
// name.
[[gnu::noinline]] std::string Util::GetStackTraceModelName() {
  // Frame 0 is this function, which the chain leaves out; its caller is the innermost name.
  void* frames[64];
  int n = ::backtrace(frames, 64);
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    Dl_info info{};
    if (::dladdr(frames[i], &info) == 0 || info.dli_sname == nullptr) {
      names.emplace_back();
      continue;
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    std::string name = MethodName(status == 0 && demangled ? demangled : info.dli_sname);
    // The demangler allocates its result with malloc and leaves it to the caller; MethodName has
    // already returned its own string. Freeing null is harmless.
    std::free(demangled);
    // A known symbol with no usable name becomes "?", because an empty name would end the chain in
    // CallChain.
    names.push_back(name.empty() ? "?" : name);
  }
  // A sanitizer's runtime puts its own frame for backtrace() in front: the chain starts below
  // this function wherever it stands.
  const auto self = std::find(names.begin(), names.end(), "GetStackTraceModelName");
  // When the name is not found the list stays whole, and CallChain leaves out whatever stands
  // first.
  if (self != names.end()) names.erase(names.begin(), self);
  return CallChain(names);
}

std::shared_ptr<host::Texture2D> Util::TextureFromImage(const std::vector<uint8_t>& bytes,
                                                        const std::string& name) {
  auto texture = host::Texture2D::Create(1, 1, host::TextureFormat::RGBA32, false, name);
  if (!texture->LoadImage(bytes)) return nullptr;
  texture->Apply(false, true);
  return texture;
}

bool Util::ObjectIsExisted(const std::shared_ptr<host::Object>& o) { return host::Alive(o); }

// Resolves every pair or none: {"Ok", "Button", "Title", "Label"} gives two components in that
// order, so callers can rely on positions.
std::vector<std::shared_ptr<host::Component>> Util::GetControl(
    const std::shared_ptr<host::SceneObject>& obj, const std::vector<std::string>& args) {
  std::vector<std::shared_ptr<host::Component>> result;
  // An even count also keeps args[i + 1] in range in the loop below.
  if (args.size() % 2 != 0) {
    QLog::LogError("Util.GetControl needs pairs of child and component names, got {0} names",
                   static_cast<int64_t>(args.size()));
    return result;
  }
  for (size_t i = 0; i < args.size(); i += 2) {
    const std::string& child_name = args[i];
    const std::string& type_name = args[i + 1];
    auto child = GetChild(obj, child_name, false);
    if (!host::Alive(child)) {
      UIHelper::Log("Can't find Obj:{0}", MakeLogArgs(child_name));
      // Returns a new empty list, dropping the components already found.
      return {};
    }
    auto comp = child->GetComponent(type_name);
    if (!host::Alive(comp)) {
      UIHelper::Log("Can't find {0} int {1}", MakeLogArgs(type_name, child_name));
      return {};
    }
    result.push_back(std::move(comp));
  }
  return result;
}

uint32_t Util::getEnctyptSeed() { return host::GetEnctyptSeed(); }

}  // namespace orv
