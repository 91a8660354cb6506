/*
 * Fades a model by putting private, transparent copies of its materials on the renderer and
 * stepping their alpha in Update. SetArg starts a fade, or redirects the running one without a new
 * set-up while mOpened is true. Finishing, disabling and destroying all end in Stop, which puts
 * the earlier materials back and destroys the private ones.
 */
#include "engine/models/fade_out_object.h"

#include <algorithm>
#include <utility>

#include "engine/models/model_data.h"
#include "engine/resources/shader_manager.h"
#include "host/loop/time.h"
#include "host/lua/stack.h"
#include "host/render/skinned_mesh_renderer.h"

namespace orv {

void FadeOutObject::SetArg(const std::shared_ptr<ModelData>& model, float beginAlpha,
                           float endAlpha, float duration, host::lua::FunctionRef callBack) {
  // The callback of a fade replaced midway is released without being called.
  mCallBack.Release();
  mModel = model;
  mBeginAlpha = beginAlpha;
  mEndAlpha = endAlpha;
  mDuration = duration;
  mCurAlpha = beginAlpha;
  mCurDuration = 0;
  const bool instant = !(duration > 0);
  // Worked out once from the current frame's length and then added in each Update: with 0.02 s
  // frames, a duration of 1 s and alpha going from 1 to 0, the step is -0.02.
  mDeltaAlpha = instant ? 0 : host::Time::deltaTime() / duration * (endAlpha - beginAlpha);
  if (!mOpened) {
    if (model) {
      SetUp(*model);
    } else {
      SetEnabled(false);
    }
  }
  // A refused set-up leaves no fade running, so the next SetArg tries the set-up again.
  mOpened = enabled();
  if (!mOpened) return;
  mCallBack = std::move(callBack);
  if (instant) {
    mCurAlpha = mEndAlpha;
    Finish();
  }
}

void FadeOutObject::SetUp(ModelData& model) {
  SetEnabled(true);
  auto renderer = model.GetInstance()->Renderer();
  const auto copies = renderer ? model.GetCopyMaterials() : ModelData::MaterialList{};
  if (copies.empty() || !host::Alive(copies.front()) ||
      !copies.front()->HasProperty(ShaderManager::ColorId)) {
    SetEnabled(false);
    return;
  }
  mRawMaterials = copies;
  mOriginalColor = copies.front()->GetColor(ShaderManager::ColorId);
  ShaderManager& shaders = ShaderManager::Instance();
  mMaterials.clear();
  mMaterials.reserve(copies.size());
  for (const auto& m : copies) {
    if (!host::Alive(m)) {
      // The empty entry keeps the later materials at their own index, which ties them to their
      // part of the mesh.
      mMaterials.push_back(nullptr);
      continue;
    }
    auto own = host::Material::Copy(*m);
    if (auto transparent = shaders.GetTransparentVersion(m->shader())) own->SetShader(transparent);
    mMaterials.push_back(std::move(own));
  }
  // Written before the renderer gets the materials, so they first appear with the begin alpha.
  WriteAlpha();
  renderer->SetMaterials(mMaterials);
}

void FadeOutObject::WriteAlpha() {
  // Every material takes the first copy's colour; only the alpha changes.
  const host::Color c(mOriginalColor.r, mOriginalColor.g, mOriginalColor.b, mCurAlpha);
  for (const auto& m : mMaterials)
    if (host::Alive(m)) m->SetColor(ShaderManager::ColorId, c);
}

void FadeOutObject::Update() {
  if (mModel.expired()) {
    SetEnabled(false);
    return;
  }
  mCurDuration += host::Time::deltaTime();
  if (mCurDuration < mDuration) {
    mCurAlpha += mDeltaAlpha;
    WriteAlpha();
    return;
  }
  Finish();
}

void FadeOutObject::Finish() {
  // Moved out first, because Stop releases mCallBack, and disabling runs Stop again through
  // OnDisable.
  host::lua::FunctionRef callBack = std::move(mCallBack);
  mCallBack = {};
  Stop();
  SetEnabled(false);
  // Last, once the fade is over: the callback may start the next fade.
  callBack.Call();
  callBack.Release();
}

void FadeOutObject::RestoreRawMaterials() {
  if (mRawMaterials.empty()) return;
  const MaterialList saved = std::move(mRawMaterials);
  mRawMaterials.clear();
  auto model = mModel.lock();
  if (!model) return;
  // With any saved material destroyed the list cannot go back as it was, so the model sets its
  // normal look anew.
  if (!std::all_of(saved.begin(), saved.end(), [](const auto& m) { return host::Alive(m); })) {
    model->SetNormalEffect();
  } else if (auto renderer = model->GetInstance()->Renderer()) {
    renderer->SetMaterials(saved);
  }
}

void FadeOutObject::Stop() {
  mOpened = false;
  // Restoring comes before the destruction below, so the renderer is not left with destroyed
  // materials, and before mModel is reset, because it needs the model. A repeated Stop finds both
  // lists empty.
  RestoreRawMaterials();
  for (const auto& m : mMaterials)
    if (host::Alive(m)) host::Object::Destroy(m);
  mMaterials.clear();
  mModel.reset();
  mCallBack.Release();
}

void FadeOutObject::OnDisable() { Stop(); }

void FadeOutObject::OnDestroy() { Stop(); }

}  // namespace orv
