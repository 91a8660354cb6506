#pragma once
// The world of the resource binding tests: a Lua state with the whole binding list registered in
// its order (so a binding listed before its base fails here), a stepped frame loop with a fresh
// batch manager, bundles written into a temporary folder and served at "/assetbundle/android/..."
// by a scripted resource source, and the engine log lines.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/lua_binder.h"
#include "engine/driver/lua_bindings.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/resources/batch_manager.h"
#include "engine/resources/www_loader.h"
#include "host/assets/asset_bundle.h"
#include "host/assets/bundle_writer.h"
#include "host/image/image_codec.h"
#include "host/loop/host.h"
#include "host/lua/lua.h"
#include "tests/support/bundle_world.h"
#include "tests/support/temp_dir.h"

namespace orv::test {

// The registration list as the paced registration runs it, all at once.
inline void RegisterBindingList(lua_State* L) {
  LuaBinder::Reset();
  LuaBinder::BindingList = &LuaBindings::Fill;
  LuaBinder::Bind(L);
  LuaBinder::RegisterStartupTypes(L);
  for (const auto& e : LuaBinder::binder_delgate_dic) {
    if (e.module.empty()) {
      host::lua::Binder b(L);
      e.registration(b);
    } else {
      host::lua::Binder b(L, e.module);
      e.registration(b);
    }
  }
}

class FileResSource : public ServedFileSource {
 public:
  bool CheckIsNeedUpdate(const std::string&) override { return false; }
  // Every download fails, answered at the start of the next test frame.
  void CreateNewLoadQuest(const std::string&, int, DownloadDone done) override {
    if (done) pending.push_back(std::move(done));
  }
  void FailDownloads() {
    auto list = std::move(pending);
    pending.clear();
    for (auto& done : list) done(false);
  }
  std::vector<DownloadDone> pending;
};

class LuaResEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = std::make_shared<FileResSource>();
    EnterBundleWorld(source_);
    observer_ = QLog::AddObserver([this](int level, std::string_view text) {
      logs_.push_back({level, std::string(text)});
    });
    lua_.SetErrorSink([this](std::string_view e) { lua_errors_.emplace_back(e); });
    RegisterAll();
  }
  void TearDown() override {
    QLog::RemoveObserver(observer_);
    LeaveBundleWorld();
    LuaBinder::Reset();
  }

  void RegisterAll() { RegisterBindingList(lua_.L()); }

  // Runs a chunk; failures report the Lua message with its traceback.
  ::testing::AssertionResult Run(const std::string& code) {
    std::string error;
    if (lua_.DoBuffer(code, "test", &error)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << error;
  }
  // The error message of a chunk that must fail (empty when it ran).
  std::string RunError(const std::string& code) {
    std::string error;
    return lua_.DoBuffer(code, "test", &error) ? std::string() : error;
  }
  template <typename T>
  T Global(const char* name) {
    lua_getglobal(lua_.L(), name);
    T v = host::lua::Stack<T>::Get(lua_.L(), -1);
    lua_pop(lua_.L(), 1);
    return v;
  }

  // A 4 x 2 picture as PNG bytes.
  static std::vector<uint8_t> Png() {
    host::image::Image img{4, 2, std::vector<uint8_t>(4 * 2 * 4, 200)};
    std::string png = host::image::EncodePng(img);
    return {png.begin(), png.end()};
  }
  // Writes a bundle of `assets` and serves it as the resource `name` (".assetpk" included).
  std::string ServeBundle(const std::string& name,
                          const std::vector<host::BundleAssetSource>& assets) {
    auto file = dir_.path() / "bundles" / name;
    std::filesystem::create_directories(file.parent_path());
    std::string error;
    EXPECT_TRUE(host::WriteBundle(file.string(), assets, &error)) << error;
    return Serve(Util::GetAssetPath(name), file.string());
  }
  // A bundle whose one asset is a texture named `asset`.
  std::string ServeTextureBundle(const std::string& name, const std::string& asset) {
    return ServeBundle(name, {{asset, "texture", asset + ".png", Png()}});
  }
  std::string ServeFile(const std::string& res_path, const std::vector<uint8_t>& bytes) {
    auto file = dir_.path() / "files" / std::to_string(source_->files.size());
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return Serve(res_path, file.string());
  }
  std::string Serve(std::string path, const std::string& file) {
    for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    source_->files[path] = file;
    return path;
  }

  // Downloads asked for in the last frame fail, then one frame of the driver.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      source_->FailDownloads();
      StepBundleWorld();
    }
  }
  bool Logged(const std::string& part) const {
    for (const auto& [level, text] : logs_)
      if (text.find(part) != std::string::npos) return true;
    return false;
  }

  TempDir dir_;
  host::lua::State lua_;
  std::shared_ptr<FileResSource> source_;
  std::vector<std::pair<int, std::string>> logs_;
  std::vector<std::string> lua_errors_;
  int observer_ = 0;
};

}  // namespace orv::test
