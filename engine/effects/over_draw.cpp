/*
 * Estimates how many times the average screen pixel is drawn. While switched on, the camera
 * renders with a counting shader; on measured frames OnPreRender sends the output to a temporary
 * texture, and OnPostRender copies it to the screen, reads it back into mOverDrawRatio and
 * releases the texture. A non-null mOverDrawTexture tells OnPostRender that the present frame is
 * being measured. OnGui shows the latest ratio.
 */
#include "engine/effects/over_draw.h"

#include <cstdint>
#include <string>

#include "engine/log/q_log.h"
#include "host/gui/gui.h"
#include "host/math/rect.h"
#include "host/render/camera.h"
#include "host/render/graphics.h"
#include "host/render/material.h"
#include "host/render/render_texture.h"
#include "host/render/shader.h"
#include "host/render/texture.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"

namespace orv {

void OverDraw::Awake() {
  mCalcOverDrawShader = host::Shader::Find(kCalcOverDrawShader);
  mBlitScreenShader = host::Shader::Find(kBlitScreenShader);
}

std::shared_ptr<host::Camera> OverDraw::OwnCamera() const {
  auto object = gameObject();
  return object ? object->GetComponent<host::Camera>() : nullptr;
}

void OverDraw::SetEnableOverDraw(bool open) {
  if (open && !mCalcOverDrawShader) {
    QLog::LogWarning("mCalcOverDrawShader is null, cann't open overdraw !!");
    open = false;
  }
  // Zero makes the next rendered frame a measured one; a repeated call while already on leaves the
  // countdown alone.
  if (open && !mEnableCalcOverDraw) mFramesToMeasure = 0;
  mEnableCalcOverDraw = open;
  ApplyMode();
  SetEnabled(open);
}

void OverDraw::ApplyMode() {
  auto camera = OwnCamera();
  if (mEnableCalcOverDraw) {
    host::Shader::SetGlobalFloat("overBaseValue", mOverDrawBaseValue);
    if (!mBlitScreenMat && mBlitScreenShader)
      mBlitScreenMat = host::Material::Create(mBlitScreenShader, "OverDrawBlit");
    if (camera) camera->SetReplacementShader(mCalcOverDrawShader, "Queue");
    return;
  }
  // The camera must let go of the texture before it is released.
  if (camera) camera->SetTargetTexture(nullptr);
  host::RenderTexture::SetActive(nullptr);
  ReleaseOverDrawTexture();
  if (camera) camera->ResetReplacementShader();
}

void OverDraw::OnPreRender() {
  ApplyMode();
  if (!mEnableCalcOverDraw || mOverDrawTexture) return;
  if (mFramesToMeasure > 0) {
    --mFramesToMeasure;
    return;
  }
  auto camera = OwnCamera();
  if (!camera) return;
  // The measured frame counts as part of the interval, so a kMeasureEveryFrames of 10 would skip 9
  // frames between measurements.
  mFramesToMeasure = kMeasureEveryFrames - 1;
  mOverDrawTexture =
      host::RenderTexture::GetTemporary(host::Screen::width(), host::Screen::height(), 24);
  camera->SetTargetTexture(mOverDrawTexture);
}

void OverDraw::OnPostRender() {
  if (!mOverDrawTexture) return;
  if (auto camera = OwnCamera()) camera->SetTargetTexture(nullptr);
  // With no active texture, MeasureScreen reads from the screen, so it has to run after the blit.
  host::RenderTexture::SetActive(nullptr);
  // A full-screen draw of the counted frame through the blit material's first pass.
  if (mBlitScreenMat) host::Graphics::Blit(mOverDrawTexture, nullptr, mBlitScreenMat, 0);
  mOverDrawRatio =
      MeasureScreen(mOverDrawTexture->width(), mOverDrawTexture->height(), mOverDrawBaseValue);
  ReleaseOverDrawTexture();
}

float OverDraw::MeasureScreen(int width, int height, float base_value) {
  // A result of -1 stands for no measurement; OnGui shows nothing for a ratio that is not
  // positive.
  if (width <= 0 || height <= 0 || base_value == 0) return -1;
  auto read = host::Texture2D::Create(width, height, host::TextureFormat::ARGB32, false,
                                      "OverDrawReadBack");
  read->ReadPixels(host::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), 0, 0);
  uint64_t red = 0;
  const auto& rgba = read->pixels();
  // Each pixel takes four bytes with red first, so a step of four sums red alone.
  for (size_t i = 0; i < rgba.size(); i += 4) red += rgba[i];
  host::Object::DestroyImmediate(read);
  const double sum = static_cast<double>(red) / 255.0;
  // Average red divided by what one layer adds. With base_value 0.1, a 100 x 100 screen with red
  // 51 everywhere sums to 2000, which makes 20000 layers over 10000 pixels, a ratio of 2.
  return static_cast<float>(sum / base_value / (static_cast<double>(width) * height));
}

void OverDraw::OnGui() {
  if (!mEnableCalcOverDraw || mOverDrawRatio <= 0) return;
  std::string text;
  std::string error;
  QLog::Format("width: {0}, height:{1}, overDraw:{2}",
               MakeLogArgs(host::Screen::width(), host::Screen::height(), mOverDrawRatio), &text,
               &error);
  host::Gui::Label(host::Rect(0, 100, 400, 200), text);
}

void OverDraw::ReleaseOverDrawTexture() {
  // Several paths end here, so a second call finds the pointer empty and does nothing.
  if (!mOverDrawTexture) return;
  host::RenderTexture::ReleaseTemporary(mOverDrawTexture);
  mOverDrawTexture.reset();
}

void OverDraw::OnDisable() { ReleaseOverDrawTexture(); }

void OverDraw::OnDestroy() { ReleaseOverDrawTexture(); }

}  // namespace orv
