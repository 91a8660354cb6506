// Lua view of the area-of-interest tracker: Aoi (the instance getter, the pass, entities, radii
// and the per-type report registrations; the delegate forms take Lua functions too), the AoiType
// enumeration, aoiDelegate (wraps a Lua function as an engine-side handler) and the holder
// "Singleton_Aoi".

#include <memory>

#include "engine/foundation/singleton_lua.h"
#include "engine/scene/aoi.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {
namespace {

std::shared_ptr<Aoi> GetInstance() { return Aoi::SharedInstance(); }
Aoi::aoiDelegate MakeDelegate(Aoi::aoiDelegate fn) { return fn; }

}  // namespace

void BindAoi(host::lua::Binder& b) {
  b.Enum("AoiType", {{"MainRole", 1},
                     {"NPC", 2},
                     {"Door", 3},
                     {"SceneEffect", 4},
                     {"SceneKiton", 5},
                     {"JumpPoint", 6},
                     {"SpecailSceneObj", 7},
                     {"AoiCount", 8},
                     {"SceneAnimArticle", 9}});
  b.Class<Aoi>("Aoi")
      .Static<&GetInstance>("GetInstance")
      .Static<&MakeDelegate>("aoiDelegate")
      .Method<&Aoi::OnUpdate>("OnUpdate")
      .Method<&Aoi::SetEnable>("SetEnable")
      .Method<&Aoi::SetRadis>("SetRadis")
      .Method<&Aoi::ClearAll>("ClearAll")
      .Method<&Aoi::AddEntity>("AddEntity")
      .Method<&Aoi::DelEntity>("DelEntity")
      .Method<&Aoi::RegisterEnterCallBack>("RegisterEnterCallBack")
      .Method<&Aoi::RegisterLeaveCallBack>("RegisterLeaveCallBack")
      .Method<&Aoi::RegisterEnterCallBackDelegate>("RegisterEnterCallBackDelegate")
      .Method<&Aoi::RegisterLeaveCallBackDelegate>("RegisterLeaveCallBackDelegate")
      .Method<&Aoi::EntityUpdate>("EntityUpdate")
      .Method<&Aoi::ChangeType>("ChangeType");
}

void BindSingletonAoi(host::lua::Binder& b) { BindSingleton<Aoi>(b, "Singleton_Aoi"); }

}  // namespace orv
