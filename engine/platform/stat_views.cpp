/*
 * Draws StatHelper's queued errors and a scrolling frame-rate graph. Both error views show the
 * first queued error and drop it when "close" is pressed, so the next one follows on a later pass.
 * The graph splits its work: Update measures the rate and appends points to a static list, and
 * OnPostRender trims that list and draws it. The instance pointers are weak, so they do not keep a
 * component alive.
 */
#include "engine/platform/stat_views.h"

#include "engine/platform/main_camera.h"
#include "engine/platform/stat_helper.h"
#include "host/gui/gui.h"
#include "host/loop/time.h"
#include "host/math/color.h"
#include "host/math/rect.h"
#include "host/render/gl.h"
#include "host/render/material.h"
#include "host/render/shader.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"

namespace orv {

// ---- Error window -----------------------------------------------------------------------------

std::shared_ptr<ErrorWindow> ErrorWindow::CreateInstance() {
  // A lock can still succeed after the host has destroyed the component, if someone else holds a
  // reference, hence the extra destroyed() test.
  if (auto existing = mInst.lock(); existing && !existing->destroyed()) return existing;
  auto object = host::SceneObject::Create("ErrorWindow");
  object->SetHideFlags(host::HideFlags::HideInHierarchy);
  host::Object::DontDestroyOnLoad(object);
  auto window = object->AddComponent<ErrorWindow>();
  mInst = window;
  return window;
}

// Scales are relative to a 480 x 854 layout: a 960 x 1708 screen gives 2 and 2. They are taken
// once here, while OnGui reads the screen size again for the position.
void ErrorWindow::Awake() {
  mScaleWidth = static_cast<float>(host::Screen::width()) / mScreenWidth;
  mScaleHeight = static_cast<float>(host::Screen::height()) / mScreenHeight;
}

void ErrorWindow::OnGui() {
  if (!StatHelper::NeedShowErrorWindow()) return;
  const float sw = mScaleWidth, sh = mScaleHeight;
  // The halving is integer division, so a width of 481 centres on 240. At 480 x 854 the corner is
  // (140, 352).
  const float x = static_cast<float>(host::Screen::width() / 2) - 100 * sw;
  const float y = static_cast<float>(host::Screen::height() / 2) - 75 * sh;
  host::Gui::Window(
      0, host::Rect(x, y, 300 * sw, 528 * sh),
      [sw, sh](int) {
        host::Gui::Label(host::Rect(0, 20 * sh, 300 * sw, 528 * sh),
                         StatHelper::GetFirstErrorInfo());
        if (host::Gui::Button(host::Rect(226 * sw, 420 * sh, 38 * sw, 35 * sh), "close")) {
          StatHelper::RemoveFirstErrorInfo();
        }
      },
      "error");
}

// ---- Alert view -------------------------------------------------------------------------------

void StatGUI::OnGui() {
  // Depends only on the queue, not on NeedShowErrorWindow as ErrorWindow does, and uses unscaled
  // pixel sizes.
  if (StatHelper::ErrorList().empty()) return;
  const float w = static_cast<float>(host::Screen::width() / 2);
  const float h = static_cast<float>(host::Screen::height() / 2);
  host::Gui::Window(
      0, host::Rect(w - 100, h - 200, 600, 400),
      [w, h](int) {
        host::Gui::Label(host::Rect(0, 20, 300, 528), StatHelper::GetFirstErrorInfo());
        if (host::Gui::Button(host::Rect(w - 100, h - 100, 50, 35), "close")) {
          StatHelper::RemoveFirstErrorInfo();
        }
      },
      "error22");
}

// ---- Frame-rate graph -------------------------------------------------------------------------

std::shared_ptr<StaticPanel> StaticPanel::CreateInstance() {
  if (auto existing = mInst.lock(); existing && !existing->destroyed()) return existing;
  auto holder = MainCamera::Scenode();
  // Without a main camera nothing is recorded, so a later call can try again.
  if (!holder) return nullptr;
  auto panel = holder->AddComponent<StaticPanel>();
  mInst = panel;
  return panel;
}

void StaticPanel::Destroy() {
  // Immediate destruction means that a CreateInstance straight afterwards attaches a new panel.
  if (auto panel = mInst.lock()) host::Object::DestroyImmediate(panel);
  mInst.reset();
}

void StaticPanel::Awake() {
  if (auto shader = host::Shader::Find("Lines/Colored Blended")) {
    mLineMaterial = host::Material::Create(shader);
    mLineMaterial->SetHideFlags(host::HideFlags::HideAndDontSave);
  }
  // Starts at 0.8 of the height, which is where 60 frames per second is plotted.
  mNewest = host::Vector3(static_cast<float>(host::Screen::width() * 2 / 3),
                          host::Screen::height() * 0.8f, 0);
  mLastSample = host::Time::realtimeSinceStartupAsDouble();
}

// Counts frames until at least half a second of real time has passed, then divides: 30 frames in
// 0.5 s give 60. The summed deltaTime is a second gate, for adding points only.
void StaticPanel::Update() {
  ++mFrames;
  mAccumulated += host::Time::deltaTime();
  const double now = host::Time::realtimeSinceStartupAsDouble();
  if (now - mLastSample < kSampleInterval) return;
  mFrameRate = static_cast<float>(mFrames / (now - mLastSample));
  mFrames = 0;
  mLastSample = now;
  // The rate is already updated here; the sum is kept, so the point can follow at a later sample.
  if (mAccumulated <= kSampleInterval) return;
  host::Vector3 previous = mNewest;
  previous.x -= 10;
  // Maps the rate to a height: 60 gives 0.8, 45 gives 0.65, 30 gives 0.5 and 15 gives 0.35,
  // matching the grey lines in OnPostRender.
  mNewest = host::Vector3(static_cast<float>(host::Screen::width() * 2 / 3),
                          (mFrameRate + 20) / 100.0f * host::Screen::height(), 0);
  // Points go in as pairs, the last value 10 pixels to the left and then the new one.
  mPoints.push_back(previous);
  mPoints.push_back(mNewest);
  mAccumulated = 0;
}

void StaticPanel::OnPostRender() {
  if (!StatHelper::Instance().GetShowFPSPanel()) return;
  // Removes one whole pair per draw, the oldest, so 32 points become 30.
  if (mPoints.size() > kMaxPoints) mPoints.erase(mPoints.begin(), mPoints.begin() + 2);
  if (mLineMaterial) mLineMaterial->SetPass(0);
  const host::Color red(1, 0, 0, 1);
  const host::Color grey(0.5f, 0.5f, 0.5f, 1);
  const float sw = static_cast<float>(host::Screen::width());
  const float sh = static_cast<float>(host::Screen::height());
  host::GL::PushMatrix();
  // The orthographic projection spans 0 to 1, which is why the pixel points are divided by the
  // screen size below.
  host::GL::LoadOrtho();
  host::GL::Begin(host::GLMode::Lines);
  host::GL::SetColor(grey);
  host::GL::Vertex3(0.2f, 0.2f, 0);
  host::GL::Vertex3(0.2f, 0.9f, 0);
  for (float h : {0.8f, 0.65f, 0.5f, 0.35f}) {
    host::GL::Vertex3(0.2f, h, 0);
    host::GL::Vertex3(0.8f, h, 0);
  }
  host::GL::SetColor(red);
  const int count = static_cast<int>(mPoints.size());
  for (int i = 0; i + 1 < count; ++i) {
    // Lines mode consumes vertices two at a time, so inner points are sent twice, as the end of
    // one segment and the start of the next.
    for (int j : {i, i + 1}) {
      // Scrolls older points left. With four points and the newest at X, the shifts 30, 20, 10, 0
      // plus the stored 10-pixel offsets give X-40, X-20, X-20, X, so neighbouring pairs meet.
      const float shift = static_cast<float>((count - j) * 10 - 10);
      host::GL::Vertex3((mPoints[j].x - shift) / sw, mPoints[j].y / sh, 0);
    }
  }
  host::GL::End();
  host::GL::PopMatrix();
}

void StaticPanel::CreateFPSCoordinateWord() {
  const float x = static_cast<float>(host::Screen::width()) / 8;
  const float h = static_cast<float>(host::Screen::height());
  // Frame times for 60, 45, 30 and 15 frames per second. GUI heights count from the top, so the
  // 0.8 line is labelled at 0.2.
  const std::pair<const char*, float> labels[] = {
      {"16.66ms", 0.2f}, {"22.22ms", 0.35f}, {"33.33ms", 0.5f}, {"66.66ms", 0.65f}};
  for (const auto& [text, at] : labels) host::Gui::Label(host::Rect(x, h * at, 200, 200), text);
}

}  // namespace orv
