#include "engine/updater/ui_load_panel.h"

#include <exception>
#include <utility>

#include "engine/core/client_info.h"
#include "engine/core/common_proxy.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/core/q_log.h"
#include "engine/foundation/tween_supervise.h"
#include "engine/foundation/util.h"
#include "engine/platform/plinth3d_helper.h"
#include "engine/resources/file_helper_ex.h"
#include "engine/ui_lists/ugui_rich_text.h"
#include "engine/updater/loading_error.h"
#include "engine/updater/ui_load_panel_control.h"
#include "host/assets/asset_bundle.h"
#include "host/loop/time.h"
#include "host/screen/screen.h"
#include "host/tween/transform_tweens.h"

namespace orv {
namespace {

std::shared_ptr<host::SceneObject> AddChild(const std::shared_ptr<host::SceneObject>& parent,
                                            const std::string& name) {
  auto child = host::SceneObject::Create(name);
  child->transform()->SetParent(parent->transform(), false);
  child->AddComponent<UILoadPanelRect>();
  return child;
}

UILoadPanelRect& RectOf(const std::shared_ptr<host::SceneObject>& o) {
  return *o->GetComponent<UILoadPanelRect>();
}

std::string Compose(std::string_view format, const LogArgs& args) {
  std::string out, error;
  if (!QLog::Format(format, args, &out, &error)) return std::string(format);
  return out;
}

}  // namespace

std::shared_ptr<UILoadPanel> UILoadPanel::Instance() {
  auto panel = instance_.lock();
  return panel && !panel->destroyed() ? panel : nullptr;
}

void UILoadPanel::SetInstance(const std::shared_ptr<UILoadPanel>& panel) { instance_ = panel; }

UILoadPanel::LoadPanelLoadedComplete UILoadPanel::LoadPanelLoadedCompleteFromLua(
    LoadPanelLoadedComplete func) {
  return func;
}

std::shared_ptr<UILoadPanel> UILoadPanel::OpenLoadingView(LoadPanelLoadedComplete ready,
                                                          LoadPanelLoadedComplete loadedComplete) {
  if (auto open = Instance()) {
    QLog::LogError("loading panel already opening");
    return open;
  }
  readyloading = std::move(ready);
  complete = std::move(loadedComplete);
  std::string path = Util::GetReadOnlyPathForLoadFromFile(kBundlePath);
  QLog::Log("Panel assets: {0} ", path);
  if (path.empty()) {
    QLog::LogError("Loaded Asset Fail,please check: ");
    return nullptr;
  }
  auto object = host::SceneObject::Create("UILOADING_PANEL");
  object->AddComponent<UILoadPanelRect>()->adaptToParent = true;
  auto panel = object->AddComponent<UILoadPanel>();
  if (!panel) {
    QLog::Log("loadPanelScript fail");
    return nullptr;
  }
  panel->ReadyCallBack();
  RunLoadingScript();
  return Instance();
}

std::shared_ptr<UILoadPanel> UILoadPanel::OpenLoadingViewLua(
    const std::string&, host::lua::FunctionRef readyLoading,
    host::lua::FunctionRef loadedComplete) {
  LoadPanelLoadedComplete ready;
  if (readyLoading) ready = [readyLoading] { readyLoading.Call(); };
  LoadPanelLoadedComplete done;
  if (loadedComplete) {
    done = [loadedComplete] {
      loadedComplete.Call();
      if (auto panel = Instance()) panel->OnClose();
    };
  }
  return OpenLoadingView(std::move(ready), std::move(done));
}

void UILoadPanel::RunLoadingScript() {
  LuaScriptMgr* mgr = LuaScriptMgr::GetInstance(0);
  if (!mgr) return;
  // An empty file is an empty script: it runs (doing nothing) and the packaged copy is not read.
  std::optional<FileHelperEx::Bytes> bytes = FileHelperEx::ReadAllBytes(kLoadingScript);
  std::string error = bytes ? std::string() : "no such file";
  if (bytes) {
    std::string text(bytes->begin(), bytes->end());
    if (mgr->state().DoBuffer(text, std::string("@") + kLoadingScript, &error)) return;
  }
  QLog::Log("[keypath] read or run misc/loading.lua failed, run the packaged copy: {0}", error);
  std::string packaged = FileHelperEx::ReadAllTextInStreamingAsset(kLoadingScript);
  if (packaged.empty()) return;
  if (!mgr->state().DoBuffer(packaged, std::string("@") + kLoadingScript, &error)) {
    QLog::LogError("[keypath] packaged misc/loading.lua failed: {0}", error);
  }
}

void UILoadPanel::Awake() {
  host::Object::DontDestroyOnLoad(gameObject());
  BuildLayout();
  instance_ = std::static_pointer_cast<UILoadPanel>(shared_from_this());
  if (!ProcessStarting) {
    ProcessStarting = true;
    StartProgressRoutine();
  }
}

void UILoadPanel::BuildLayout() {
  auto self = gameObject();
  root_ = AddChild(self, "root");
  RectOf(root_).adaptToParent = true;

  loading_bg_ = AddChild(root_, "loading_bg");
  RectOf(loading_bg_).sizeDelta = {640, 1136};

  logo_ = AddChild(root_, "logo");
  RectOf(logo_).anchoredPosition = {0, 385, 0};
  RectOf(logo_).sizeDelta = {512, 221};

  process_bg_ = AddChild(root_, "process_bg");
  RectOf(process_bg_).anchorMin = RectOf(process_bg_).anchorMax = {0.5f, 0};
  RectOf(process_bg_).anchoredPosition = {0, 80, 0};
  RectOf(process_bg_).sizeDelta = {482, 20};

  process_fg_ = AddChild(process_bg_, "process_fg");
  auto& fg = RectOf(process_fg_);
  fg.pivot = {0, 0.5f};
  fg.anchorMin = {0, 0.5f};
  fg.anchorMax = {1, 0.5f};
  fg.anchoredPosition = {0, 0, 0};
  fg.sizeDelta = {0, 20};
  process_fg_->transform()->SetLocalScale({0, 1, 1});

  process_text_obj_ = AddChild(root_, "process_text");
  RectOf(process_text_obj_).anchorMin = RectOf(process_text_obj_).anchorMax = {0.5f, 0};
  RectOf(process_text_obj_).anchoredPosition = {0, 100, 0};
  process_text_label_ = process_text_obj_->AddComponent<UGUIRichText>();
  if (process_text_label_) {
    process_text_label_->SetColor(host::Color::white());
    process_text_label_->SetFontSize(15);
    process_text_label_->SetAlignment(USRTTextAnchor::MiddleCenter);
    process_text_label_->SetText("0 %");
  }

  load_ = AddChild(self, "Load");

  tips_ = AddChild(self, "tips");
  auto& tr = RectOf(tips_);
  tr.anchorMin = {0, 0};
  tr.anchorMax = {1, 0};
  tr.sizeDelta = {0, 50};
  tips_->transform()->SetLocalPosition({0, 110, 0});

  health_tips_ = AddChild(self, "healthTipsLabel");
  auto& hr = RectOf(health_tips_);
  hr.anchorMin = {0, 0};
  hr.anchorMax = {1, 0};
  hr.sizeDelta = {0, 100};
  health_tips_->transform()->SetLocalPosition({0, 190, 0});

  if (_effectLoading01) _effectLoading01->SetActive(false);
}

std::shared_ptr<host::SceneObject> UILoadPanel::Node(const std::string& path) const {
  auto object = gameObject();
  if (!object) return nullptr;
  auto t = object->transform()->Find(path);
  return t ? t->gameObject() : nullptr;
}

std::string UILoadPanel::ProcessText() const {
  return process_text_label_ ? process_text_label_->text() : std::string();
}

void UILoadPanel::Init() {
  ShowLoadCircle(true);
  std::string text = "更新中...";
  ClientInfo::ReadLoadingModuleString("loading_tips_defalut", text);
  // "[b]" is no tag of the rich text's markup: it shows as written.
  if (process_text_label_) process_text_label_->SetText("[b]" + text);
  std::string health;
  ClientInfo::ReadLoadingModuleString("health_tip_Loading", health);
  health_text_ = health;
  if (_effectLoading01) _effectLoading01->SetActive(false);
}

void UILoadPanel::ShowTips(const std::string& tips, const std::string&, const std::string&) {
  tips_text_ = tips;
}

void UILoadPanel::SetTipsPosition(const host::Vector3& position) {
  if (tips_) tips_->transform()->SetLocalPosition(position);
}

void UILoadPanel::ShowLoadCircle(bool isShow) {
  if (!load_) return;
  load_->SetActive(isShow);
  if (CircleTween) {
    // A second show would stack a second rotation; the running one is replaced.
    CircleTween->Kill(false);
    CircleTween.reset();
  }
  if (!isShow) return;
  auto t = load_->transform();
  host::Vector3 end = t->localEulerAngles();
  end.z -= 360;
  CircleTween = TweenSupervise::Instance().DoLocalRotate(
      t, end, 1.5f, static_cast<int>(host::tween::RotateMode::FastBeyond360));
  if (CircleTween) CircleTween->SetEase(host::tween::Ease::Linear).SetLoops(-1);
}

bool UILoadPanel::IsCircleShown() const { return load_ && load_->activeSelf(); }

void UILoadPanel::StartProcess(float startProcess, const std::string&) {
  m_TotalProcess = startProcess;
}

void UILoadPanel::EndProcess() {
  m_TotalProcess = 1;
  ProcessStarting = false;
}

void UILoadPanel::Refresh() {
  m_CurrentProcess = 0;
  m_TotalProcess = 0.1f;
  SetIsProcessEnd(false);
  IsShowComplete = false;
}

void UILoadPanel::SetIsProcessEnd(bool value) {
  IsProcessEnd = value;
  if (!value && !progress_routine_.running()) StartProgressRoutine();
}

void UILoadPanel::StartProgressRoutine() {
  auto object = gameObject();
  if (!object || !object->activeInHierarchy() || destroyed()) return;
  progress_routine_ = StartRoutine(ProgressRoutine());
}

host::Routine UILoadPanel::ProgressRoutine() {
  while (!IsProcessEnd) {
    co_await host::NextFrame();
    if (IsProcessEnd) break;
    m_ProcessTime += host::Time::deltaTime();
    if (m_ProcessTime <= 0.05f) continue;
    if (m_CurrentProcess >= 1) {
      IsProcessEnd = true;
      if (process_fg_) process_fg_->transform()->SetLocalScale({1, 1, 1});
      co_await host::NextFrame();
      if (auto done = complete) done();
      co_return;
    }
    m_CurrentProcess += m_ProcessTime >= 0.15f ? 0.15f : std::min(m_ProcessTime, 0.1f);
    m_ProcessTime = 0;
    if (m_CurrentProcess >= m_TotalProcess) m_CurrentProcess = m_TotalProcess;
    if (process_fg_) process_fg_->transform()->SetLocalScale({m_CurrentProcess, 1, 1});
  }
}

float UILoadPanel::FillScale() const {
  return process_fg_ ? process_fg_->transform()->localScale().x : 0;
}

void UILoadPanel::ShowHideProgress(bool flag) {
  if (!process_bg_ || !process_fg_) return;
  process_bg_->SetActive(flag);
  process_fg_->SetActive(flag);
}

bool UILoadPanel::IsProgressShown() const { return process_bg_ && process_bg_->activeSelf(); }

void UILoadPanel::ShowTipsPanel(bool isShow) {
  if (!commonalityBundle) {
    QLog::DebugLog(1, "commonalityBundle is null", {});
  } else {
    QLog::DebugLog(3, "commonalityBundle is suc", {});
  }
  if (!_updateInfoPanel) {
    _updateInfoPanel = AddChild(gameObject(), "update_info_panel");
    AddChild(_updateInfoPanel, "ct_lab");
    for (const char* button : {"_rightButton", "_leftButton", "close_button"}) {
      AddChild(AddChild(_updateInfoPanel, button), "Text");
    }
    question_text_ = Compose("<color=#ffffff>{0}</color>",
                             MakeLogArgs(LoadingText("tips_update_title", "提示")));
  }
  _updateInfoPanel->SetActive(isShow);
}

bool UILoadPanel::IsQuestionShown() const {
  return _updateInfoPanel && _updateInfoPanel->activeSelf();
}

void UILoadPanel::ShowConfirmUpdateButton(bool isShow, int size, ConfirmCallback callback) {
  ShowTipsPanel(isShow);
  _confirmUpdateCallback = std::move(callback);
  try {
    button_yes_text_ = LoadingText("confirm_update", "确定");
    button_no_text_ = LoadingText("cancel_update", "取消");
    QLog::Log("ShowConfirmUpdateButton");
    std::string first = LoadingText(
        "tips_update_content1", "你当前未使用Wifi，是否使用手机流量下载资源?<color=#01cb07>(约");
    std::string second = LoadingText("tips_update_content2", "MB)</color>");
    question_text_ = Compose(
        "{0}{1:N2}{2}", MakeLogArgs(first, static_cast<double>(size) / 1024.0 / 1024.0, second));
  } catch (const std::exception& e) {
    QLog::Log("{0}  ====stack====UILoadPanel", e.what());
    QLog::LogStackTrace();
    throw;
  }
}

void UILoadPanel::AnswerQuestion(bool answer) {
  // Taken before the call: the answer may open the next question or leave the state.
  ConfirmCallback callback = std::move(_confirmUpdateCallback);
  _confirmUpdateCallback = nullptr;
  if (callback) callback(answer);
}

void UILoadPanel::ContinueUpdate(bool isUpdate) { AnswerQuestion(isUpdate); }

bool UILoadPanel::ClickQuestionButton(const std::string& button) {
  if (button != "_rightButton" && button != "_leftButton" && button != "close_button") {
    return false;
  }
  ShowTipsPanel(false);
  AnswerQuestion(button == "_rightButton");
  return true;
}

void UILoadPanel::ShowForceUpdateButton(bool isShow, bool) {
  ShowTipsPanel(isShow);
  question_text_ =
      "Please refresh the packaged assets folder of the editor project before running again.";
}

void UILoadPanel::ForceUpdate() {
  QLog::Log("[keypath] open force update url {0}", ClientInfo::forceUpdateUrl);
}

void UILoadPanel::popUpdateAlertView(bool isForce) {
  std::string title = LoadingText("update_title", "");
  std::string ok = LoadingText("confirm", "确定");
  std::string cancel = LoadingText("cancel", "取消");
  std::string message =
      isForce
          ? LoadingText("force_update", "当前客户端版本过低，请先更新客户端")
          : LoadingText("remind_update", "发现客户端最新版本，游戏更流畅，更新到最新客户端版本");
  try {
    Plinth3DHelper::popUpdateAlertView(title, message, ok, cancel, ClientInfo::forceUpdateUrl);
  } catch (const std::exception& e) {
    QLog::LogError("popUpdateAlertView failed: {0}", e.what());
  }
}

void UILoadPanel::ShowSimpleTipsPanel(const std::string& text) {
  try {
    if (!_simpleTipsPanel) {
      _simpleTipsPanel = host::SceneObject::Create("_simpleTipsPanel");
      _simpleTipsPanel->AddComponent<UILoadPanelRect>()->adaptToParent = true;
      auto bg = AddChild(_simpleTipsPanel, "_simpleTipsBg");
      AddChild(bg, "_simpleTipsLabel");
    }
    _simpleTipsPanel->SetActive(true);
    simple_tips_text_ = text;
  } catch (const std::exception& e) {
    QLog::Log("ShowSimpleTipsPanel error:{0}", e.what());
    QLog::LogStackTrace();
  }
}

void UILoadPanel::CloseSimpletipsPanel() {
  if (_simpleTipsPanel) _simpleTipsPanel->SetActive(false);
}

bool UILoadPanel::IsSimpleTipsShown() const {
  return _simpleTipsPanel && _simpleTipsPanel->activeSelf();
}

void UILoadPanel::ReadLoadingModuleString(const std::string& key, std::string& str) {
  ClientInfo::ReadLoadingModuleString(key, str);
}

std::string UILoadPanel::ReadLoadingModuleStringLua(const std::string& key,
                                                    const std::string& str) {
  std::string out = str;
  ReadLoadingModuleString(key, out);
  return out;
}

std::optional<UILoadPanelSprite> UILoadPanel::LoadSprite(const std::string& name) {
  auto texture = Util::LoadSprite(name);
  if (!texture) return std::nullopt;
  return UILoadPanelSprite{texture->width(), texture->height()};
}

void UILoadPanel::ReadyCallBack() {
  sprite_bg_ = LoadSprite("loading_bg.png");
  sprite_process_bg_ = LoadSprite("process_bg.png");
  sprite_process_fg_ = LoadSprite("process_fg.png");
  sprite_load_ = LoadSprite("load.png");
  sprite_logo_ = LoadSprite("logo.png");

  const int width = host::Screen::width();
  float r = width > 0 ? static_cast<float>(host::Screen::height()) / width : 1.775f;
  float s = r > 1.8f ? r / 1.775f : (r < 1.7f ? 1.775f / r : 1.0f);
  if (loading_bg_) loading_bg_->transform()->SetLocalScale({s, s, s});
  if (logo_) {
    if (sprite_logo_) {
      RectOf(logo_).sizeDelta = {static_cast<float>(sprite_logo_->width),
                                 static_cast<float>(sprite_logo_->height)};
    }
    logo_->SetActive(sprite_logo_.has_value());
  }
  if (load_ && sprite_load_) {
    RectOf(load_).sizeDelta = {static_cast<float>(sprite_load_->width),
                               static_cast<float>(sprite_load_->height)};
  }

  ShowLoadCircle(true);
  IsShowComplete = false;
  m_CurrentProcess = 0;
  m_TotalProcess = 0.1f;
  SetIsProcessEnd(false);

  if (auto ready = std::move(readyloading)) {
    readyloading = nullptr;
    ready();
  }
  UILoadPanelControl::Loading();

  if (_effectLoading01 && process_fg_) {
    _effectLoading01->transform()->SetParent(process_fg_->transform(), false);
  }
  IsShowComplete = true;
}

void UILoadPanel::OnClose() {
  auto object = gameObject();
  if (!object || object->destroyed() || IsDestroying) return;
  IsDestroying = true;
  if (_simpleTipsPanel) host::Object::DestroyImmediate(_simpleTipsPanel);
  host::Object::DestroyImmediate(object);
  commonalityBundle.reset();
}

void UILoadPanel::OnDestroy() {
  if (instance_.lock().get() == this) instance_.reset();
  readyloading = nullptr;
  complete = nullptr;
  host::AssetBundle::UnloadUnusedAssets();
  if (CircleTween) {
    CircleTween->Kill(false);
    CircleTween.reset();
  }
  StopAllRoutines();
}

}  // namespace orv
