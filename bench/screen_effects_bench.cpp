// The screen effects through the camera's image chain against the same copies issued directly.
//
// BM_EffectChain: a frame of the main camera carrying the gray, blur, bloom (Low, one iteration)
// and motion blur effects: the camera's frame goes through the four components, nine copies in
// all (1 + 1 + 4 + 3) with their reduced temporaries. The yardstick BM_DirectCopies runs a frame
// of the same camera without effects and then issues those nine copies itself, through materials
// made once, with the same temporaries taken and given back. Each road checks its copies and that
// every temporary came back, so a broken road cannot report a fast time.

#include <memory>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/effects/bloom_optimized.h"
#include "engine/effects/blur_screen_effect.h"
#include "engine/effects/gray_screen_effect.h"
#include "engine/effects/motion_blur_screen_effect.h"
#include "engine/resources/shader_manager.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/render/camera.h"
#include "host/render/draw_log.h"
#include "host/render/graphics.h"
#include "host/render/render_texture.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"

namespace {

using namespace orv;
using host::RenderTexture;
using host::RenderTextureFormat;

constexpr size_t kCopies = 9;

std::shared_ptr<host::SceneObject> World() {
  host::Host::Reset();
  host::HostLog::SetConsoleEnabled(false);
  host::Screen::SetResolution(1280, 720, true);
  ShaderManager::DestroyInstance();
  for (const char* name : {GrayScreenEffect::kShaderName, BlurScreenEffect::kShaderName,
                           BloomOptimized::kShaderName, MotionBlurScreenEffect::kShaderName})
    ShaderManager::Instance().AddShader(host::Shader::Create(name));
  auto camera = host::SceneObject::Create("Main Camera");
  camera->SetTag("MainCamera");
  camera->AddComponent<host::Camera>();
  return camera;
}

bool CopiesDone() {
  return host::DrawLog::OfKind(host::DrawOpKind::Blit).size() == kCopies &&
         RenderTexture::temporaryInUse() == 0;
}

void BM_EffectChain(benchmark::State& state) {
  auto camera = World();
  camera->AddComponent<GrayScreenEffect>();
  camera->AddComponent<BlurScreenEffect>();
  camera->AddComponent<BloomOptimized>();
  // Holds its blur for the whole run.
  camera->AddComponent<MotionBlurScreenEffect>()->init(4, 0.26f, 2.94f, 1e9f, 0, {});
  host::Host::Frame(0.02);
  for (auto _ : state) host::Host::Frame(0.02);
  bench::Check(state, CopiesDone(), "nine copies through the chain");
  host::Host::Reset();
  ShaderManager::DestroyInstance();
}
BENCHMARK(BM_EffectChain);

void BM_DirectCopies(benchmark::State& state) {
  World();
  auto& shaders = ShaderManager::Instance();
  auto gray = host::Material::Create(shaders.FindShader(GrayScreenEffect::kShaderName));
  auto blur = host::Material::Create(shaders.FindShader(BlurScreenEffect::kShaderName));
  auto bloom = host::Material::Create(shaders.FindShader(BloomOptimized::kShaderName));
  auto motion = host::Material::Create(shaders.FindShader(MotionBlurScreenEffect::kShaderName));
  auto temp = [](int w, int h, RenderTextureFormat f = RenderTextureFormat::ARGB32) {
    return RenderTexture::GetTemporary(w, h, 0, f, host::FilterMode::Bilinear);
  };
  for (auto _ : state) {
    host::Host::Frame(0.02);
    auto frame = temp(1280, 720);
    auto grayed = temp(1280, 720);
    host::Graphics::Blit(frame, grayed, gray);
    auto blurred = temp(1280, 720);
    host::Graphics::Blit(grayed, blurred, blur);
    auto bright = temp(320, 180);
    host::Graphics::Blit(blurred, bright, bloom, 1);
    auto vertical = temp(320, 180);
    host::Graphics::Blit(bright, vertical, bloom, 2);
    auto horizontal = temp(320, 180);
    host::Graphics::Blit(vertical, horizontal, bloom, 3);
    bloom->SetTexture("_Bloom", horizontal);
    auto bloomed = temp(1280, 720);
    host::Graphics::Blit(blurred, bloomed, bloom, 0);
    auto reduced = temp(320, 180, RenderTextureFormat::Default);
    host::Graphics::Blit(bloomed, reduced);
    auto smeared = temp(320, 180, RenderTextureFormat::Default);
    host::Graphics::Blit(reduced, smeared, motion, 0);
    motion->SetTexture("_BlurTex", smeared);
    host::Graphics::Blit(bloomed, nullptr, motion, 1);
    for (const auto& t :
         {frame, grayed, blurred, bright, vertical, horizontal, bloomed, reduced, smeared})
      RenderTexture::ReleaseTemporary(t);
  }
  bench::Check(state, CopiesDone(), "nine direct copies");
  host::Host::Reset();
  ShaderManager::DestroyInstance();
}
BENCHMARK(BM_DirectCopies);

}  // namespace
