#include "app/orv-client/client_core.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/orv-client/builtin_assets.h"
#include "app/orv-client/demo_server.h"
#include "app/orv-client/game_layers.h"
#include "engine/core/client_info.h"
#include "engine/driver/main_start.h"
#include "engine/driver/x_client_proxy.h"
#include "engine/log/q_log.h"
#include "engine/models/model_component_types.h"
#include "engine/models/model_effect_component_types.h"
#include "engine/platform/screen_util.h"
#include "engine/ui/ui_widget_types.h"
#include "engine/ui_lists/list_component_types.h"
#include "engine/updater/ui_load_panel.h"
#include "engine/updater/update_controller_ex.h"
#include "host/activity/desktop_activity.h"
#include "host/activity/host_activity.h"
#include "host/files/app_paths.h"
#include "host/files/files.h"
#include "host/http/http_client.h"
#include "host/loop/clock.h"
#include "host/loop/host.h"
#include "host/physics/world_component_types.h"
#include "host/render/camera.h"
#include "host/render/texture.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "host/ui/canvas_painter.h"
#include "host/ui/ui_component_types.h"

namespace orv::app {

namespace fs = std::filesystem;

void ResetEngineState() {
  xClientProxy::ResetEngine();
  QLog::Reset();
}

ClientCore::ClientCore(ClientOptions options) : options_(std::move(options)) {}

ClientCore::~ClientCore() { Shutdown(); }

bool ClientCore::Boot() {
  std::error_code ec;
  if (!fs::is_directory(options_.package_dir, ec)) {
    error_ = "package directory not found: " + options_.package_dir;
    state_ = StopReason::kEngineError;
    return false;
  }
  fs::create_directories(options_.data_dir, ec);
  if (!fs::is_directory(options_.data_dir, ec)) {
    error_ = "data directory cannot be made: " + options_.data_dir;
    state_ = StopReason::kEngineError;
    return false;
  }

  std::string server_dir = options_.server_dir;
  if (server_dir.empty()) {
    fs::path package = fs::path(options_.package_dir).lexically_normal();
    if (!package.has_filename()) package = package.parent_path();
    server_dir = package.string() + "-server";
  }
  if (!options_.config_url.empty()) {
    config_url_ = options_.config_url;
  } else if (options_.serve_demo && fs::is_directory(server_dir, ec)) {
    server_ = std::make_unique<DemoServer>(server_dir);
    if (!server_->Start()) {
      error_ = "demo server could not start";
      state_ = StopReason::kEngineError;
      server_.reset();
      return false;
    }
    config_url_ = server_->ConfigUrl();
  }
  // The demo game reads where its game server listens from the data folder.
  const fs::path game_server_note = fs::path(options_.data_dir) / "demo_game_server.txt";
  if (server_) {
    std::ofstream(game_server_note) << "localhost " << server_->gameServerPort() << "\n";
  } else {
    fs::remove(game_server_note, ec);
  }

  // The desktop host activity answers the SDK and device queries with its documented defaults.
  host::Activity::Install(std::make_shared<host::DesktopActivity>([](std::string_view) {}));
  host::Host::Reset();
  // Reads of the screen (captures) see the interface; nothing is drawn unless one is made.
  host::CanvasPainter::Install();
  host::RegisterUIComponentTypes();
  host::RegisterWorldComponentTypes();
  RegisterUIWidgetTypes();
  RegisterListComponentTypes();
  RegisterEffectComponentTypes();
  RegisterModelComponentTypes();
  FillBuiltinAssets();
  NameGameLayers();  // before the driver's creation reads them
  if (options_.real_time) host::Host::SetClock(std::make_shared<host::RealClock>());
  const std::string package = fs::absolute(options_.package_dir).lexically_normal().string();
  const std::string data = fs::absolute(options_.data_dir).lexically_normal().string();
  host::AppPaths::Set({.data_path = package,
                       .persistent_data_path = data,
                       .streaming_assets_path = package,
                       .temporary_cache_path = (fs::path(data) / "cache").string()});

  // The start scene: the main camera (which the entry component attaches the driver to and the
  // screen effects sit on), and the object the host activity sends its messages to.
  auto camera = host::SceneObject::Create("MainCamera");
  camera->SetTag("MainCamera");
  camera->AddComponent<host::Camera>();
  host::SceneObject::Create("GameMain");
  auto entry = host::SceneObject::Create("MainStart");
  entry->AddComponent<MainStart>();

  error_observer_ = QLog::AddObserver([this](int level, std::string_view text) {
    if (level == 1 && text.starts_with("MainStart Start : find MainCamera failed")) {
      error_ = std::string(text);
    }
    // Workers log too: the first error line is kept under its own lock.
    std::lock_guard<std::mutex> g(first_error_mutex_);
    if (level <= 1 && first_error_.empty()) first_error_ = text.substr(0, text.find('\n'));
  });
  booted_ = true;
  return true;
}

void ClientCore::CheckEngineState() {
  if (state_ != StopReason::kRunning) return;
  if (!xClientProxy::mStopCause.empty()) {
    error_ = xClientProxy::mStopCause;
    state_ = StopReason::kEngineError;
    return;
  }
  if (host::Host::quitRequested()) {
    state_ = StopReason::kQuitRequested;
    return;
  }
  if (xClientProxy::mShaderLoadFailed) error_ = "the shader bundle could not be loaded";
  if (auto* update = UpdateControllerEx::GetInstance(0); update && update->IsUpdateError()) {
    // The first error the engine logged names the cause; the panel's tip is the fallback.
    std::string cause;
    {
      std::lock_guard<std::mutex> g(first_error_mutex_);
      cause = first_error_;
    }
    auto panel = UILoadPanel::Instance();
    if (cause.empty() && panel) cause = panel->TipsText();
    error_ = "update stopped" + (cause.empty() ? std::string() : ": " + cause);
  }
  if (!error_.empty()) {
    state_ = StopReason::kEngineError;
    return;
  }
}

StopReason ClientCore::Frame(double dt) {
  if (!booted_ || state_ != StopReason::kRunning) return state_;
  // The packaged configuration names the real configuration server; the demo's own server
  // stands in for it (re-applied because every reload re-reads the configuration).
  if (!config_url_.empty() && ClientInfo::ConfigUrl != config_url_) {
    ClientInfo::ConfigUrl = config_url_;
    ClientInfo::ConfigUrl2 = config_url_;
  }
  // The step web logs go to the demo server, which records them.
  if (server_ && ClientInfo::StaticUrl != server_->StepLogUrl()) {
    ClientInfo::StaticUrl = server_->StepLogUrl();
  }
  if (options_.real_time) {
    host::Host::Frame();
  } else {
    host::Host::Frame(dt);
  }
  CheckEngineState();
  return state_;
}

void ClientCore::Pause() {
  if (!booted_ || shut_down_) return;
  host::Host::SetApplicationFocus(false);
  host::Host::SetApplicationPause(true);
}

void ClientCore::Resume() {
  if (!booted_ || shut_down_) return;
  host::Host::SetApplicationPause(false);
  host::Host::SetApplicationFocus(true);
}

std::optional<ClientCore::Progress> ClientCore::LoadingProgress() const {
  auto panel = UILoadPanel::Instance();
  if (!panel || panel->destroyed()) return std::nullopt;
  return Progress{panel->m_CurrentProcess, panel->TipsText()};
}

void ClientCore::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  if (booted_) {
    host::Host::Shutdown();
    host::Host::Reset();
  }
  if (error_observer_ != 0) QLog::RemoveObserver(error_observer_);
  error_observer_ = 0;
  if (booted_) {
    // The engine's workers are joined and this thread's kept-alive connections closed before the
    // server stops: it waits for every connection still open to it.
    ResetEngineState();
    host::http::PolledRequest::CloseIdleConnections();
    host::Activity::Install(nullptr);
  }
  if (server_) server_->Stop();
}

bool ClientCore::SaveScreenshot(const std::string& path, std::string* error) {
  const int w = host::Screen::width(), h = host::Screen::height();
  auto texture = host::Texture2D::Create(w, h, host::TextureFormat::RGB24, false, path);
  texture->ReadPixels(host::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, 0);
  texture->Apply(false);
  const std::string png = ScreenUtil::EncodeToPNG(*texture);
  if (png.empty()) {
    *error = "the screen holds no pixels";
    return false;
  }
  return host::AtomicWrite(host::Files::Current(), path, png, error);
}

}  // namespace orv::app
