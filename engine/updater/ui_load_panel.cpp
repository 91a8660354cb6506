/*
 * Builds and drives the loading screen, from its widgets to the callback that reports a full bar.
 * OpenLoadingView stores the callbacks in statics, creates the panel, lets ReadyCallBack dress and
 * start it, then runs the loading script. Callers move only the target fraction, and a frame
 * routine brings the shown fraction toward it and calls the completion function after reaching 1.
 * The question panel and the simple tip panel are built on first use and then reused. Closing goes
 * through OnClose to Destroy, which clears the shared statics, so a later opening starts afresh.
 */
#include "engine/updater/ui_load_panel.h"

#include <exception>
#include <filesystem>
#include <utility>

#include "engine/core/client_info.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/tween_supervise.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/platform/plinth3d_helper.h"
#include "engine/resources/file_helper_ex.h"
#include "engine/resources/sync_res_loader.h"
#include "engine/ui/plugin_static_function.h"
#include "engine/ui/ugui_button.h"
#include "engine/ui/ugui_label.h"
#include "engine/ui/ugui_root.h"
#include "engine/ui/ugui_sprite.h"
#include "engine/ui/ugui_tool.h"
#include "engine/ui_lists/ugui_rich_text.h"
#include "engine/updater/loading_error.h"
#include "engine/updater/ui_load_panel_control.h"
#include "host/assets/asset_bundle.h"
#include "host/loop/time.h"
#include "host/render/particle_system_renderer.h"
#include "host/screen/screen.h"
#include "host/tween/transform_tweens.h"

namespace orv {
namespace {

using host::Vector2;

// The simple tip panel, built by code like the loading panel: no Lua table, no window hooks.
class SimpleTipsPanel final : public UGUIPanel {
 public:
  void OnShow() override {}
  void LateUpdateExtend() override {}
  // Returning null means this panel cannot be copied; it exists only as the single instance kept
  // in _simpleTipsPanel.
  std::shared_ptr<host::Component> Clone() const override { return nullptr; }
};

// A child with a rect transform carrying a new T.
template <typename T>
std::shared_ptr<T> AddWidget(const std::shared_ptr<host::SceneObject>& parent,
                             const std::string& name) {
  // A null result means the child could not be made, so callers that go on to use the widget
  // directly rely on the parent being valid.
  auto rect = PluginStaticFunction::AddChild(parent, name);
  return rect ? PluginStaticFunction::AddComponent<T>(rect) : nullptr;
}

std::shared_ptr<host::RectTransform> Rect(const std::shared_ptr<host::Component>& c) {
  return PluginStaticFunction::GetRecttransform(c);
}

void SetAnchors(const std::shared_ptr<host::Component>& c, const Vector2& min, const Vector2& max) {
  auto rect = Rect(c);
  if (!rect) return;
  rect->SetAnchorMin(min);
  rect->SetAnchorMax(max);
}

// The tip and health lines: the built-in font, size 20, centred, across the bottom edge.
std::shared_ptr<UGUILabel> BottomLine(const std::shared_ptr<host::SceneObject>& parent,
                                      const std::string& name, float y, float height) {
  // The anchors span the parent's whole bottom edge, so the size's x of 0 adds nothing to that
  // width and only the height is fixed.
  auto label = UGUITool::CreateScenode<UGUILabel>(name, parent->transform());
  if (!label) return nullptr;
  label->SetFont(host::Font::GetBuiltin(UGUILabel::kBuiltinFont));
  label->SetFontSize(20);
  label->SetAlignment(host::TextAnchor::MiddleCenter);
  SetAnchors(label, {0, 0}, {1, 0});
  PluginStaticFunction::SetPivot(label, {0.5f, 0.5f});
  label->transform()->SetLocalPosition({0, y, 0});
  PluginStaticFunction::SetRectTransformSize(label, {0, height});
  return label;
}

// A label that was never made or is already destroyed reads as empty text. The getters can
// therefore be called at any stage of the panel's life.
std::string TextOf(const std::shared_ptr<UGUILabel>& label) {
  return host::Alive(label) ? label->text() : std::string();
}

// Writing to a dead or absent label does nothing. The question panel depends on this when it is a
// plain tree, because its label pointers are then null.
void SetTextOf(const std::shared_ptr<UGUILabel>& label, const std::string& text) {
  if (host::Alive(label)) label->Setcontent(text);
}

// When formatting fails, the raw format string is returned, placeholders included, so the caller
// still has something to show; the error text is dropped.
std::string Compose(std::string_view format, const LogArgs& args) {
  std::string out, error;
  if (!QLog::Format(format, args, &out, &error)) return std::string(format);
  return out;
}

}  // namespace

std::shared_ptr<UILoadPanel> UILoadPanel::Instance() {
  auto panel = instance_.lock();
  // A panel can be destroyed while someone still holds a shared pointer to it, so a successful
  // lock is not enough and the destroyed flag is tested too.
  return panel && !panel->destroyed() ? panel : nullptr;
}

void UILoadPanel::SetInstance(const std::shared_ptr<UILoadPanel>& panel) { instance_ = panel; }

UILoadPanel::LoadPanelLoadedComplete UILoadPanel::LoadPanelLoadedCompleteFromLua(
    LoadPanelLoadedComplete func) {
  return func;
}

// The order matters. Callbacks are stored first because ReadyCallBack consumes one of them, the
// bundle is loaded before its effect is taken, and the panel gets its parent before ReadyCallBack
// runs. When a panel is already open, the new callbacks are dropped and the stored ones stay as
// they were.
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
  object->AddComponent<host::RectTransform>();
  PluginStaticFunction::AdaptiveParent(object);
  auto panel = object->AddComponent<UILoadPanel>();
  // A missing file is no error: the dialogs are then plain trees.
  std::error_code ec;
  // The error code overload keeps a failed file query from throwing; it just counts as no bundle.
  if (std::filesystem::is_regular_file(path, ec)) {
    commonalityBundle = host::AssetBundle::LoadFromFile(path);
  }
  if (commonalityBundle && panel && commonalityBundle->Contains("loading01")) {
    auto effect = commonalityBundle->LoadAsset<host::SceneObject>("loading01");
    if (effect) {
      // The copy stays inactive and under the panel for now. ReadyCallBack moves it onto the bar's
      // fill once that is set up.
      panel->_effectLoading01 = host::Object::Instantiate(effect, object->transform());
      panel->_effectLoading01->SetActive(false);
    }
  }
  if (panel) {
    if (auto root = UGUIRoot::Instance()) {
      object->transform()->SetParent(root->transform(), false);
    }
    panel->ReadyCallBack();
  } else {
    QLog::Log("loadPanelScript fail");
    return nullptr;
  }
  RunLoadingScript();
  // The panel is looked up again because the ready callback or the script may have closed or
  // replaced it; the result can then be null or another panel.
  return Instance();
}

std::shared_ptr<UILoadPanel> UILoadPanel::OpenLoadingViewLua(
    const std::string&, host::lua::FunctionRef readyLoading,
    host::lua::FunctionRef loadedComplete) {
  // An absent Lua function leaves the matching callback empty. Without a completion function
  // nothing closes the panel when the bar is full, and the caller has to do it.
  LoadPanelLoadedComplete ready;
  if (readyLoading) ready = [readyLoading] { readyLoading.Call(); };
  LoadPanelLoadedComplete done;
  if (loadedComplete) {
    done = [loadedComplete] {
      loadedComplete.Call();
      // The panel is fetched after the Lua call, not captured, because that call may already have
      // closed it. This also keeps the static callback from holding the panel alive.
      if (auto panel = Instance()) panel->OnClose();
    };
  }
  return OpenLoadingView(std::move(ready), std::move(done));
}

// Tries the script from the ordinary file path first, and falls back to the packaged copy when the
// file is missing or its run fails. Both run in the same Lua state, so whatever the first one did
// before failing is still in place when the second starts.
void UILoadPanel::RunLoadingScript() {
  LuaScriptMgr* mgr = LuaScriptMgr::GetInstance(0);
  if (!mgr) return;
  // An empty file is an empty script: it runs (doing nothing) and the packaged copy is not read.
  std::optional<FileHelperEx::Bytes> bytes = FileHelperEx::ReadAllBytes(kLoadingScript);
  std::string error = bytes ? std::string() : "no such file";
  if (bytes) {
    std::string text(bytes->begin(), bytes->end());
    // The leading "@" is Lua's mark for a chunk name that is a file name, so error messages show
    // the script's path.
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
  // The layout first: the base's creation step stretches the panel and runs Init on it.
  BuildLayout();
  UGUIPanel::Awake();
  instance_ = std::static_pointer_cast<UILoadPanel>(shared_from_this());
  // The flag keeps Awake from starting a second routine. It stays set until EndProcess clears it.
  if (!ProcessStarting) {
    ProcessStarting = true;
    StartProgressRoutine();
  }
}

// Creates the widgets without pictures; ReadyCallBack assigns those later. Background, logo, bar
// and percentage text go under "root", while the spinner and the two text lines hang directly on
// the panel object.
void UILoadPanel::BuildLayout() {
  auto self = gameObject();
  auto root_rect = PluginStaticFunction::AddChild(self, "root");
  root_ = root_rect->gameObject();
  PluginStaticFunction::AdaptiveParent(root_);

  loading_bg = AddWidget<UGUISprite>(root_, "loading_bg");
  PluginStaticFunction::SetRectTransformSize(loading_bg, {640, 1136});

  logo = AddWidget<UGUISprite>(root_, "logo");
  SetAnchors(logo, {0.5f, 0.5f}, {0.5f, 0.5f});
  PluginStaticFunction::SetLocalPosition(logo, host::Vector3(0, 385, 0));
  PluginStaticFunction::SetRectTransformSize(logo, {512, 221});

  process_bg = AddWidget<UGUISprite>(root_, "process_bg");
  SetAnchors(process_bg, {0.5f, 0}, {0.5f, 0});
  PluginStaticFunction::SetLocalPosition(process_bg, host::Vector3(0, 80, 0));
  PluginStaticFunction::SetRectTransformSize(process_bg, {482, 20});

  process_fg = AddWidget<UGUISprite>(process_bg->gameObject(), "process_fg");
  // With the pivot on the left edge and anchors spanning process_bg, the x scale works as the
  // progress fraction: the fill grows rightward, and 0.5 covers the left half. The scale starts at
  // 0 further down, so the bar begins empty.
  PluginStaticFunction::SetPivot(process_fg, {0, 0.5f});
  SetAnchors(process_fg, {0, 0.5f}, {1, 0.5f});
  PluginStaticFunction::SetLocalPosition(process_fg, host::Vector3(0, 0, 0));
  PluginStaticFunction::SetRectTransformSize(process_fg, {0, 20});
  PluginStaticFunction::SetLocalScale(process_fg, host::Vector3(0, 1, 1));

  _processLabel = AddWidget<UGUIRichText>(root_, "process_text");
  if (_processLabel) {
    _processLabel->SetColor(host::Color::white());
    SetAnchors(_processLabel, {0.5f, 0}, {0.5f, 0});
    PluginStaticFunction::SetLocalPosition(_processLabel, host::Vector3(0, 100, 0));
    _processLabel->SetText("0 %");
    _processLabel->SetFontSize(15);
    _processLabel->SetAlignment(USRTTextAnchor::MiddleCenter);
  }

  loadSprite = UGUITool::CreateScenode<UGUISprite>("Load", self->transform());
  tipslabel = BottomLine(self, "tips", 110, 50);
  healthTipsLabel = BottomLine(self, "healthTipsLabel", 190, 100);

  if (_effectLoading01) _effectLoading01->SetActive(false);
}

// The path is relative to the panel object, with slashes between levels, for example
// "root/process_bg/process_fg". A name that is not found gives null.
std::shared_ptr<host::SceneObject> UILoadPanel::Node(const std::string& path) const {
  auto object = gameObject();
  if (!object) return nullptr;
  auto t = object->transform()->Find(path);
  return t ? t->gameObject() : nullptr;
}

std::string UILoadPanel::ProcessText() const {
  return host::Alive(_processLabel) ? _processLabel->text() : std::string();
}
std::string UILoadPanel::TipsText() const { return TextOf(tipslabel); }
std::string UILoadPanel::HealthText() const { return TextOf(healthTipsLabel); }
std::string UILoadPanel::QuestionText() const {
  return host::Alive(question_label_) ? question_label_->text() : question_text_;
}
std::string UILoadPanel::QuestionButtonText(const std::string& button) const {
  // Any name other than "_rightButton" is treated as the "no" button.
  const bool yes = button == "_rightButton";
  const auto& label = yes ? yes_label_ : no_label_;
  return host::Alive(label) ? label->text() : (yes ? button_yes_text_ : button_no_text_);
}
std::string UILoadPanel::SimpleTipsText() const { return TextOf(simple_tips_label_); }

// Sets the starting texts. Each string holds its fallback before the lookup, which leaves it alone
// when the key cannot be read: the progress text then keeps its built-in wording and the health
// line becomes empty.
void UILoadPanel::Init() {
  ShowLoadCircle(true);
  std::string text = "更新中...";
  ClientInfo::ReadLoadingModuleString("loading_tips_defalut", text);
  // "[b]" is no tag of the rich text's markup: it shows as written.
  if (host::Alive(_processLabel)) _processLabel->SetText("[b]" + text);
  std::string health;
  ClientInfo::ReadLoadingModuleString("health_tip_Loading", health);
  SetTextOf(healthTipsLabel, health);
  if (_effectLoading01) _effectLoading01->SetActive(false);
}

void UILoadPanel::ShowTips(const std::string& tips, const std::string&, const std::string&) {
  SetTextOf(tipslabel, tips);
}

void UILoadPanel::SetTipsPosition(const host::Vector3& position) {
  if (host::Alive(tipslabel)) tipslabel->transform()->SetLocalPosition(position);
}

void UILoadPanel::ShowLoadCircle(bool isShow) {
  if (!host::Alive(loadSprite)) return;
  loadSprite->gameObject()->SetActive(isShow);
  // The old rotation is killed when hiding as well, so no tween keeps turning an inactive sprite.
  if (CircleTween) {
    // A second show would stack a second rotation; the running one is replaced.
    CircleTween->Kill(false);
    CircleTween.reset();
  }
  if (!isShow) return;
  auto t = loadSprite->transform();
  host::Vector3 end = t->localEulerAngles();
  // One full turn from wherever the sprite stands now: starting at 270 it ends at -90, the same
  // direction. Together with linear easing and endless loops, the restart every 1.5 seconds shows
  // no jump.
  end.z -= 360;
  CircleTween = TweenSupervise::Instance().DoLocalRotate(
      t, end, 1.5f, static_cast<int>(host::tween::RotateMode::FastBeyond360));
  if (CircleTween) CircleTween->SetEase(host::tween::Ease::Linear).SetLoops(-1);
}

bool UILoadPanel::IsCircleShown() const {
  return host::Alive(loadSprite) && loadSprite->gameObject()->activeSelf();
}

// Sets only the target, a fraction from 0 to 1. The bar gets there over later steps of
// ProgressRoutine.
void UILoadPanel::StartProcess(float startProcess, const std::string&) {
  m_TotalProcess = startProcess;
}

// Does not fill the bar at once. The routine still has to walk to 1, for example about ten steps
// from 0.4 at 0.06 each, and only then calls the completion function.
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

// Setting true from outside stops the routine at its next check without calling the completion
// function. Clearing starts a new routine only if none is running, so two never advance the same
// bar.
void UILoadPanel::SetIsProcessEnd(bool value) {
  IsProcessEnd = value;
  if (!value && !progress_routine_.running()) StartProgressRoutine();
}

void UILoadPanel::StartProgressRoutine() {
  auto object = gameObject();
  // A routine is not started on an inactive or destroyed object. If the panel is inactive now,
  // activating it later does not start the bar; SetIsProcessEnd(false) has to be called again.
  if (!object || !object->activeInHierarchy() || destroyed()) return;
  progress_routine_ = StartRoutine(ProgressRoutine());
}

// Advances the bar in time slices of more than 0.05 seconds instead of every frame. The frame time
// is summed in m_ProcessTime and reset after each step. The end is noticed one slice after the
// fraction reached 1, so the full bar is visible before completion is reported.
host::Routine UILoadPanel::ProgressRoutine() {
  while (!IsProcessEnd) {
    co_await host::NextFrame();
    // The flag may have been set during the wait, so it is tested again before the bar moves.
    if (IsProcessEnd) break;
    m_ProcessTime += host::Time::deltaTime();
    if (m_ProcessTime <= 0.05f) continue;
    if (m_CurrentProcess >= 1) {
      IsProcessEnd = true;
      PluginStaticFunction::SetLocalScale(process_fg, host::Vector3(1, 1, 1));
      // The flag is already true during this extra frame, so code polling GetIsProcessEnd can see
      // the end before the callback runs.
      co_await host::NextFrame();
      // A local copy is called because the callback may close the panel, and Destroy clears the
      // static while the function is still running. Nothing of the panel is touched afterwards.
      if (auto done = complete) done();
      co_return;
    }
    // The step follows the elapsed time but is capped, so a long stall does not make the bar leap:
    // 0.06 s adds 0.06, 0.12 s adds 0.1, and 0.4 s adds 0.15.
    m_CurrentProcess += m_ProcessTime >= 0.15f ? 0.15f : std::min(m_ProcessTime, 0.1f);
    m_ProcessTime = 0;
    // The target is an upper limit. At 0.06 with a target of 0.1, another 0.06 gives 0.12, which
    // is cut to 0.1. Lowering the target below the current value pulls the bar back at the next
    // step.
    if (m_CurrentProcess >= m_TotalProcess) m_CurrentProcess = m_TotalProcess;
    PluginStaticFunction::SetLocalScale(process_fg, host::Vector3(m_CurrentProcess, 1, 1));
  }
}

float UILoadPanel::FillScale() const {
  return host::Alive(process_fg) ? process_fg->transform()->localScale().x : 0;
}

// Changes visibility only. The routine runs on the panel, not on these sprites, so a hidden bar
// keeps advancing and still reports its end.
void UILoadPanel::ShowHideProgress(bool flag) {
  if (!host::Alive(process_bg) || !host::Alive(process_fg)) return;
  process_bg->gameObject()->SetActive(flag);
  process_fg->gameObject()->SetActive(flag);
}

bool UILoadPanel::IsProgressShown() const {
  return host::Alive(process_bg) && process_bg->gameObject()->activeSelf();
}

// Called once, by ShowTipsPanel, when no question panel exists yet. The template path binds labels
// and buttons; a missing button is logged and skipped, so the others still work.
void UILoadPanel::MakeQuestionPanel() {
  auto self = gameObject();
  std::shared_ptr<host::SceneObject> templ;
  if (commonalityBundle)
    templ = commonalityBundle->LoadAsset<host::SceneObject>("update_info_panel");
  if (templ) {
    _updateInfoPanel = host::Object::Instantiate(templ, self->transform());
    question_label_ = PluginStaticFunction::GetChild<UGUILabel>(_updateInfoPanel, "ct_lab");
    for (const char* name : {"_rightButton", "_leftButton", "close_button"}) {
      auto button = PluginStaticFunction::GetChild<UGUIButton>(_updateInfoPanel, name);
      if (!button) {
        QLog::LogError("update_info_panel has no button {0}", std::string(name));
        continue;
      }
      auto label = PluginStaticFunction::GetChild<UGUILabel>(button->gameObject(), "Text");
      if (std::string_view(name) == "_rightButton") yes_label_ = label;
      if (std::string_view(name) == "_leftButton") no_label_ = label;
      // A click hides the question and answers it, as ClickQuestionButton does.
      std::weak_ptr<UILoadPanel> weak = std::static_pointer_cast<UILoadPanel>(shared_from_this());
      button->onClick().RemoveAllListeners();
      button->onClick().AddListener([weak, name = std::string(name)] {
        if (auto panel = weak.lock(); host::Alive(panel)) panel->ClickQuestionButton(name);
      });
    }
    return;
  }
  // Without the bundle's template: a plain tree of the same names.
  _updateInfoPanel = PluginStaticFunction::AddChild(self, "update_info_panel")->gameObject();
  PluginStaticFunction::AddChild(_updateInfoPanel, "ct_lab");
  for (const char* button : {"_rightButton", "_leftButton", "close_button"}) {
    PluginStaticFunction::AddChild(
        PluginStaticFunction::AddChild(_updateInfoPanel, button)->gameObject(), "Text");
  }
}

void UILoadPanel::SetQuestionText(const std::string& text) {
  question_text_ = text;
  SetTextOf(question_label_, text);
}

void UILoadPanel::ShowTipsPanel(bool isShow) {
  if (!commonalityBundle) {
    QLog::DebugLog(1, "commonalityBundle is null", {});
  } else {
    QLog::DebugLog(3, "commonalityBundle is suc", {});
  }
  // The title text is set only when the panel is first built. Later calls just change visibility
  // and keep the last question's text.
  if (!_updateInfoPanel) {
    MakeQuestionPanel();
    SetQuestionText(Compose("<color=#ffffff>{0}</color>",
                            MakeLogArgs(LoadingText("tips_update_title", "提示"))));
  }
  _updateInfoPanel->SetActive(isShow);
}

bool UILoadPanel::IsQuestionShown() const {
  return host::Alive(_updateInfoPanel) && _updateInfoPanel->activeSelf();
}

void UILoadPanel::ShowConfirmUpdateButton(bool isShow, int size, ConfirmCallback callback) {
  // Must come first: it builds the panel if needed, and the label pointers written below are null
  // before that. An earlier question still waiting loses its callback here without being answered.
  ShowTipsPanel(isShow);
  _confirmUpdateCallback = std::move(callback);
  try {
    button_yes_text_ = LoadingText("confirm_update", "确定");
    button_no_text_ = LoadingText("cancel_update", "取消");
    SetTextOf(yes_label_, button_yes_text_);
    SetTextOf(no_label_, button_no_text_);
    QLog::Log("ShowConfirmUpdateButton");
    std::string first = LoadingText(
        "tips_update_content1", "你当前未使用Wifi，是否使用手机流量下载资源?<color=#01cb07>(约");
    std::string second = LoadingText("tips_update_content2", "MB)</color>");
    // The size is in bytes and divided as a double, so fractions survive: 5242880 gives 5, and
    // 1572864 gives 1.5 megabytes.
    SetQuestionText(Compose(
        "{0}{1:N2}{2}", MakeLogArgs(first, static_cast<double>(size) / 1024.0 / 1024.0, second)));
  } catch (const std::exception& e) {
    QLog::Log("{0}  ====stack====UILoadPanel", e.what());
    QLog::LogStackTrace();
    // The failure is logged here but still reaches the caller, and by then the panel and the
    // callback have already been changed.
    throw;
  }
}

void UILoadPanel::AnswerQuestion(bool answer) {
  // Taken before the call: the answer may open the next question or leave the state.
  ConfirmCallback callback = std::move(_confirmUpdateCallback);
  // A moved-from std::function has an unspecified state, so it is cleared explicitly; a second
  // answer then finds no callback and does nothing.
  _confirmUpdateCallback = nullptr;
  if (callback) callback(answer);
}

// Answers without hiding the panel, unlike ClickQuestionButton.
void UILoadPanel::ContinueUpdate(bool isUpdate) { AnswerQuestion(isUpdate); }

bool UILoadPanel::ClickQuestionButton(const std::string& button) {
  if (button != "_rightButton" && button != "_leftButton" && button != "close_button") {
    return false;
  }
  // Hiding comes before answering because the callback may show the next question at once, and
  // hiding afterwards would take that one away.
  ShowTipsPanel(false);
  AnswerQuestion(button == "_rightButton");
  return true;
}

void UILoadPanel::ShowForceUpdateButton(bool isShow, bool) {
  // Shares the question panel, so the text set next replaces whatever question was there. This
  // call also makes sure the panel exists first.
  ShowTipsPanel(isShow);
  SetQuestionText(
      "Please refresh the packaged assets folder of the editor project before running again.");
}

void UILoadPanel::ForceUpdate() {
  QLog::Log("[keypath] open force update url {0}", ClientInfo::forceUpdateUrl);
  // A failure to open the page is logged and goes no further, so the caller continues.
  try {
    Plinth3DHelper::openURL(ClientInfo::forceUpdateUrl);
  } catch (const std::exception& e) {
    QLog::LogError("ForceUpdate failed: {0}", e.what());
  }
}

void UILoadPanel::popUpdateAlertView(bool isForce) {
  // The second argument is the text used when there is no configured one; the title simply stays
  // empty. Being static, this works without an open panel.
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
    // Built on first use and kept, since closing only disables it. It is built again only if its
    // object has been destroyed.
    if (!host::Alive(_simpleTipsPanel)) {
      // Created without this panel as its parent, so destroying the panel's object does not take
      // it along; OnClose removes it separately.
      _simpleTipsPanel = UGUITool::CreateScenode<SimpleTipsPanel>("_simpleTipsPanel", nullptr);
      simple_tips_bg_ = AddWidget<UGUISprite>(_simpleTipsPanel->gameObject(), "_simpleTipsBg");
      if (commonalityBundle) {
        if (auto black = commonalityBundle->LoadAsset<host::Sprite>("black")) {
          simple_tips_bg_->SetSprite(black);
        } else {
          QLog::LogWarning("the loading bundle has no sprite black");
        }
      }
      PluginStaticFunction::SetMaskableGraphicAlpha(simple_tips_bg_, 0.5f);
      simple_tips_label_ = AddWidget<UGUILabel>(simple_tips_bg_->gameObject(), "_simpleTipsLabel");
      simple_tips_label_->SetAlignment(host::TextAnchor::MiddleCenter);
    }
    _simpleTipsPanel->SetEnabled(true);
    SetTextOf(simple_tips_label_, text);
  } catch (const std::exception& e) {
    QLog::Log("ShowSimpleTipsPanel error:{0}", e.what());
    QLog::LogStackTrace();
  }
}

void UILoadPanel::CloseSimpletipsPanel() {
  if (host::Alive(_simpleTipsPanel)) _simpleTipsPanel->SetEnabled(false);
}

bool UILoadPanel::IsSimpleTipsShown() const {
  return host::Alive(_simpleTipsPanel) && _simpleTipsPanel->enabled();
}

void UILoadPanel::ReadLoadingModuleString(const std::string& key, std::string& str) {
  ClientInfo::ReadLoadingModuleString(key, str);
}

std::string UILoadPanel::ReadLoadingModuleStringLua(const std::string& key,
                                                    const std::string& str) {
  // Lua cannot pass a string by reference, so the given text serves as the fallback and the result
  // is returned.
  std::string out = str;
  ReadLoadingModuleString(key, out);
  return out;
}

std::shared_ptr<host::Sprite> UILoadPanel::LoadSprite(const std::string& name) {
  auto texture = SyncResLoader::LoadSprite(name);
  if (!texture) return nullptr;
  return host::Sprite::Create(
      name, texture,
      host::Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())),
      {0.5f, 0.5f});
}

// Assigns the pictures, resets progress, then runs the ready callback and the loading control.
// IsShowComplete is false throughout and becomes true only as the last step.
void UILoadPanel::ReadyCallBack() {
  pictures_.clear();
  const std::vector<std::shared_ptr<UGUISprite>> sprites = Sprites();
  // The order must match Sprites(), since the two lists are paired by index; adding a sprite to
  // one requires a name in the other.
  const char* names[] = {"loading_bg.png", "process_bg.png", "process_fg.png", "load.png",
                         "logo.png"};
  for (size_t i = 0; i < sprites.size(); ++i) {
    // A picture that fails to load is stored as null, which keeps the positions aligned.
    pictures_.push_back(LoadSprite(names[i]));
    if (host::Alive(sprites[i])) sprites[i]->SetSprite(pictures_.back());
  }

  if (host::Alive(loading_bg)) {
    loading_bg->SetSize(640, 1136);
    const int width = host::Screen::width();
    float r = width > 0 ? static_cast<float>(host::Screen::height()) / width : 1.775f;
    // Enlarges the background on screens far from its own ratio, 1136 / 640 = 1.775. A 1080 by
    // 2400 screen has r = 2.22 and s = 1.25; 1536 by 2048 has r = 1.33 and s = 1.33; 720 by 1280
    // lies between the limits and stays at 1. A width of 0 also gives 1.
    float s = r > 1.8f ? r / 1.775f : (r < 1.7f ? 1.775f / r : 1.0f);
    loading_bg->transform()->SetLocalScale({s, s, s});
  }
  if (host::Alive(logo)) {
    logo->NativeSize();
    // Without a picture the logo is turned off, while the sprites below are enabled either way.
    logo->SetEnabled(logo->sprite() != nullptr);
  }
  for (const auto& sprite : {loading_bg, process_bg, process_fg, loadSprite}) {
    if (host::Alive(sprite)) sprite->SetEnabled(true);
  }
  if (host::Alive(loadSprite)) loadSprite->NativeSize();

  ShowLoadCircle(true);
  IsShowComplete = false;
  m_CurrentProcess = 0;
  m_TotalProcess = 0.1f;
  SetIsProcessEnd(false);

  // The callback is taken out of the static before it runs, so it fires once per opening and may
  // itself store a new one.
  if (auto ready = std::move(readyloading)) {
    readyloading = nullptr;
    ready();
  }
  UILoadPanelControl::Loading();

  if (host::Alive(_effectLoading01) && host::Alive(process_fg)) {
    _effectLoading01->transform()->SetParent(process_fg->transform(), false);
    auto rect = PluginStaticFunction::GetRecttransform(_effectLoading01->transform());
    rect->SetPivot({0.5f, 0.5f});
    // Anchored to the right edge of the fill, the effect follows the tip of the bar as the x scale
    // grows.
    rect->SetAnchorMin({1, 0.5f});
    rect->SetAnchorMax({1, 0.5f});
    rect->SetAnchoredPosition({0, 0});
    for (const auto& r :
         _effectLoading01->GetComponentsInChildren<host::ParticleSystemRenderer>(true)) {
      r->SetSortingOrder(9);
    }
  }
  IsShowComplete = true;
}

void UILoadPanel::OnClose() {
  auto object = gameObject();
  // The flag stops a second close from running while the first is still destroying objects.
  if (!object || object->destroyed() || IsDestroying) return;
  IsDestroying = true;
  if (host::Alive(_simpleTipsPanel)) host::Object::DestroyImmediate(_simpleTipsPanel->gameObject());
  // Destroy, run by the base, lets go of the bundle.
  host::Object::DestroyImmediate(object);
}

void UILoadPanel::Destroy() {
  UGUIPanel::Destroy();
  // SetInstance may have made another panel current, and that entry must survive this one's
  // destruction.
  if (instance_.lock().get() == this) instance_.reset();
  readyloading = nullptr;
  complete = nullptr;
  // The bundle belongs to the open panel, however it was destroyed (closed, or taken down with
  // the scene): unloaded with what came from it, the pictures with it.
  if (commonalityBundle) {
    // Passing true also unloads the assets that came from the bundle, so objects still using them
    // must not be shown after this point.
    commonalityBundle->Unload(true);
    for (const auto& picture : pictures_) {
      if (picture) host::Object::DestroyImmediate(picture);
    }
    pictures_.clear();
    commonalityBundle.reset();
  }
  host::AssetBundle::UnloadUnusedAssets();
  if (CircleTween) {
    CircleTween->Kill(false);
    CircleTween.reset();
  }
  StopAllRoutines();
}

}  // namespace orv
