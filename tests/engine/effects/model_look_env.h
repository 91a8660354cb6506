#pragma once
// The world of the model look tests: a stepped frame loop, a shader manager holding the model
// shader, its transparent version and the effect shaders, and one model whose object has a
// skinned renderer with two shared materials ("body" and "hair", both with "_Color" and
// "_intensity"). A Lua state makes the callbacks, which count their calls in `calls`.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/models/blink_object_custom_frame.h"
#include "engine/models/blink_object_rim_light.h"
#include "engine/models/model_data.h"
#include "engine/models/model_effect_component_types.h"
#include "engine/models/wave_fade_object.h"
#include "engine/resources/shader_manager.h"
#include "host/loop/host.h"
#include "host/render/skinned_mesh_renderer.h"
#include "tests/support/lua_test_state.h"

namespace orv::test {

class ModelLookEnv : public ::testing::Test {
 protected:
  using Mats = ModelData::MaterialList;

  void SetUp() override {
    host::Host::Reset();
    RegisterModelEffectComponentTypes();
    ShaderManager::DestroyInstance();
    model_shader_ = host::Shader::Create("Test/Model");
    transparent_ = host::Shader::Create("Test/ModelTransparent");
    for (const auto& s : {model_shader_, transparent_, host::Shader::Create(kRimShader),
                          host::Shader::Create(kWaveShader)})
      ShaderManager::Instance().AddShader(s);
    BlinkObjectCustomFrame::frameList.clear();
    BlinkObjectCustomFrame::frameToIntensityList.clear();
    BlinkObjectCustomFrame::frameCount = 0;
    BlinkObjectCustomFrame::hasInit = false;
    obj_ = host::SceneObject::Create("hero");
    skin_ = obj_->AddComponent<host::SkinnedMeshRenderer>();
    raw_ = {Material("body"), Material("hair")};
    skin_->SetSharedMaterials(raw_);
    model_ = std::make_shared<ModelData>();
    model_->InstallObject(obj_);
    lua_.Run("calls = 0; function cb() calls = calls + 1 end");
  }
  void TearDown() override {
    host::Host::Reset();
    ShaderManager::DestroyInstance();
  }

  std::shared_ptr<host::Material> Material(const std::string& name) {
    auto m = host::Material::Create(model_shader_, name);
    m->SetColor(ShaderManager::ColorId, host::Color(0.2f, 0.4f, 0.6f, 1));
    m->SetFloat(ShaderManager::IntensityId, 1);
    return m;
  }
  host::lua::FunctionRef Callback() {
    lua_getglobal(lua_.L(), "cb");
    auto fn = host::lua::FunctionRef::FromStack(lua_.L(), -1);
    lua_pop(lua_.L(), 1);
    return fn;
  }
  int Calls() { return std::stoi(lua_.Eval("calls")); }
  static void Frame(double dt) { host::Host::Frame(dt); }
  // The model's copies (made on first use), as the effects see them.
  Mats Copies() { return model_->GetCopyMaterials(); }
  float Intensity() { return Copies().front()->GetFloat(ShaderManager::IntensityId); }

  static constexpr const char* kRimShader = BlinkObjectRimLight::kShaderName;
  static constexpr const char* kWaveShader = WaveFadeObject::kShaderName;
  LuaTestState lua_;
  std::shared_ptr<host::Shader> model_shader_;
  std::shared_ptr<host::Shader> transparent_;
  std::shared_ptr<host::SceneObject> obj_;
  std::shared_ptr<host::SkinnedMeshRenderer> skin_;
  Mats raw_;
  std::shared_ptr<ModelData> model_;
};

}  // namespace orv::test
