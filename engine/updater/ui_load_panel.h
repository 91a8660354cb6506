#pragma once
// The loading screen: a panel built by code (not from a window layout) with a background, a logo,
// a progress bar that moves toward a target fraction and reports its end, a tip line, a health
// line, a spinning circle, the mobile-data question and a simple tip panel. At most one is open
// (`Instance`). The update states write tips, move the bar and ask the question; the finish state
// waits for IsProcessEnd.
//
// The panel is a window panel (`UGUIPanel`) on the scene object "UILOADING_PANEL", which owns it,
// placed under the UI root when there is one. Its layout is built by code from sprites, labels and
// a rich text on rect transforms. When the packaged loading bundle
// ("/platform/loading_commonality.assetpk") is there, the question panel is a copy of its
// "update_info_panel" template (label "ct_lab", buttons "_rightButton", "_leftButton" and
// "close_button", each with a label "Text"), the simple tip panel shows its sprite "black" and a
// copy of its "loading01" template rides on the bar; without the bundle the question panel is a
// plain object tree of the same names whose texts the panel keeps itself. The text getters read
// the widgets.
//
// The progress routine runs on the panel. It ends once it has reported the end; clearing
// IsProcessEnd (a restarted update, Refresh, ReadyCallBack) starts it again, so a second run on
// the same open panel gets its own end report. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/ugui_panel.h"
#include "host/assets/asset_bundle.h"
#include "host/assets/asset_types.h"
#include "host/loop/routine.h"
#include "host/lua/ref.h"
#include "host/math/vector3.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"
#include "host/tween/tween.h"

namespace orv {

class UGUILabel;
class UGUIRichText;
class UGUISprite;

class UILoadPanel : public UGUIPanel {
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
  // The loading bundle while the panel is open (none when the packaged file is missing).
  static inline std::shared_ptr<host::AssetBundle> commonalityBundle;
  static std::shared_ptr<host::AssetBundle> GetCommonalityBundle() { return commonalityBundle; }
  static void SetCommonalityBundle(std::shared_ptr<host::AssetBundle> b) {
    commonalityBundle = std::move(b);
  }

  void Init() override;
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
  void OnClose() override;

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

  // What the panel shows, read from its widgets (empty before the layout is built); without the
  // bundle the question panel's texts are the ones the panel keeps.
  std::string TipsText() const;
  std::string ProcessText() const;
  std::string HealthText() const;
  std::string QuestionText() const;
  // The question panel's button label ("_rightButton" or "_leftButton").
  std::string QuestionButtonText(const std::string& button) const;
  std::string SimpleTipsText() const;
  bool IsQuestionShown() const;
  bool IsSimpleTipsShown() const;
  bool IsCircleShown() const;
  bool IsProgressShown() const;
  // The fill's horizontal scale (the shown fraction once the bar moved).
  float FillScale() const;
  std::shared_ptr<host::SceneObject> Node(const std::string& path) const;

  // The effect riding on the bar (a copy of the bundle's "loading01"), or none.
  std::shared_ptr<host::SceneObject> _effectLoading01;
  const std::shared_ptr<host::SceneObject>& updateInfoPanel() const { return _updateInfoPanel; }
  const std::shared_ptr<UGUIPanel>& simpleTipsPanel() const { return _simpleTipsPanel; }
  const std::shared_ptr<UGUISprite>& simpleTipsBg() const { return simple_tips_bg_; }
  // The layout's sprites, in the order of their pictures.
  std::vector<std::shared_ptr<UGUISprite>> Sprites() const {
    return {loading_bg, process_bg, process_fg, loadSprite, logo};
  }

  void Awake() override;
  void Destroy() override;
  // Built by code, without a Lua table: the window hooks do not apply.
  void OnShow() override {}
  void LateUpdateExtend() override {}
  std::shared_ptr<host::Component> Clone() const override { return nullptr; }

 private:
  void BuildLayout();
  void StartProgressRoutine();
  host::Routine ProgressRoutine();
  // A sprite of the whole picture "/platform/loading/<name>", pivot centred; none when missing.
  static std::shared_ptr<host::Sprite> LoadSprite(const std::string& name);
  void AnswerQuestion(bool answer);
  static void RunLoadingScript();
  void MakeQuestionPanel();
  void SetQuestionText(const std::string& text);

  bool IsProcessEnd = false;
  std::shared_ptr<host::SceneObject> root_;
  std::shared_ptr<host::SceneObject> _updateInfoPanel;
  std::shared_ptr<UGUIPanel> _simpleTipsPanel;
  std::shared_ptr<UGUISprite> loading_bg, process_bg, process_fg, logo;
  std::shared_ptr<UGUIRichText> _processLabel;
  std::shared_ptr<UGUILabel> tipslabel, healthTipsLabel;
  std::shared_ptr<UGUISprite> loadSprite;
  // The widgets of the bundle's question panel (none for the plain tree).
  std::shared_ptr<UGUILabel> question_label_;
  std::shared_ptr<UGUILabel> yes_label_, no_label_;
  std::shared_ptr<UGUISprite> simple_tips_bg_;
  std::shared_ptr<UGUILabel> simple_tips_label_;
  std::vector<std::shared_ptr<host::Sprite>> pictures_;
  ConfirmCallback _confirmUpdateCallback;
  host::RoutineHandle progress_routine_;
  // The question panel's texts, kept for the plain tree.
  std::string question_text_;
  std::string button_yes_text_, button_no_text_;

  static inline std::weak_ptr<UILoadPanel> instance_;
};

}  // namespace orv
