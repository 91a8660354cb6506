// Lua view of the image-effect switchboard: the main camera queries, the effect switches, the
// debug views, clearing and the per-frame Update the logic calls. ScreenDistortionEffect2 takes
// its short (7 arguments) or long (9 arguments) form.

#include <exception>
#include <string>

#include "engine/effects/image_effect_manager.h"
#include "engine/effects/motion_blur_screen_effect.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {
namespace {

using M = ImageEffectManager;
using host::lua::FunctionRef;

// The held blur crosses as the component it is.
std::shared_ptr<host::Component> MotionBlur(bool open, int downSampleCount, float sampleDist,
                                            float sampleStrength, float lastTime, float delayTime,
                                            FunctionRef callBack) {
  // The result points to the blur class, and turning it into a pointer to host::Component needs
  // that class's full definition; the forward declaration in the manager's header is not enough,
  // hence the include of the blur's own header.
  return M::MotionBlurScreenEffect(open, downSampleCount, sampleDist, sampleStrength, lastTime,
                                   delayTime, std::move(callBack));
}

void Distortion(bool open, host::Vector2 center, float deltaValue, float maxValue, float waveSize,
                float delayTime, FunctionRef endCallBack) {
  M::ScreenDistortionEffect(open, center, deltaValue, maxValue, waveSize, delayTime,
                            std::move(endCallBack));
}

// Chooses the overload by argument count, since both share one name. Argument 3 changes meaning
// with it: deltaValue in the short form, the starting curValue in the long one, where deltaValue
// moves to 4.
int ScreenDistortionEffect2FromLua(lua_State* L) {
  // An explicit nil counts here but an omitted trailing argument does not: six values are refused,
  // six and a nil pass this test.
  const int given = lua_gettop(L);
  if (given != 7 && given != 9) {
    return luaL_error(L, "invalid arguments to method: ImageEffectManager.ScreenDistortionEffect2");
  }
  // Declared outside the try so the text outlives the exception: the handler is left normally
  // before lua_error, which does not return, is called.
  std::string error;
  try {
    namespace lua = host::lua;
    // Lua truth: only nil and false give false, so the number 0 reads as open.
    const bool open = lua_toboolean(L, 1) != 0;
    const auto center = lua::Get<host::Vector2>(L, 2);
    auto number = [L](int i) { return static_cast<float>(lua::Get<double>(L, i)); };
    if (given == 7) {
      M::ScreenDistortionEffect2(open, center, number(3), number(4), number(5), number(6),
                                 lua::Get<FunctionRef>(L, 7));
    } else {
      M::ScreenDistortionEffect2(open, center, number(3), number(4), number(5), number(6),
                                 number(7), number(8), lua::Get<FunctionRef>(L, 9));
    }
    return 0;
  } catch (const std::exception& e) {
    error = e.what();
  }
  lua_pushlstring(L, error.data(), error.size());
  // lua_pushlstring has copied the text, and lua_error may jump out without running destructors,
  // so the string's buffer is given up first.
  std::string().swap(error);
  return lua_error(L);
}

}  // namespace

// ScreenDistortionEffect2 is bound raw because it is overloaded: its plain address would be
// ambiguous as a template argument.
void BindImageEffectManager(host::lua::Binder& b) {
  b.Class<M>("ImageEffectManager")
      .Static<&M::GetMainCamera>("GetMainCamera")
      .Static<&M::GetMainCameraScenode>("GetMainCameraScenode")
      .Static<&M::IsCameraMainValid>("IsCameraMainValid")
      .Static<&M::clearEffect>("clearEffect")
      .Static<&M::waterWaveEffect>("waterWaveEffect")
      .Static<&M::RedScreenEffect>("RedScreenEffect")
      .Static<&M::GrayScreenEffect>("GrayScreenEffect")
      .Static<&M::FadeInGrayScreenEffect>("FadeInGrayScreenEffect")
      .Static<&M::BlurScreenEffect>("BlurScreenEffect")
      .Static<&MotionBlur>("MotionBlurScreenEffect")
      .Static<&Distortion>("ScreenDistortionEffect")
      .Raw("ScreenDistortionEffect2", &ScreenDistortionEffect2FromLua)
      .Static<&M::MaskScreenDistortionEffect>("MaskScreenDistortionEffect")
      .Static<&M::ScreenWaveEffect>("ScreenWaveEffect")
      .Static<&M::BloomEffect>("BloomEffect")
      .Static<&M::OpenOverDrawMode>("OpenOverDrawMode")
      .Static<&M::OpenMipMapVisual>("OpenMipMapVisual")
      .Static<&M::Update>("Update");
}

}  // namespace orv
