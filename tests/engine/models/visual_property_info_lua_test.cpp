// A visual description built by a script through the binding list and read back through its views.
#include "tests/engine/resources/lua_res_env.h"

namespace orv::test {
namespace {

class VisualPropertyInfoLua : public LuaResEnv {};

// The script builds three descriptions. v uses addPartElement, which adds to the counted parts,
// while s uses the capitalised AddPartElement, which files part names under their mesh in
// ParamList and leaves partCount at 0. Part names are lower-cased in both, but the placement keys
// are not, hence TargetPosition.Left. The merge into change keeps its own head, skips the head of
// v and appends body, so the count is 2 and body is second.
TEST_F(VisualPropertyInfoLua, ScriptsBuildADescriptionAndReadItsViews) {
  host::lua::StackGuard guard(lua_.L());
  // A failing Lua assert raises an error and ends the script there, so the checks after it do not
  // run. The views are Lua lists counted from 1.
  ASSERT_TRUE(Run(R"(
    local v = VisualPropertyInfo.New()
    v:setBoneAndAnim("hero_bone", "hero_anim")
    v:addPartElement("Body", "body_m", "body_t")
    v:addPartElement("head", "head_m", "head_t")
    v:setRapidCreate(true)
    v:setUseSubAnimRes()
    v:OnEnableAnimation(false)
    assert(v.partCount == 2)
    assert(v.partName[1] == "body" and v.partName[2] == "head")
    assert(v.meshName[2] == "head_m" and v.materialName[1] == "body_t")
    assert(v.boneName == "hero_bone" and v.animName == "hero_anim")
    assert(v:getRapidCreate() and v:getUseSubAnimRes() and not v.IsAnimation)

    local s = VisualPropertyInfo.New()
    s:SetUseSceneArticle(true)
    s:SetSceneArticleName("gate")
    s:AddPartElement("Left", "post")
    s:AddPartElement("Right", "post")
    s:AddPartElementMaterial("post", "stone")
    s:AddPartElementPosition("Left", Vector3.New(1, 2, 3))
    assert(s.isSceneAtricle and s.SceneArticleName == "gate" and s.partCount == 0)
    assert(#s.ParamList.post == 2 and s.ParamList.post[2] == "right")
    assert(s.MeshMaterialDic.post == "stone")
    assert(s.TargetPosition.Left.y == 2 and next(s.TargetScale) == nil)
    -- The views are copies: changing them leaves the description alone.
    s.ParamList.post[1] = "x"
    assert(s.ParamList.post[1] == "left")

    local change = VisualPropertyInfo.New()
    change:addPartElement("head", "helmet_m", "helmet_t")
    VisualPropertyInfo.MergeVisualInfo(change, v)
    assert(change.partCount == 2 and change.partName[2] == "body")
    assert(change.boneName == "hero_bone")

    local names = VisualPropertyInfo.GetSubAnimNameList()
    assert(#names == 7 and names[1] == "stat")
  )"));
  // The views are read-only.
  EXPECT_NE(RunError("local v = VisualPropertyInfo.New() v.partCount = 3"), "");
}

}  // namespace
}  // namespace orv::test
