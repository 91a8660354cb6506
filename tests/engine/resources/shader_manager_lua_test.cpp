// ShaderManager driven from Lua scripts, with a shader bundle loaded through the batch manager.
#include "engine/resources/all_shader_load_manager_ex.h"
#include "engine/resources/shader_manager.h"
#include "host/render/shader.h"
#include "tests/engine/resources/lua_res_env.h"

namespace orv::test {
namespace {

// The name is pasted into the json as it is, without escaping, so it may hold no quotes or
// backslashes. ShaderAsset("foo", "K7/Foo") yields an entry "foo" whose file is foo.json and whose
// shader name is K7/Foo.
host::BundleAssetSource ShaderAsset(const std::string& asset, const std::string& name) {
  std::string json = R"({"name": ")" + name + R"(", "supported": true})";
  return {asset, "shader", asset + ".json", {json.begin(), json.end()}};
}

class ShaderManagerLua : public LuaResEnv {
 protected:
  void SetUp() override {
    LuaResEnv::SetUp();
    // Both singletons outlive a test, so they are dropped on the way in as well as on the way out;
    // the nil lookups below need a manager that has loaded nothing.
    ShaderManager::DestroyInstance();
    AllShaderLoadManagerEx::DestroyInstance();
  }
  void TearDown() override {
    ShaderManager::DestroyInstance();
    AllShaderLoadManagerEx::DestroyInstance();
    // The global level of detail belongs to the host, not to the manager, so destroying the
    // manager would leave the script's 200 in force for later tests.
    host::Shader::SetGlobalMaximumLOD(-1);
    LuaResEnv::TearDown();
  }
  void LoadShaders() {
    ServeBundle(
        "shader/shaderex.assetpk",
        {ShaderAsset("default", "K7/Default"), ShaderAsset("cutout", "K7/Character/Unlit/Cutout"),
         ShaderAsset("tcut", "K7/Character/Unlit/TransparentAndCutout"),
         ShaderAsset("foo", "K7/Foo")});
    ShaderManager::Instance().LoadShaderBundle(nullptr, nullptr, false);
    // Completion is checked only after stepping, because the call above starts the load without
    // waiting for it.
    Step(4);
    ASSERT_TRUE(ShaderManager::Instance().CheckAllShaderLoadComplete());
  }
};

// FindShader falls back to the default for an unknown name, but SetSingleShaderLOD must not:
// "K7/Nope" with 10 only logs, and the default keeps -1. Cutout has a transparent partner in the
// bundle; K7/Foo has none and comes back itself.
TEST_F(ShaderManagerLua, ScriptsFindShadersAndSetLevelsOfDetail) {
  host::lua::StackGuard guard(lua_.L());
  LoadShaders();
  ASSERT_TRUE(Run(R"(
    local sm = ShaderManager.GetInstance()
    assert(sm == ShaderManager.GetInstance() and sm == Singleton_ShaderManager.Instance)
    local def = sm:GetDefaultShader()
    assert(def ~= nil and def.name == "K7/Default" and def.isSupported)
    assert(sm:FindShader("K7/Default") == def)
    assert(sm:FindShader("K7/Nope") == def, "a missing shader falls back to the default")

    local cutout = sm:FindShader("K7/Character/Unlit/Cutout")
    assert(sm:GetTransparentVersion(cutout).name == "K7/Character/Unlit/TransparentAndCutout")
    local foo = sm:FindShader("K7/Foo")
    assert(sm:GetTransparentVersion(foo) == foo)
    assert(sm:GetTransparentVersion(nil) == nil)

    sm:SetGlobalShaderLOD(200)
    assert(host.Shader.globalMaximumLOD == 200)
    sm:SetSingleShaderLOD("K7/Foo", 150)
    sm:SetSingleShaderLOD("K7/Nope", 10)
    assert(foo.maximumLOD == 150 and def.maximumLOD == -1)
  )"));
  EXPECT_TRUE(Logged("cann't find K7/Nope ! use defaultshader !"));
  EXPECT_TRUE(Logged("SetGlobalShaderLOD 200"));
  EXPECT_TRUE(Logged("SetSingleShaderLOD K7/Nope failed, shader not found."));
  EXPECT_EQ(guard.Delta(), 0);
}

// LoadShaders is not called, so there is no default to fall back on and even an unknown name gives
// nil.
TEST_F(ShaderManagerLua, BeforeTheBundleLookupsAnswerNil) {
  host::lua::StackGuard guard(lua_.L());
  ASSERT_TRUE(Run(R"(
    local sm = ShaderManager.GetInstance()
    assert(sm:GetDefaultShader() == nil and sm:FindShader("K7/Default") == nil)
    assert(sm:FindShader("") == nil)
  )"));
  // The dot call passes nil as self; it must end as a Lua error that names the method.
  std::string e = RunError("ShaderManager.FindShader(nil, 'K7/Default')");
  EXPECT_NE(e.find("ShaderManager.FindShader"), std::string::npos) << e;
  EXPECT_EQ(guard.Delta(), 0);
}

}  // namespace
}  // namespace orv::test
