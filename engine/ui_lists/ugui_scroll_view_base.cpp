/*
 * Resolves a layout's weak links to its engine and facade, and does the work shared by the
 * layouts: first-time row set-up, the snap callback to Lua and the particle clip. A link whose
 * target is gone or destroyed reads as null, so callers test the result.
 */
#include "engine/ui_lists/ugui_scroll_view_base.h"

#include "engine/ui/plugin_static_function.h"
#include "engine/ui/widget_support.h"
#include "engine/ui_lists/clip_item.h"
#include "engine/ui_lists/rect_clip.h"
#include "engine/ui_lists/ugui_item_root.h"
#include "engine/ui_lists/ugui_scroll_view.h"
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "host/lua/stack.h"
#include "host/particles/particle_system.h"
#include "host/render/particle_system_renderer.h"

namespace orv {

// The flag is set before Init, so a hand-out from inside Init does not run it again. An item
// without a row keeps the flag clear.
std::shared_ptr<UGUIItemRoot> UGUIScrollViewBase::InitRow(UGUISVItemRoot& item) {
  auto row = item.GetComponent<UGUIItemRoot>();
  if (row && !item.IsInitHandlerCalled()) {
    item.SetIsInitHandlerCalled(true);
    row->Init();
  }
  return row;
}

std::shared_ptr<UGUIScrollViewFunction> UGUIScrollViewBase::Engine() const {
  auto f = scrollViewfunction.lock();
  return host::Alive(f) ? f : nullptr;
}

void UGUIScrollViewBase::OnUpdateSnapItemFinished(const std::shared_ptr<UGUISVItemRoot>& item) {
  auto engine = Engine();
  // With the engine gone the handler still runs and gets -1 as the nearest index.
  if (!mInfo || !item || !mInfo->OnUpdateSnapItemFinished) return;
  auto fn = mInfo->OnUpdateSnapItemFinished;
  fn.Call(item, item->ItemIndex(), engine ? engine->CurSnapNearestItemIndex() : -1);
}

std::shared_ptr<UGUIScrollView> UGUIScrollViewBase::Facade() const {
  auto v = scrollView.lock();
  return host::Alive(v) ? v : nullptr;
}

void UGUIScrollViewBase::UpdateParticlesComp() {
  auto engine = Engine();
  if (!mInfo || !engine) return;
  auto clip = PluginStaticFunction::GetOrAdd<RectClip>(engine->gameObject());
  if (!clip) return;
  // The id goes in first, because each ClipItem below copies it from the clip.
  clip->SetId(mInfo->clipIndex);
  rectClip = clip;
  for (const auto& config : mInfo->SVItemConfigs) {
    auto t = config ? config->Template() : nullptr;
    if (!t) continue;
    for (const auto& ps : t->GetComponentsInChildren<host::ParticleSystem>(true)) {
      auto item = PluginStaticFunction::GetOrAdd<ClipItem>(ps->gameObject());
      if (!item) continue;
      item->id = clip->id();
      item->SetMaskTp(ClipItem::MaskType::Clip);
      auto renderer = ps->GetComponent<host::Renderer>();
      auto material = renderer ? renderer->material() : nullptr;
      // When the material or the shader lookup is null, the material keeps its shader.
      if (auto shader = material ? LookupUIShader("Particles/Additive UI Clip") : nullptr)
        material->SetShader(std::move(shader));
      clipItems.push_back(item);
    }
  }
}

}  // namespace orv
