// The application's built-in shaders and textures: found by name, apart from bundle shaders.
#include "host/assets/builtin_resources.h"

#include <gtest/gtest.h>

#include "host/log/host_log.h"
#include "host/render/shader.h"
#include "host/render/texture.h"

namespace orv::host {
namespace {

TEST(BuiltinResources, FindsOnlyWhatTheApplicationShips) {
  HostLog::SetConsoleEnabled(false);
  BuiltinResources::Clear();
  auto builtin = Shader::Create("K7/ModelEffect/DissolveEffect");
  auto noise = Texture2D::Create(4, 4);
  BuiltinResources::AddShader(builtin);
  BuiltinResources::AddTexture("Textures/DissolveMap3", noise);
  BuiltinResources::AddShader(nullptr);
  BuiltinResources::AddTexture("", noise);
  // A shader of a bundle, live under another name, is not a built-in.
  auto from_bundle = Shader::Create("K7/Scene/RippleEffect");
  EXPECT_EQ(BuiltinResources::FindShader("K7/ModelEffect/DissolveEffect"), builtin);
  EXPECT_EQ(BuiltinResources::LoadTexture("Textures/DissolveMap3"), noise);
  EXPECT_FALSE(BuiltinResources::FindShader("K7/Scene/RippleEffect"));
  EXPECT_FALSE(BuiltinResources::LoadTexture("Textures/Other"));
  EXPECT_EQ(BuiltinResources::shaderNames(),
            std::vector<std::string>{"K7/ModelEffect/DissolveEffect"});
  // A destroyed entry answers as absent.
  Object::DestroyImmediate(noise);
  EXPECT_FALSE(BuiltinResources::LoadTexture("Textures/DissolveMap3"));
  BuiltinResources::Clear();
  EXPECT_FALSE(BuiltinResources::FindShader("K7/ModelEffect/DissolveEffect"));
  HostLog::Reset();
}

}  // namespace
}  // namespace orv::host
