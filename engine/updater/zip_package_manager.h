#pragma once
// The index from resource paths to the zip packages of the installed package that hold them,
// read once at start-up from "/InfoList" in the packaged directory (a JSON object: resource path
// -> zip package path). Keys and package paths that would leave the data root are refused when
// the index is read. Single instance; main thread.

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/foundation/singleton.h"

namespace orv {

class ZipPackageManager : public Singleton<ZipPackageManager> {
 public:
  static constexpr const char* kInfoList = "/InfoList";

  void init();
  bool IsInit() const { return _isJsonInit; }
  // The normalised zip package path of a resource path; the path itself without an index, and
  // the normalised path when the index does not hold it.
  std::string getRealPath(std::string_view path) const;
  // The full read-only path of the resource's zip package (its "file:///" form when isDown);
  // empty for an unknown path, a missing index or a missing package file.
  std::string getResPath(std::string_view path, bool isDown) const;
  std::size_t Count() const { return _resZipDic.size(); }

 private:
  bool _isJsonInit = false;
  std::unordered_map<std::string, std::string> _resZipDic;
};

}  // namespace orv
