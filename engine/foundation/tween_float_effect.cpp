/*
 * Plays material float tweens from a list of actions. Update offers each unfinished action with a
 * live material and a property name to StartAction, which marks it playing and builds a linear
 * tween on the default manager. When that tween completes, its callback clears the mark and, for
 * an action that does not loop, sets isOver so that later frames skip it.
 */
#include "engine/foundation/tween_float_effect.h"

#include "engine/foundation/tween_supervise.h"
#include "host/tween/transform_tweens.h"
#include "host/tween/tween_manager.h"

namespace orv {

void TweenFloatEffect::Update() {
  for (size_t i = 0; i < tweenActions.size(); ++i) {
    const TweenAction& a = tweenActions[i];
    if (!host::Alive(a.material) || a.propertyString.empty() || a.isOver) continue;
    StartAction(i);
  }
}

void TweenFloatEffect::StartAction(size_t index) {
  TweenAction& a = tweenActions[index];
  if (a.isPlaying || a.isOver) return;
  TweenSupervise::ConnectLibrary();
  // Update reaches this method every frame, so this flag is what stops a second tween for the same
  // action.
  a.isPlaying = true;
  const float start = a.form;
  // The setter holds the material weakly; once it is gone, steps do nothing.
  std::weak_ptr<host::Material> material = a.material;
  std::string property = a.propertyString;
  auto t =
      host::tween::TweenManager::Default().To<float>([start] { return start; },
                                                     [material, property](const float& v) {
                                                       if (auto m = material.lock(); host::Alive(m))
                                                         m->SetFloat(property, v);
                                                     },
                                                     a.to, a.duration);
  t->SetTarget(host::tween::RefOf(a.material));
  t->SetDelay(a.delay).SetEase(host::tween::Ease::Linear).SetLoops(a.loop ? -1 : 1);
  // The component is reached weakly and by index: the list is filled once, in the template.
  std::weak_ptr<TweenFloatEffect> self =
      std::static_pointer_cast<TweenFloatEffect>(shared_from_this());
  t->OnComplete([self, index] {
    auto effect = self.lock();
    if (!effect || index >= effect->tweenActions.size()) return;
    TweenAction& done = effect->tweenActions[index];
    done.isPlaying = false;
    if (!done.loop) done.isOver = true;
  });
}

}  // namespace orv
