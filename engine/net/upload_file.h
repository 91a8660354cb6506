#pragma once
// A Lua-created object that moves one picture between the device and a web server: posts a local
// image as a multipart form (field "myFile", file name "head.jpg", type "image/jpg") and downloads
// a picture into a local file, re-encoded as PNG when the path contains ".png", else JPEG. Each
// transfer is a routine on the driver; each outcome reaches its Lua function once, as (true) or
// (false, error text). Main thread only.

#include <string>
#include <utility>
#include <vector>

#include "host/loop/routine.h"
#include "host/lua/ref.h"

namespace orv {

class UploadFile {
 public:
  UploadFile() = default;

  void SetParams(const std::string& key, const std::string& value);
  void StartUploadFile(const std::string& url, const std::string& fileName,
                       host::lua::FunctionRef callBack);
  void StartDownLoadFile(const std::string& url, host::lua::FunctionRef callback,
                         const std::string& downLoadPath);

 private:
  static host::Routine UploadRoutine(std::string url, std::string boundary, std::string body,
                                     host::lua::FunctionRef callback);
  static host::Routine DownloadRoutine(std::string url, std::string path,
                                       host::lua::FunctionRef callback);

  std::vector<std::pair<std::string, std::string>> m_params_list;
  // The pending callbacks; each transfer takes its own copy when it starts.
  host::lua::FunctionRef UploadCallback;
  host::lua::FunctionRef DownloadCallback;
  std::string DownloadPath;
};

}  // namespace orv
