/*
 * Loads a JSON object into a hash map and answers path lookups from it. init sets _isJsonInit
 * last, and until then both lookups return before touching the map. Keys are normalised when
 * stored and again when searched, so both sides must keep using the same function.
 */
#include "engine/updater/zip_package_manager.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"

namespace orv {
namespace {

bool IsFile(const std::string& path) {
  // The error_code overload turns a failed query into false instead of an exception.
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

void ZipPackageManager::init() {
  _isJsonInit = false;
  _resZipDic.clear();
  const std::string file = Util::GetReadOnlyPath(kInfoList);
  const bool exists = IsFile(file);
  QLog::Log("[keypath] ZipPackageManager init, isExists2:{0}", exists);
  if (!exists) return;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions off, a syntax error gives a discarded value, tested below.
  auto j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    QLog::LogError("ZipPackageManager::init InfoList is not a JSON object: {0}", file);
    return;
  }
  for (const auto& [res, zip] : j.items()) {
    std::string reason;
    if (!zip.is_string()) {
      QLog::LogError("ZipPackageManager::init refused entry [{0}]: package is not a string", res);
      continue;
    }
    const std::string package = zip.get<std::string>();
    if (!Util::IsSafeResourcePath(res, &reason) || !Util::IsSafeResourcePath(package, &reason)) {
      QLog::LogError("ZipPackageManager::init refused entry [{0}] -> [{1}]: {2}", res, package,
                     reason);
      continue;
    }
    // When two keys normalise alike, the one sorting later wins, since nlohmann::json iterates
    // objects in key order, not file order.
    _resZipDic[CommonProxy::NormalizePath(res)] = package;
  }
  // Reached even if every entry was refused: "{}" gives IsInit() true with Count() 0.
  _isJsonInit = true;
}

std::string ZipPackageManager::getRealPath(std::string_view path) const {
  if (path.empty() || !_isJsonInit) return std::string(path);
  const std::string key = CommonProxy::NormalizePath(path);
  auto it = _resZipDic.find(key);
  if (it == _resZipDic.end()) {
    QLog::Log("ZipPackageManager::getRealPath no key:{0}", std::string(path));
    return key;
  }
  return CommonProxy::NormalizePath(it->second);
}

std::string ZipPackageManager::getResPath(std::string_view path, bool isDown) const {
  if (path.empty() || !_isJsonInit) return {};
  auto it = _resZipDic.find(CommonProxy::NormalizePath(path));
  if (it == _resZipDic.end()) {
    QLog::Log("ZipPackageManager::getResPath no key:{0}", std::string(path));
    return {};
  }
  const std::string full = Util::GetReadOnlyPath(it->second);
  if (!IsFile(full)) {
    QLog::Log("ZipPackageManager::getResPath file not found:{0} {1}", std::string(path),
              it->second);
    return {};
  }
  // Existence was checked on the plain path because the isDown form is a URL, which the filesystem
  // call cannot open.
  return isDown ? Util::GetDownReadOnlyPath(it->second) : full;
}

}  // namespace orv
