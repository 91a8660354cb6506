/*
 * Builds the canvas and its camera, then splits the root into a content rectangle and a layer for
 * black bands. Awake registers the root and picks the scaler's match; the first Update, or an
 * earlier call that needs it, builds the split once. ShowMaskAfterMainShow and
 * EnterLoginViewAdaptive then switch the content between its saved rectangle and the full root,
 * and Adapt sizes the top band. The design size, the recorded band size and the destroyed flag are
 * static, so roots share them.
 */
#include "engine/ui/ugui_root.h"

#include <cstdio>
#include <string>

#include "engine/foundation/common_const.h"
#include "engine/log/debugger.h"
#include "engine/ui/component_type.h"
#include "engine/ui/plugin_static_function.h"
#include "engine/ui/ugui_tool.h"
#include "host/screen/screen.h"

namespace orv {

namespace {

// A 2D vector as the logs print it: "(x.xx, y.yy)".
std::string VecText(const host::Vector2& v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", v.x, v.y);
  return buf;
}

// With the anchors on the parent's corners, the size delta is the difference from the parent's
// size, so zero fills the parent.
void Stretch(host::RectTransform& r) {
  r.SetAnchors({0, 0}, {1, 1});
  r.SetSizeDelta({0, 0});
  r.SetAnchoredPosition({0, 0});
}

}  // namespace

// The lock can still return a root that has already been destroyed while someone holds a pointer
// to it, hence the extra Alive check.
std::shared_ptr<UGUIRoot> UGUIRoot::Instance() {
  if (isDestory) return nullptr;
  auto root = instance.lock();
  return host::Alive(root) ? root : nullptr;
}

void UGUIRoot::SetScreenHeightWidth(const host::Vector2& wh) {
  ScreenWH = wh;
  host::Screen::SetResolution(static_cast<int>(wh.x), static_cast<int>(wh.y), false);
}

host::Rect UGUIRoot::GetSafeArea() { return host::Screen::safeArea(); }

// These values repeat the initialisers in the class, so a change to a default has to be made in
// both places.
void UGUIRoot::ResetClassState() {
  m_UGUISortingLayer = 0;
  isDestory = false;
  instance.reset();
  newTopSizeRecord = {0, 0};
  ScreenWH = {640, 1138};
  ScreenMatchMode = 0;
}

host::Vector2 UGUIRoot::ScreenResolutionWH() {
  systemScreeSize = {static_cast<float>(host::Screen::width()),
                     static_cast<float>(host::Screen::height())};
  return systemScreeSize;
}

std::shared_ptr<host::RectTransform> UGUIRoot::UGUICanvasRectTransform() const {
  return m_UGUICanvas ? PluginStaticFunction::GetRecttransform(m_UGUICanvas) : nullptr;
}

void UGUIRoot::SetScreenResolution(const host::Vector2& resolution) {
  host::Screen::SetResolution(static_cast<int>(resolution.x), static_cast<int>(resolution.y),
                              false);
}

void UGUIRoot::SetCanvasScaler(const host::Vector2& scale) {
  if (m_UGUICanvasScaler) m_UGUICanvasScaler->SetReferenceResolution(scale);
}

void UGUIRoot::SetScreenMatchValue(float v) {
  if (m_UGUICanvasScaler) m_UGUICanvasScaler->SetMatchWidthOrHeight(v);
  ScreenMatchMode = v;
}

// Components already on the object are reused and missing ones are added, which the setup below
// relies on. The camera is created before that setup because the canvas takes it as its world
// camera.
void UGUIRoot::Awake() {
  auto go = gameObject();
  m_UGUICanvas = go->GetComponent<host::Canvas>();
  m_UGUIGraphicRaycaster = go->GetComponent<host::GraphicRaycaster>();
  m_UGUICanvasScaler = go->GetComponent<host::CanvasScaler>();
  if (!m_UGUICamera) {
    m_UGUICamera = UGUITool::CreateScenode<UGUICamera>("UICamera", transform());
    if (m_UGUICamera) m_UGUICamera->InitlizeCamera();
  }
  if (!m_UGUICanvas) m_UGUICanvas = go->AddComponent<host::Canvas>();
  if (!m_UGUIGraphicRaycaster) m_UGUIGraphicRaycaster = go->AddComponent<host::GraphicRaycaster>();
  if (!m_UGUICanvasScaler) m_UGUICanvasScaler = go->AddComponent<host::CanvasScaler>();

  m_UGUICanvas->SetRenderMode(host::RenderMode::ScreenSpaceCamera);
  m_UGUICanvas->SetWorldCamera(m_UGUICamera ? m_UGUICamera->CurrentCamera() : nullptr);
  m_UGUICanvas->SetSortingOrder(0);
  m_UGUICanvas->SetSortingLayerName("UI");
  m_UGUICanvasScaler->SetUiScaleMode(host::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  m_UGUICanvasScaler->SetReferenceResolution(ScreenWH);
  m_UGUICanvasScaler->SetScreenMatchMode(host::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
  m_UGUICanvasScaler->SetMatchWidthOrHeight(ScreenMatchValue);
  m_UGUIGraphicRaycaster->SetIgnoreReversedGraphics(false);

  // Only a weak pointer is kept, so the class field does not keep the root alive; the root that
  // woke last is the one Instance finds.
  instance =
      std::static_pointer_cast<UGUIRoot>(std::dynamic_pointer_cast<Component>(shared_from_this()));

  // A screen narrower than the design keeps the design width; any other keeps its height.
  const float design = ScreenWH.x / ScreenWH.y;
  // Both values are width over height. The design is 640 / 1138, about 0.562: a 1080 x 2340 screen
  // gives 0.462 and matches the width, a 1920 x 1080 one gives 1.78 and matches the height.
  const float screen =
      static_cast<float>(host::Screen::width()) / static_cast<float>(host::Screen::height());
  SetScreenMatchValue(screen < design ? 0.0f : 1.0f);
}

void UGUIRoot::Update() { EnsureSafeArea(); }

void UGUIRoot::EnsureSafeArea() {
  if (!isCareateSafe) CreateSafeArea();
}

void UGUIRoot::CreateSafeArea() {
  // Set first, so the area is built at most once per root and a nested EnsureSafeArea does
  // nothing.
  isCareateSafe = true;
  if (m_UGUICanvasScaler) m_UGUICanvasScaler->Handle();
  if (m_UGUICanvas) m_UGUICanvas->Place();
  auto root_rect = UGUICanvasRectTransform();
  const host::Vector2 size = root_rect ? root_rect->rect().size() : ScreenWH;
  const float w = size.x;
  const float h = size.y;
  // Testing w first avoids a division by zero. A canvas of 640 x 1387 has a ratio of 2.167, so the
  // safe height is 640 * 2.001 = 1280.64 and each band gets (1387 - 1280.64) / 2 = 53.18. On other
  // screens the distance stays 0, which turns off both the bands and Adapt.
  if (w > 0 && h / w >= 2.001f) {
    calc_safe_size_ = {w, w * 2.001f};
    adaptive_distance_ = (h - w * 2.001f) * 0.5f;
    Debugger::LogWarning(
        "renderSize.sizeDelta.y{0} this.CalcSafeSize.y{1}  AdaptiveDistance 52.58---93：{2}",
        {h, calc_safe_size_.y, adaptive_distance_});
  } else {
    calc_safe_size_ = {w, h};
  }

  auto go = gameObject();
  noSafeRect = PluginStaticFunction::AddChild(go, "NoSafeArea");
  noSafeRect->SetAnchors({0, 0}, {1, 1});
  noSafeRect->SetPivot({0.5f, 1});
  noSafeRect->SetSizeDelta({0, 0});
  noSafeRect->SetAnchoredPosition({0, 0});
  auto no_safe_go = noSafeRect->gameObject();
  no_safe_go->SetLayer(CommonConst::UILayer);
  if (auto canvas = no_safe_go->AddComponent<host::Canvas>()) {
    canvas->SetOverrideSorting(true);
    canvas->SetSortingLayerName("UI");
    canvas->SetSortingOrder(9999);
  }

  safeRect = PluginStaticFunction::AddChild(go, "SafeArea");
  safeRect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  safeRect->SetPivot({0.5f, 0});
  safeRect->SetSizeDelta(calc_safe_size_);
  // The pivot is on the bottom edge and the anchor at the root's centre, so moving down by half
  // the height centres the rectangle.
  safeRect->SetAnchoredPosition({0, -calc_safe_size_.y / 2});
  Debugger::Log("SafeArea height: {0}", {calc_safe_size_.y});

  CreateBlackMask();
  no_safe_go->SetActive(false);
  // The centred size and position are saved before the stretch overwrites them;
  // ShowMaskAfterMainShow restores them from here.
  safeSize = safeRect->sizeDelta();
  safeAnchorPos = safeRect->anchoredPosition();
  StretchSafeRect();
}

void UGUIRoot::StretchSafeRect() {
  if (safeRect) Stretch(*safeRect);
}

std::shared_ptr<UGUISprite> UGUIRoot::Band(const char* name, float anchor_y, float y) {
  auto band = std::dynamic_pointer_cast<UGUISprite>(
      UGUITool::CreateUIComponent(name, static_cast<int>(ComponentType::SPRITE),
                                  noSafeRect ? noSafeRect->gameObject() : nullptr));
  if (!band) return nullptr;
  band->SetColor(host::Color::black());
  band->SetSize(static_cast<float>(static_cast<int>(calc_safe_size_.x)),
                static_cast<float>(static_cast<int>(adaptive_distance_)));
  auto* r = host::RectTransform::Of(band->transform().get());
  r->SetAnchors({0.5f, anchor_y}, {0.5f, anchor_y});
  r->SetAnchoredPosition({0, y});
  return band;
}

void UGUIRoot::CreateBlackMask() {
  if (!(adaptive_distance_ > 0)) return;
  // Each band is anchored to its edge of the root and moved inwards by half its height: -26.59
  // from the top and 26.59 from the bottom for a distance of 53.18.
  sprite_top = Band("black_top", 1, -adaptive_distance_ / 2);
  sprite_bottom = Band("black_bottom", 0, adaptive_distance_ / 2);
}

void UGUIRoot::ShowMaskAfterMainShow() {
  EnsureSafeArea();
  noSafeRect->gameObject()->SetActive(true);
  safeRect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  safeRect->SetSizeDelta(safeSize);
  safeRect->SetAnchoredPosition(safeAnchorPos);
  // Cleared so that Adapt runs again on each showing instead of stopping at its guard.
  phone_adaptive_ = false;
  PhoneAdaptive();
}

void UGUIRoot::EnterLoginViewAdaptive() {
  EnsureSafeArea();
  noSafeRect->gameObject()->SetActive(false);
  StretchSafeRect();
}

host::Vector2 UGUIRoot::CalculateBangScreen() {
  const float screen_h = static_cast<float>(host::Screen::height());
  const host::Rect safe = host::Screen::safeArea();
  float notch = 0;
  // The part of the screen outside the safe area is scaled by design height over screen height,
  // then halved to give one edge's share. With a design height of 1138, a 2276 pixel screen and a
  // 2176 pixel safe area, that is 0.5 * 100 * 0.5 = 25.
  if (screen_h != safe.height) notch = (ScreenWH.y / screen_h) * (screen_h - safe.height) * 0.5f;
  phone_adaptive_ = true;
  return {0, notch};
}

void UGUIRoot::Adapt(bool add_notch) {
  EnsureSafeArea();
  if (phone_adaptive_ || adaptive_distance_ == 0) return;
  const host::Vector2 bang = CalculateBangScreen();
  const host::Rect safe = host::Screen::safeArea();
  Debugger::Log(
      "========================================== PhoneAdaptive "
      "==========================================");
  Debugger::Log(
      "Result Bad Rect: {0}, Safe Rect: {1}, Screen Resolution Rect: ({2}, {3})",
      {VecText(bang), VecText(safe.size()), host::Screen::width(), host::Screen::height()});
  if (!host::Alive(sprite_top)) return;
  auto* top = host::RectTransform::Of(sprite_top->transform().get());
  host::Vector2 new_top = top->sizeDelta();
  if (add_notch) new_top = new_top + bang;
  // The first band size worked out is recorded and reused by later calls, so their add_notch no
  // longer matters. If PhoneAdaptive records 640 x 53 first, a later PhoneAdaptive1 also uses 640
  // x 53. Zero means nothing is recorded yet.
  if (newTopSizeRecord != host::Vector2{0, 0}) {
    new_top = newTopSizeRecord;
    Debugger::Log("newTopSize = newTopSizeRecord; {0}", {VecText(new_top)});
  } else {
    newTopSizeRecord = new_top;
    Debugger::Log("newTopSizeRecord = newTopSize; {0}", {VecText(new_top)});
  }
  top->SetSizeDelta(new_top);
  top->SetInsetAndSizeFromParentEdge(host::RectTransform::Edge::Top, 0, new_top.y);
  top->SetInsetAndSizeFromParentEdge(host::RectTransform::Edge::Left, 0, new_top.x);
}

std::shared_ptr<UGUISprite> UGUIRoot::CreateMask(const std::shared_ptr<host::Texture2D>& mask,
                                                 const std::shared_ptr<UGUISprite>& spriteComp) {
  if (!host::Alive(mask) || !host::Alive(spriteComp)) return nullptr;
  auto sprite = host::Sprite::Create(
      mask, host::Rect(0, 0, static_cast<float>(mask->width()), static_cast<float>(mask->height())),
      {0.5f, 0.5f});
  if (!sprite) return nullptr;
  spriteComp->SetSprite(sprite);
  spriteComp->SetColor(host::Color::black());
  return spriteComp;
}

void UGUIRoot::OnDestroy() {
  isDestory = true;
  instance.reset();
  if (m_UGUICamera && host::Alive(m_UGUICamera->gameObject()))
    host::Object::DestroyImmediate(m_UGUICamera->gameObject());
}

std::vector<host::RequiredComponent> UGUIRoot::RequiredComponents() const {
  return {host::Requires<host::RectTransform>(), host::Requires<host::Canvas>(),
          host::Requires<host::GraphicRaycaster>(), host::Requires<host::CanvasScaler>()};
}

bool UGUIRoot::ConflictsWith(const Component& existing) const {
  return host::IsKind<UGUIRoot>(existing);
}

// A copy builds its own camera and safe area.
std::shared_ptr<host::Component> UGUIRoot::Clone() const {
  auto copy = std::make_shared<UGUIRoot>();
  copy->ScreenMatchValue = ScreenMatchValue;
  return copy;
}

}  // namespace orv
