#pragma once
// The UI root: the one canvas every window and widget lives under, with its orthographic UI camera
// (child "UICamera") and the screen adaptation. The design resolution is 640 x 1138 canvas units;
// the canvas follows the screen's width when the screen is narrower than the design and its height
// otherwise. On the first frame the root builds "SafeArea" (where content goes) and "NoSafeArea"
// (a canvas above every window holding the black bands); on screens of an aspect (height over
// width) of 2.001 or more the safe area is a centred rectangle of that aspect with a band above and
// below it. The bands stay hidden and the safe area covers the whole root until Lua shows the main
// view (ShowMaskAfterMainShow); the login view hides them again. Lua may also fit the top band to
// the device's notch by the platform's safe area. Calls that need the safe area before the first
// frame build it first.
//
// The class-wide fields hold one value per process, shared by every root: once any root has been
// destroyed, Instance answers null for the rest of the process, and the first notch adaptation
// fixes the top band's size for later roots too. All messages go to Debugger.
//
// One per object; needs a canvas, a graphic ray caster, a canvas scaler and a rect transform (added
// with it). Main thread only.

#include <memory>

#include "engine/ui/ugui_camera.h"
#include "engine/ui/ugui_sprite.h"
#include "host/math/rect.h"
#include "host/math/vector2.h"
#include "host/render/texture.h"
#include "host/scene/component.h"
#include "host/ui/canvas.h"
#include "host/ui/canvas_scaler.h"
#include "host/ui/graphic_raycaster.h"
#include "host/ui/rect_transform.h"

namespace orv {

class UGUIRoot : public host::Component {
 public:
  // Class-wide state.
  static inline int m_UGUISortingLayer = 0;
  static inline bool isDestory = false;
  static inline host::Vector2 newTopSizeRecord{0, 0};
  static inline host::Vector2 ScreenWH{640, 1138};
  static inline float ScreenMatchMode = 0;

  // The live root; null before the first and after any root was destroyed.
  static std::shared_ptr<UGUIRoot> Instance();
  // One more than the last answer: 1, 2, 3 ...
  static int SortingLayer() { return ++m_UGUISortingLayer; }
  // The design resolution. Writing it also asks the platform for a screen of that many pixels
  // (windowed); no canvas scaler is touched.
  static host::Vector2 ScreenHeightWidth() { return ScreenWH; }
  static void SetScreenHeightWidth(const host::Vector2& wh);
  // The platform's safe area of the screen, in pixels.
  static host::Rect GetSafeArea();
  // Back to the class-wide values of a fresh process (tests).
  static void ResetClassState();

  float ScreenMatchValue = 0;
  std::shared_ptr<UGUISprite> sprite_top;
  std::shared_ptr<UGUISprite> sprite_bottom;

  int ScreenWidth() const { return static_cast<int>(ScreenWH.x); }
  int ScreenHeight() const { return static_cast<int>(ScreenWH.y); }
  // The screen's pixel size, read now.
  host::Vector2 ScreenResolutionWH();
  std::shared_ptr<host::RectTransform> SafeRect() const { return safeRect; }
  std::shared_ptr<host::RectTransform> NoSafeRect() const { return noSafeRect; }
  // Null without a canvas.
  std::shared_ptr<host::RectTransform> UGUICanvasRectTransform() const;
  std::shared_ptr<UGUICamera> UCamera() const { return m_UGUICamera; }
  std::shared_ptr<host::Canvas> Canvas() const { return m_UGUICanvas; }
  std::shared_ptr<host::CanvasScaler> CanvasScaler() const { return m_UGUICanvasScaler; }
  const host::Vector2& CalcSafeSize() const { return calc_safe_size_; }
  float AdaptiveDistance() const { return adaptive_distance_; }
  bool isPhoneAdaptive() const { return phone_adaptive_; }

  // Asks the platform for that many pixels (windowed); the design resolution stays.
  void SetScreenResolution(const host::Vector2& resolution);
  void SetCanvasScaler(const host::Vector2& scale);
  // The scaler's width-or-height match (also kept in ScreenMatchMode).
  void SetScreenMatchValue(float v);

  // The two bands under "NoSafeArea" (nothing without a band height); a second call makes a
  // second pair.
  void CreateBlackMask();
  void ShowMaskAfterMainShow();
  void EnterLoginViewAdaptive();
  void ResetAdaptive() { phone_adaptive_ = false; }
  // Fits the top band to the notch: PhoneAdaptive keeps the band's size, PhoneAdaptive1 adds the
  // notch height; once per adaptation (ResetAdaptive re-arms it) and never without bands.
  void PhoneAdaptive() { Adapt(false); }
  void PhoneAdaptive1() { Adapt(true); }
  // A black sprite of the whole texture on `spriteComp`; null without a texture.
  std::shared_ptr<UGUISprite> CreateMask(const std::shared_ptr<host::Texture2D>& mask,
                                         const std::shared_ptr<UGUISprite>& spriteComp);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  std::vector<host::RequiredComponent> RequiredComponents() const override;
  bool ConflictsWith(const Component& existing) const override;
  std::shared_ptr<Component> Clone() const override;

 private:
  static inline std::weak_ptr<UGUIRoot> instance;

  void CreateSafeArea();
  void EnsureSafeArea();
  // (0, notch height in canvas units); marks the adaptation as done.
  host::Vector2 CalculateBangScreen();
  void Adapt(bool add_notch);
  std::shared_ptr<UGUISprite> Band(const char* name, float anchor_y, float y);
  void StretchSafeRect();

  std::shared_ptr<host::RectTransform> safeRect;
  std::shared_ptr<host::RectTransform> noSafeRect;
  host::Vector2 calc_safe_size_;
  host::Vector2 systemScreeSize;
  std::shared_ptr<UGUICamera> m_UGUICamera;
  std::shared_ptr<host::Canvas> m_UGUICanvas;
  std::shared_ptr<host::GraphicRaycaster> m_UGUIGraphicRaycaster;
  std::shared_ptr<host::CanvasScaler> m_UGUICanvasScaler;
  bool phone_adaptive_ = false;
  float adaptive_distance_ = 0;
  bool isCareateSafe = false;
  host::Vector2 safeSize;
  host::Vector2 safeAnchorPos;
};

}  // namespace orv
