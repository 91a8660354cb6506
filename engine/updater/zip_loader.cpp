#include "engine/updater/zip_loader.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <streambuf>
#include <utility>

#include <zip.h>

#include "engine/core/common_proxy.h"
#include "engine/core/q_log.h"
#include "engine/foundation/util.h"
#include "engine/net/http_accessor.h"
#include "engine/resources/res_service.h"
#include "engine/updater/www_downloader2.h"

namespace orv {
namespace {

std::string ZipErrorText(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string msg = zip_error_strerror(&e);
  zip_error_fini(&e);
  return msg;
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Reads an entry through the copy buffer and writes every piece to the temporary file as the
// digest consumes it, so each entry is decompressed once.
class TeeBuf : public std::streambuf {
 public:
  TeeBuf(ZipArchive::EntryReader& in, UpdaterFiles::Writer& out, std::vector<char>& buffer)
      : in_(in), out_(out), buffer_(buffer) {}
  std::string read_error;
  std::string write_error;

 protected:
  int_type underflow() override {
    if (!read_error.empty() || !write_error.empty()) return traits_type::eof();
    int64_t n = in_.Read(buffer_.data(), buffer_.size(), &read_error);
    if (n <= 0) return traits_type::eof();
    if (!out_.Write(buffer_.data(), static_cast<std::size_t>(n), &write_error)) {
      return traits_type::eof();
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
    return traits_type::to_int_type(buffer_[0]);
  }

 private:
  ZipArchive::EntryReader& in_;
  UpdaterFiles::Writer& out_;
  std::vector<char>& buffer_;
};

}  // namespace

// --- ZipArchive ---------------------------------------------------------------------------------

std::unique_ptr<ZipArchive> ZipArchive::Open(const std::string& path, std::string* error) {
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!z) {
    *error = ZipErrorText(code);
    return nullptr;
  }
  return std::unique_ptr<ZipArchive>(new ZipArchive(z));
}

ZipArchive::~ZipArchive() { zip_discard(zip_); }

std::size_t ZipArchive::Count() const {
  zip_int64_t n = zip_get_num_entries(zip_, 0);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::optional<ZipArchive::EntryInfo> ZipArchive::Entry(std::size_t index,
                                                       std::string* error) const {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(zip_, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
    *error = zip_strerror(zip_);
    return std::nullopt;
  }
  EntryInfo info;
  info.name = st.name;
  info.is_directory = !info.name.empty() && info.name.back() == '/';
  info.compressed_size = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
  info.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
  return info;
}

std::unique_ptr<ZipArchive::EntryReader> ZipArchive::OpenEntry(std::size_t index,
                                                               std::string* error) const {
  zip_file_t* f = zip_fopen_index(zip_, index, 0);
  if (!f) {
    *error = zip_strerror(zip_);
    return nullptr;
  }
  return std::unique_ptr<EntryReader>(new EntryReader(f));
}

ZipArchive::EntryReader::~EntryReader() { zip_fclose(file_); }

int64_t ZipArchive::EntryReader::Read(void* buffer, std::size_t size, std::string* error) {
  zip_int64_t n = zip_fread(file_, buffer, size);
  if (n < 0) *error = zip_file_strerror(file_);
  return n;
}

// --- ZipLoader ----------------------------------------------------------------------------------

ZipLoader::~ZipLoader() {
  quit_.store(true);
  _threadStartFlag.store(false);
  UnzipEvent.WakeAll();
  UnzipEvent.Set();
  _zipThread.Join();
}

int ZipLoader::UnzipFile(std::vector<std::string> fileList, UnzipCallback callback) {
  if (!_zipThread.started()) {
    _zipThread = host::threads::Thread([this] { WorkerLoop(); },
                                       static_cast<std::size_t>(HttpAccessor::threadStackSize));
    if (!_zipThread.started()) QLog::LogError("[keypath] ZipLoader could not start its thread");
  }
  _threadStartFlag.store(true);
  _stopUnzipFlag.store(false);
  UnzipRequest request;
  request.Id = GetTaskId();
  request.FileList = std::move(fileList);
  request.UnzipCallbackList = std::move(callback);
  request.Result = UnzipResult::Waiting;
  const int id = request.Id;
  _unzipList.Push(std::move(request));
  UnzipEvent.Set();
  return id;
}

void ZipLoader::Update() {
  auto done = _unzipFinishList.TryPop();
  if (done && done->UnzipCallbackList) done->UnzipCallbackList(done->Result);
}

void ZipLoader::WorkerLoop() {
  while (!quit_.load()) {
    auto request = _threadStartFlag.load() ? _unzipList.TryPop() : std::nullopt;
    if (!request) {
      UnzipEvent.Wait();
      continue;
    }
    Extract(*request);
    _unzipFinishList.Push(std::move(*request));
  }
}

void ZipLoader::Extract(UnzipRequest& request) {
  QLog::Log("[keypath] ZipLoader unzip_begin");
  request.Result = UnzipResult::Success;
  _currentUnzippedByte.store(0);
  std::vector<char> buffer(kCopyBufferSize);
  for (const std::string& package : request.FileList) {
    const std::string zip_path = Util::GetWritablePath(package);
    std::string error;
    auto archive = zip_path.empty() ? nullptr : ZipArchive::Open(zip_path, &error);
    if (!archive) {
      if (zip_path.empty()) error = "path refused";
      const std::string& shown = zip_path.empty() ? package : zip_path;
      QLog::LogError("[keypath]\tZipLoader unzip_error\tzip_file[{0}]\terror[{1}]", shown, error);
      request.Result = UnzipResult::UnzipError;
      break;
    }
    bool fatal = false;
    const std::size_t count = archive->Count();
    for (std::size_t i = 0; i < count && !_stopUnzipFlag.load(); ++i) {
      auto info = archive->Entry(i, &error);
      EntryOutcome outcome =
          info ? ExtractEntry(*archive, i, *info, buffer, &error) : EntryOutcome::ReadError;
      if (outcome == EntryOutcome::Md5Error) {
        request.Result = UnzipResult::ResMd5Error;
      } else if (outcome == EntryOutcome::Refused) {
        QLog::LogError("[keypath]\tZipLoader res_path_refused\tres[{0}]", info->name);
        request.Result = UnzipResult::ResWriteError;
      } else if (outcome == EntryOutcome::WriteError) {
        QLog::LogError("[keypath]\tZipLoader res_write_error\tres[{0}]",
                       CommonProxy::NormalizePath(info->name));
        request.Result = UnzipResult::ResWriteError;
        break;
      } else if (outcome == EntryOutcome::ReadError) {
        QLog::LogError("[keypath]\tZipLoader unzip_error\tzip_file[{0}]\terror[{1}]", zip_path,
                       error);
        request.Result = UnzipResult::UnzipError;
        fatal = true;
        break;
      }
    }
    if (fatal) break;
    if (_stopUnzipFlag.load()) {
      QLog::Log("[keypath]\tZipLoader user_cancel");
      request.Result = UnzipResult::UserCancel;
      break;
    }
  }
  QLog::Log("[keypath] ZipLoader unzip_finish\tresult[{0}]", static_cast<int>(request.Result));
}

ZipLoader::EntryOutcome ZipLoader::ExtractEntry(const ZipArchive& archive, std::size_t index,
                                                const ZipArchive::EntryInfo& info,
                                                std::vector<char>& buffer, std::string* error) {
  if (hooks_.on_entry) hooks_.on_entry(info.name);
  if (info.is_directory) return EntryOutcome::Skipped;
  if (info.name.empty() || !Util::IsSafeResourcePath(info.name)) return EntryOutcome::Refused;
  const std::string res = CommonProxy::NormalizePath(info.name);
  ResService* svc = ResService::GetInstance(0);
  const bool need =
      hooks_.need_update ? hooks_.need_update(res) : (svc && svc->CheckIsNeedUpdate(res));
  if (!need) {
    QLog::Log("[keypath] ZipLoader res_not_need_update\t[{0}]", res);
    return EntryOutcome::Skipped;
  }
  const std::string dst = Util::GetWritablePath(res);
  if (dst.empty()) return EntryOutcome::Refused;

  auto reader = archive.OpenEntry(index, error);
  if (!reader) return EntryOutcome::ReadError;
  UpdaterFiles& files = hooks_.files ? *hooks_.files : UpdaterFiles::Real();
  const std::string temp = dst + ".tmp";
  auto writer = files.Open(temp, false, nullptr, error);
  if (!writer) return EntryOutcome::WriteError;

  TeeBuf tee(*reader, *writer, buffer);
  std::istream stream(&tee);
  const std::string md5 = CommonProxy::MD5Stream(stream);
  auto discard = [&](EntryOutcome outcome) {
    writer.reset();
    files.Remove(temp);
    return outcome;
  };
  if (!tee.read_error.empty()) {
    *error = tee.read_error;
    return discard(EntryOutcome::ReadError);
  }
  if (!tee.write_error.empty()) {
    *error = tee.write_error;
    return discard(EntryOutcome::WriteError);
  }
  const std::string expected =
      hooks_.remote_md5 ? hooks_.remote_md5(res) : (svc ? svc->GetRemoteResMd5(res) : "");
  if (md5.empty() || !EqualsIgnoreCase(md5, expected)) {
    QLog::LogError("[keypath] ZipLoader res_md5_error\tres[{0}]\tres_md5[{1}]\tremote_md5[{2}]",
                   res, md5, Lower(expected));
    return discard(EntryOutcome::Md5Error);
  }
  if (!writer->Sync(error) || !writer->Close(error) || !files.Rename(temp, dst, error)) {
    return discard(EntryOutcome::WriteError);
  }
  const int32_t version = hooks_.remote_version ? hooks_.remote_version(res)
                                                : (svc ? svc->GetRemoteResVersion(res) : 0);
  const bool recorded = hooks_.update_res ? hooks_.update_res(res, version, md5)
                                          : (svc && svc->UpdateRes(res, version, md5));
  if (!recorded) {
    *error = "database write failed";
    return EntryOutcome::WriteError;
  }
  _currentUnzippedByte.fetch_add(static_cast<int>(info.compressed_size));
  return EntryOutcome::Written;
}

}  // namespace orv
