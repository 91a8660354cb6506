#pragma once
// What the scene driver needs of the resource store and the download manager to bring a scene's
// resources up to date: the list of resources still missing from a partial package, per-path
// version checks, the batch check of a list and the batch downloads. The default forwards to
// ResService and DownloadManager; tests install scripted ones. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/common_proxy.h"

namespace orv {

class DiffFileList;

class SceneResSource {
 public:
  using DownloadAllComplete = CommonProxy::DownloadAllComplete;

  virtual ~SceneResSource() = default;
  virtual void ReloadRemainFileJson();
  virtual const std::vector<std::string>& remainFileList();
  // The remaining list set to none.
  virtual void ClearRemainFileList();
  virtual bool CheckIsNeedUpdate(const std::string& path);
  virtual std::string GetRemoteResMd5(const std::string& path);
  virtual int32_t GetRemoteResVersion(const std::string& path);
  virtual int32_t GetRemoteResSize(const std::string& path);
  virtual int64_t BatchEnsureFileList(const std::vector<std::string>& files,
                                      std::vector<std::string>& output);
  virtual void AddBatchDownload(const DiffFileList& list, DownloadAllComplete done);
  virtual void AddBatchDownload(const std::vector<std::string>& paths, int size,
                                DownloadAllComplete done);

  static SceneResSource& Current();
  // None restores the default.
  static void Install(std::shared_ptr<SceneResSource> source);
};

}  // namespace orv
