/*
 * Answers the scene driver's resource questions from ResService and hands its batch downloads to
 * DownloadManager as normal files. Callers go through Current(), which picks the installed source,
 * or else the plain one, at the time of the call. The methods are virtual, so an installed
 * subclass can script some of them and inherit the forwarding for the rest.
 */
#include "engine/scene/scene_res_source.h"

#include "engine/resources/file_type.h"
#include "engine/resources/res_service.h"
#include "engine/updater/diff_file_list.h"
#include "engine/updater/download_manager.h"

namespace orv {
namespace {

std::shared_ptr<SceneResSource>& Installed() {
  // Built on the first call, so Install and Current work whatever order the program's static
  // objects are initialised in.
  static std::shared_ptr<SceneResSource> source;
  return source;
}

}  // namespace

void SceneResSource::ReloadRemainFileJson() { ResService::Instance().ReloadRemainFileJson(); }

const std::vector<std::string>& SceneResSource::remainFileList() {
  return ResService::Instance().remainFileList();
}

void SceneResSource::ClearRemainFileList() { ResService::Instance().set_remainFileList({}); }

bool SceneResSource::CheckIsNeedUpdate(const std::string& path) {
  return ResService::Instance().CheckIsNeedUpdate(path);
}

std::string SceneResSource::GetRemoteResMd5(const std::string& path) {
  return ResService::Instance().GetRemoteResMd5(path);
}

int32_t SceneResSource::GetRemoteResVersion(const std::string& path) {
  return ResService::Instance().GetRemoteResVersion(path);
}

int32_t SceneResSource::GetRemoteResSize(const std::string& path) {
  return ResService::Instance().GetRemoteResSize(path);
}

int64_t SceneResSource::BatchEnsureFileList(const std::vector<std::string>& files,
                                            std::vector<std::string>& output) {
  return ResService::Instance().BatchEnsureFileList(files, output);
}

void SceneResSource::AddBatchDownload(const DiffFileList& list, DownloadAllComplete done) {
  DownloadManager::Instance().AddBatchDownload(list, std::move(done), FileType::NormalFile);
}

void SceneResSource::AddBatchDownload(const std::vector<std::string>& paths, int size,
                                      DownloadAllComplete done) {
  DownloadManager::Instance().AddBatchDownload(paths, size, std::move(done), FileType::NormalFile);
}

// The reference is good only until the next Install, which may destroy the source behind it; code
// that waits between frames asks again.
SceneResSource& SceneResSource::Current() {
  static SceneResSource fallback;
  return Installed() ? *Installed() : fallback;
}

void SceneResSource::Install(std::shared_ptr<SceneResSource> source) {
  Installed() = std::move(source);
}

}  // namespace orv
