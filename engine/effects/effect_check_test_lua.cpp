// What the scripts see of the effect checker: the instance and the call that starts a check.
#include "engine/effects/effect_check_test.h"
#include "host/lua/binder.h"

namespace orv {
namespace {

std::shared_ptr<EffectCheckTest> GetInstance() { return EffectCheckTest::SharedInstance(); }

}  // namespace

void BindEffectCheckTest(host::lua::Binder& b) {
  b.Class<EffectCheckTest>("EffectCheckTest")
      .Static<&GetInstance>("GetInstance")
      .Method<&EffectCheckTest::checkMissEffect>("checkMissEffect");
}

}  // namespace orv
