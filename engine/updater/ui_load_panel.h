#pragma once
// The loading screen: a panel built by code (not from a window layout) with a background, a logo,
// a progress bar that moves toward a target fraction and reports its end, a tip line, a health
// line, a spinning circle, the mobile-data question and a simple tip panel. At most one is open
// (`Instance`). The update states write tips, move the bar and ask the question; the finish state
// waits for IsProcessEnd.
//
// The panel is a component on the scene object "UILOADING_PANEL", which owns it. The object tree
// is laid out with `UILoadPanelRect` records (anchors, pivot, position, size) on each node; the
// sprites, labels and rich text of the layout are attached by the UI framework, so until then
// the texts the panel shows are kept in its own fields (`TipsText`, `ProcessText`, ...).
//
// The progress routine runs on the panel. It ends once it has reported the end; clearing
// IsProcessEnd (a restarted update, Refresh, ReadyCallBack) starts it again, so a second run on
// the same open panel gets its own end report. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/loop/routine.h"
#include "host/lua/ref.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"
#include "host/tween/tween.h"

namespace orv {

class UGUIRichText;

// The rectangle settings of one node of the panel's tree (fractions of the parent's rectangle
// for anchors and pivot; UI units for position and size).
class UILoadPanelRect : public host::Component {
 public:
  host::Vector2 anchorMin{0.5f, 0.5f};
  host::Vector2 anchorMax{0.5f, 0.5f};
  host::Vector2 pivot{0.5f, 0.5f};
  host::Vector3 anchoredPosition{0, 0, 0};
  host::Vector2 sizeDelta{100, 100};
  bool adaptToParent = false;  // stretched over the parent's whole rectangle
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<UILoadPanelRect>(*this);
  }
};

// A picture read for the panel: its pixel size (the sprite covers the whole texture, pivot centre).
struct UILoadPanelSprite {
  int width = 0;
  int height = 0;
};

class UILoadPanel : public host::Component {
 public:
  using LoadPanelLoadedComplete = std::function<void()>;
  using ConfirmCallback = std::function<void(bool)>;

  static constexpr const char* kBundlePath = "/platform/loading_commonality.assetpk";
  static constexpr const char* kLoadingScript = "misc/loading.lua";

  // Opens the panel; when one is open, logs "loading panel already opening" and returns it.
  static std::shared_ptr<UILoadPanel> OpenLoadingView(LoadPanelLoadedComplete readyloading,
                                                      LoadPanelLoadedComplete loadedComplete);
  // Lua form: the ready function is called when given; the completion function is called and then
  // the panel closed. `st` is not used.
  static std::shared_ptr<UILoadPanel> OpenLoadingViewLua(const std::string& st,
                                                         host::lua::FunctionRef readyLoading,
                                                         host::lua::FunctionRef loadedComplete);
  static std::shared_ptr<UILoadPanel> Instance();
  // Lua may set the open panel (none forgets it).
  static void SetInstance(const std::shared_ptr<UILoadPanel>& panel);
  // The callback type made from a Lua function (Lua: UILoadPanel.LoadPanelLoadedComplete(f)).
  static LoadPanelLoadedComplete LoadPanelLoadedCompleteFromLua(LoadPanelLoadedComplete func);

  // Statics of the panel.
  static inline LoadPanelLoadedComplete complete;
  static inline LoadPanelLoadedComplete readyloading;
  static LoadPanelLoadedComplete GetComplete() { return complete; }
  static void SetComplete(LoadPanelLoadedComplete f) { complete = std::move(f); }
  static LoadPanelLoadedComplete GetReadyloading() { return readyloading; }
  static void SetReadyloading(LoadPanelLoadedComplete f) { readyloading = std::move(f); }
  // The loading bundle; bundles are not loaded by this layer yet, so it stays absent and the two
  // dialogs are made as plain object trees with the expected child names.
  static inline std::shared_ptr<void> commonalityBundle;

  void Init();
  void ShowTips(const std::string& tips, const std::string& download = {},
                const std::string& downLoadAll = {});
  void SetTipsPosition(const host::Vector3& position);
  void ShowLoadCircle(bool isShow);
  void StartProcess(float startProcess, const std::string& DownLoadString = {});
  void EndProcess();
  void Refresh();
  void ShowHideProgress(bool flag);
  void ShowTipsPanel(bool isShow);
  // Asks the mobile-data question; only the question shown last is answered, and only once.
  void ShowConfirmUpdateButton(bool isShow, int size, ConfirmCallback callback);
  void ContinueUpdate(bool isUpdate);
  // A click on a button of the question panel: "_rightButton" answers yes, "_leftButton" and
  // "close_button" no; each hides the panel first. False for another name.
  bool ClickQuestionButton(const std::string& button);
  void ShowForceUpdateButton(bool isShow, bool isForce);
  void ForceUpdate();
  static void popUpdateAlertView(bool isForce);
  void ShowSimpleTipsPanel(const std::string& text);
  void CloseSimpletipsPanel();
  // Replaces `str` by LoadingModule[key]; logs "Read Config Error {0}" and keeps it otherwise.
  static void ReadLoadingModuleString(const std::string& key, std::string& str);
  static std::string ReadLoadingModuleStringLua(const std::string& key, const std::string& str);
  void ReadyCallBack();
  void OnClose();

  // Fields the update flow and Lua read and write.
  float m_TotalProcess = 0;
  float m_CurrentProcess = 0;
  float m_ProcessTime = 0;
  bool ProcessStarting = false;
  bool IsDestroying = false;
  host::tween::TweenPtr CircleTween;
  bool IsShowComplete = false;
  bool GetIsProcessEnd() const { return IsProcessEnd; }
  // Clearing the flag restarts the progress routine when it has ended.
  void SetIsProcessEnd(bool value);
  std::string OS() const { return "android"; }

  // What the panel shows (the widgets come with the UI framework).
  const std::string& TipsText() const { return tips_text_; }
  // The bar's rich text ("process_text"); empty before the layout is built.
  std::string ProcessText() const;
  const std::string& HealthText() const { return health_text_; }
  const std::string& QuestionText() const { return question_text_; }
  const std::string& SimpleTipsText() const { return simple_tips_text_; }
  bool IsQuestionShown() const;
  bool IsSimpleTipsShown() const;
  bool IsCircleShown() const;
  bool IsProgressShown() const;
  // The fill's horizontal scale (the shown fraction once the bar moved).
  float FillScale() const;
  std::shared_ptr<host::SceneObject> Node(const std::string& path) const;

  void Awake() override;
  void OnDestroy() override;
  std::shared_ptr<host::Component> Clone() const override { return nullptr; }

 private:
  void BuildLayout();
  void StartProgressRoutine();
  host::Routine ProgressRoutine();
  static std::optional<UILoadPanelSprite> LoadSprite(const std::string& name);
  void AnswerQuestion(bool answer);
  static void RunLoadingScript();

  bool IsProcessEnd = false;
  std::shared_ptr<host::SceneObject> root_, loading_bg_, logo_, process_bg_, process_fg_,
      process_text_obj_, load_, tips_, health_tips_;
  std::shared_ptr<host::SceneObject> _effectLoading01;
  std::shared_ptr<host::SceneObject> _updateInfoPanel;
  std::shared_ptr<host::SceneObject> _simpleTipsPanel;
  std::optional<UILoadPanelSprite> sprite_bg_, sprite_process_bg_, sprite_process_fg_, sprite_load_,
      sprite_logo_;
  ConfirmCallback _confirmUpdateCallback;
  host::RoutineHandle progress_routine_;
  std::string tips_text_;
  std::shared_ptr<UGUIRichText> process_text_label_;
  std::string health_text_;
  std::string question_text_;
  std::string simple_tips_text_;
  std::string button_yes_text_, button_no_text_;

  static inline std::weak_ptr<UILoadPanel> instance_;
};

}  // namespace orv
