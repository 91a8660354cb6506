// The main camera's image chain against the same copies issued directly.
//
// BM_ImageChain: one render of the main camera carrying four blit effects, bloom (low
// resolution, one blur iteration), blur, gray and motion blur, on a 1280 x 720 screen: the render
// step finds the effects among the camera's components and hands each the previous one's output
// through a temporary texture; the effects set their material values and issue their copies
// through reduced temporaries. BM_DirectCopies is the yardstick: the same render record, the
// same nine copies with the same materials and passes through the same temporaries, written out
// by hand. Both check that a round recorded the render and the nine copies and gave every
// temporary back.

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "engine/effects/bloom_optimized.h"
#include "engine/effects/blur_screen_effect.h"
#include "engine/effects/gray_screen_effect.h"
#include "engine/effects/motion_blur_screen_effect.h"
#include "engine/platform/hard_ware_quality.h"
#include "engine/resources/shader_manager.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/loop/time.h"
#include "host/render/camera.h"
#include "host/render/draw_log.h"
#include "host/render/graphics.h"
#include "host/render/material.h"
#include "host/render/render_step.h"
#include "host/render/render_texture.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"

namespace {

using namespace orv;
using host::RenderTexture;

int Rounds() { return bench::SizeOr(1000, 1); }

struct World {
  std::shared_ptr<host::SceneObject> object;
  std::shared_ptr<host::Camera> camera;
  std::vector<std::shared_ptr<host::Shader>> shaders;
};

World MakeWorld(bool effects) {
  host::Host::Reset();
  host::HostLog::SetConsoleEnabled(false);
  host::Screen::SetResolution(1280, 720, true);
  HardWareQuality::ResetForTests();
  ShaderManager::DestroyInstance();
  World w;
  for (const char* name : {"K7/Default", BloomOptimized::kShaderName, BlurScreenEffect::kShaderName,
                           GrayScreenEffect::kShaderName, MotionBlurScreenEffect::kShaderName}) {
    w.shaders.push_back(host::Shader::Create(name));
    ShaderManager::Instance().AddShader(w.shaders.back());
  }
  w.object = host::SceneObject::Create("Main Camera");
  w.object->SetTag("MainCamera");
  w.camera = w.object->AddComponent<host::Camera>();
  if (effects) {
    w.object->AddComponent<BloomOptimized>();
    w.object->AddComponent<BlurScreenEffect>();
    w.object->AddComponent<GrayScreenEffect>();
    w.object->AddComponent<MotionBlurScreenEffect>()->init(4, 0.26f, 2.94f, 100, 0, {});
    host::Host::Frame(0.02);  // the effects start and find their shaders
  }
  return w;
}

// One round's record: a render and nine copies, nothing left taken.
bool RoundDone(int taken_before) {
  int renders = 0, copies = 0;
  for (const auto& op : host::DrawLog::ops()) {
    renders += op.kind == host::DrawOpKind::Render;
    copies += op.kind == host::DrawOpKind::Blit;
  }
  return renders == 1 && copies == 9 && RenderTexture::temporaryInUse() == taken_before;
}

void BM_ImageChain(benchmark::State& state) {
  World w = MakeWorld(true);
  const int rounds = Rounds();
  const int taken = RenderTexture::temporaryInUse();
  bool ok = true;
  for (auto _ : state) {
    for (int i = 0; i < rounds; ++i) {
      host::DrawLog::DropBefore(host::Time::frameCount() + 1);
      host::RenderStep::RenderCamera(*w.camera);
    }
    ok = ok && RoundDone(taken);
  }
  bench::Check(state, ok, "the chain did not draw its nine copies");
  state.SetItemsProcessed(state.iterations() * rounds);
  host::Host::Reset();
  ShaderManager::DestroyInstance();
}
BENCHMARK(BM_ImageChain);

void BM_DirectCopies(benchmark::State& state) {
  World w = MakeWorld(false);
  auto material = [&](int i) { return host::Material::Create(w.shaders[i]); };
  auto bloom = material(1), blur = material(2), gray = material(3), motion = material(4);
  const int rounds = Rounds();
  const int taken = RenderTexture::temporaryInUse();
  auto temp = [](int width, int height, int depth = 0) {
    return RenderTexture::GetTemporary(width, height, depth, host::RenderTextureFormat::ARGB32,
                                       host::FilterMode::Bilinear);
  };
  bool ok = true;
  for (auto _ : state) {
    for (int i = 0; i < rounds; ++i) {
      host::DrawLog::DropBefore(host::Time::frameCount() + 1);
      auto frame = temp(1280, 720, 24);
      host::DrawOp render;
      render.kind = host::DrawOpKind::Render;
      render.target = frame;
      render.camera = w.camera;
      host::DrawLog::Record(std::move(render));
      // Bloom: down to a quarter, two blur passes, combined.
      auto after_bloom = temp(1280, 720);
      auto rt = temp(320, 180);
      host::Graphics::Blit(frame, rt, bloom, 1);
      auto next = temp(320, 180);
      host::Graphics::Blit(rt, next, bloom, 2);
      RenderTexture::ReleaseTemporary(rt);
      rt = temp(320, 180);
      host::Graphics::Blit(next, rt, bloom, 3);
      RenderTexture::ReleaseTemporary(next);
      bloom->SetTexture("_Bloom", rt);
      host::Graphics::Blit(frame, after_bloom, bloom, 0);
      RenderTexture::ReleaseTemporary(rt);
      RenderTexture::ReleaseTemporary(frame);
      // Blur and gray: one copy each.
      auto after_blur = temp(1280, 720);
      host::Graphics::Blit(after_bloom, after_blur, blur);
      RenderTexture::ReleaseTemporary(after_bloom);
      auto after_gray = temp(1280, 720);
      host::Graphics::Blit(after_blur, after_gray, gray);
      RenderTexture::ReleaseTemporary(after_blur);
      // Motion blur: reduce, blur pass, combine onto the screen.
      auto a = temp(320, 180);
      host::Graphics::Blit(after_gray, a);
      auto b = temp(320, 180);
      host::Graphics::Blit(a, b, motion, 0);
      motion->SetTexture("_BlurTex", b);
      host::Graphics::Blit(after_gray, nullptr, motion, 1);
      RenderTexture::ReleaseTemporary(a);
      RenderTexture::ReleaseTemporary(b);
      RenderTexture::ReleaseTemporary(after_gray);
    }
    ok = ok && RoundDone(taken);
  }
  bench::Check(state, ok, "the copies were not all recorded");
  state.SetItemsProcessed(state.iterations() * rounds);
  host::Host::Reset();
  ShaderManager::DestroyInstance();
}
BENCHMARK(BM_DirectCopies);

}  // namespace
