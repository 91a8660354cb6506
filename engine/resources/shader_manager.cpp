/*
 * Keeps a table of loaded shaders by name and answers lookups from it, falling back to a default
 * shader on a miss. A bundle load sets the callbacks, then has AllShaderLoadManagerEx load
 * dependency shaders before independent ones. The independent objects are merged into the table,
 * after which the shortcut shaders and the transparent-variant table are rebuilt and one
 * completion callback runs. Init routes the engine-wide findShader hook here, so code using that
 * hook sees the same table and fallback.
 */
#include "engine/resources/shader_manager.h"

#include <algorithm>
#include <cctype>

#include "engine/foundation/instance_registry.h"
#include "engine/log/q_log.h"
#include "engine/resources/all_shader_load_manager_ex.h"

namespace orv {

// These ids are resolved once, during static initialisation, so PropertyToID has to work before
// main starts.
const int ShaderManager::ColorId = host::Shader::PropertyToID("_Color");
const int ShaderManager::MainTexId = host::Shader::PropertyToID("_MainTex");
const int ShaderManager::AlphaTexId = host::Shader::PropertyToID("_AlphaTex");
const int ShaderManager::AlphaTex2Id = host::Shader::PropertyToID("_AlphaTex2");
const int ShaderManager::MaskTexId = host::Shader::PropertyToID("_MaskTex");
const int ShaderManager::FlowTexId = host::Shader::PropertyToID("_FlowTex");
const int ShaderManager::IntensityId = host::Shader::PropertyToID("_intensity");
const int ShaderManager::GrayPercentId = host::Shader::PropertyToID("_GrayPercent");
const int ShaderManager::CutOffId = host::Shader::PropertyToID("_Cutoff");
const int ShaderManager::RimColorId = host::Shader::PropertyToID("_RimColor");
const int ShaderManager::RimPower = host::Shader::PropertyToID("_RimPower");
const int ShaderManager::NormalMapId = host::Shader::PropertyToID("_Normal");
const int ShaderManager::UVStrengthId = host::Shader::PropertyToID("_UVStrength");
const int ShaderManager::ColorIntensityId = host::Shader::PropertyToID("_ColorIntensity");
const int ShaderManager::TexAtlasTilingId = host::Shader::PropertyToID("_TexAtlasTiling");

namespace {

// A fresh engine: the lookup is installed again by the next Init.
void UninstallFindShader() { findShader = nullptr; }

// Names that a later independent bundle may overwrite. The match is case-sensitive and anchored at
// the start, which is why the "Hidden/" forms are listed separately. For example,
// "Unlit/Transparent Colored" matches "Unlit/Transparent", while
// "K7/UI/Transparent_Colored_ETC_Alpha_using_R_channel" matches nothing.
const char* const kReplaceablePrefixes[] = {"Hidden/Unlit/Text", "Hidden/Unlit/Transparent",
                                            "Unlit/Text",        "Unlit/BMFont",
                                            "Unlit/Transparent", "Hidden/Unlit/BMFont"};

bool Replaceable(const std::string& name) {
  for (const char* p : kReplaceablePrefixes)
    if (name.starts_with(p)) return true;
  return false;
}

}  // namespace

void ShaderManager::Init() {
  // Instance() is resolved at each call, so the hook holds no pointer to a particular manager.
  findShader = [](const std::string& name) { return Instance().FindShader(name); };
  InstanceRegistry::Register(&UninstallFindShader);
}

// Both callbacks are overwritten by each call, so an empty argument removes the earlier one. When
// forUpdate is given, the load carries the update tag and completes through forUpdate alone, even
// if normal was given too.
void ShaderManager::LoadShaderBundle(ShaderLoadCompleteCallBack normal,
                                     ShaderLoadCompleteCallBack forUpdate, bool isClear) {
  QLog::Log("ShaderManager LoadShaderBundle");
  // Only the table's references go; mDefaultShader, if set, still serves missed lookups during the
  // reload.
  if (isClear) mShaderDic.clear();
  // Read before the move below, which leaves forUpdate in an unspecified state.
  const bool after_update = static_cast<bool>(forUpdate);
  OnAllShaderLoadComplete = std::move(normal);
  OnAllShaderLoadCompleteForUpdate = std::move(forUpdate);
  auto& ex = AllShaderLoadManagerEx::Instance();
  // Set before any load is requested, so even an immediate completion finds it. It captures this,
  // so it must not run after the manager is destroyed.
  ex.OnIndependentShaderComplete = [this](const std::vector<std::shared_ptr<host::Object>>& objs,
                                          const std::string& tag) {
    LoadIndependentShaderComplete(objs, tag);
  };
  ex.ClearAllDependencyShaderBundle();
  ex.LoadDependencyShader();
  ex.LoadIndependentShader("shaderex", after_update ? UpdateShaderBundleTag : std::string());
}

// Merges by name: a new name is added, a replaceable one takes the newer shader, and any other
// duplicate keeps the existing entry and skips the support check. Objects that are not shaders are
// ignored.
void ShaderManager::LoadIndependentShaderComplete(
    const std::vector<std::shared_ptr<host::Object>>& objects, const std::string& tag) {
  for (const auto& obj : objects) {
    auto shader = std::dynamic_pointer_cast<host::Shader>(obj);
    if (!shader) continue;
    const std::string& name = shader->name();
    auto it = mShaderDic.find(name);
    if (it == mShaderDic.end()) {
      mShaderDic.emplace(name, shader);
      if (!mDefaultShader && name == "K7/Default") mDefaultShader = shader;
    } else if (Replaceable(name)) {
      it->second = shader;
    } else {
      QLog::LogWarning(
          "Shader already contained in dependency shader bundle, not need package to "
          "shaderEx.assetpk any more! name = {0}",
          name);
      continue;
    }
    if (!shader->isSupported())
      QLog::LogWarning("Shader is not supported on this graphic card !!! shader = {0}", name);
  }
  // The shortcuts and flags are updated before the callback, so it already sees the finished
  // state.
  InitCommUseShader();
  mAllShaderLoadComplete = true;
  mAllShaderLoadFailed = false;
  ShaderLoadCompleteCallBack cb =
      tag == UpdateShaderBundleTag ? OnAllShaderLoadCompleteForUpdate : OnAllShaderLoadComplete;
  if (cb) cb();
}

void ShaderManager::ShaderBundleFailed(const std::string& tag) {
  (void)tag;
  mAllShaderLoadFailed = true;
  if (OnAllShaderLoadFailed) {
    // Calling a copy lets the handler reassign OnAllShaderLoadFailed without destroying the
    // function being run.
    ShaderLoadCompleteCallBack cb = OnAllShaderLoadFailed;
    cb();
  }
}

// An empty or unknown name logs a warning and yields the default shader, which is null if none has
// been set, so callers must allow for null.
std::shared_ptr<host::Shader> ShaderManager::FindShader(const std::string& name) {
  if (!name.empty()) {
    auto it = mShaderDic.find(name);
    if (it != mShaderDic.end()) return it->second;
  }
  QLog::LogWarning("cann't find {0} ! use defaultshader !", name);
  return mDefaultShader;
}

// The first shader registered under a name wins, even for names the independent merge would
// replace.
void ShaderManager::AddShader(const std::shared_ptr<host::Shader>& shader) {
  if (!shader) return;
  const std::string& name = shader->name();
  if (mShaderDic.contains(name)) {
    QLog::LogWarning(
        "Shader have been contained in more than one dependency shader bundle! name = {0}", name);
    return;
  }
  mShaderDic.emplace(name, shader);
  if (!shader->isSupported())
    QLog::LogWarning("Shader is not supported on this graphic card !!! shader = {0}", name);
}

// The table decides first, so "K7/Character/Unlit/Cutout" gives
// "K7/Character/Unlit/TransparentAndCutout". Otherwise "Transparent" is appended, unless the name
// already contains that word in any case, when the shader itself is returned.
std::shared_ptr<host::Shader> ShaderManager::GetTransparentVersion(
    const std::shared_ptr<host::Shader>& shader) {
  if (!shader) return nullptr;
  std::string candidate;
  if (auto it = mTransparentDic.find(shader->name()); it != mTransparentDic.end()) {
    candidate = it->second;
  } else {
    std::string lower = shader->name();
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find("transparent") == std::string::npos) candidate = shader->name() + "Transparent";
  }
  if (candidate.empty()) return shader;
  auto found = FindShader(candidate);
  // FindShader reports a miss by returning the default, so that result counts as not found and the
  // caller keeps its original shader.
  if (found && found != mDefaultShader) return found;
  return shader;
}

void ShaderManager::SetGlobalShaderLOD(int level) {
  host::Shader::SetGlobalMaximumLOD(level);
  QLog::Log("SetGlobalShaderLOD {0}", level);
}

void ShaderManager::SetSingleShaderLOD(const std::string& name, int level) {
  // Searches the table directly, because FindShader's fallback would apply the level to the
  // default shader for an unknown name.
  auto it = mShaderDic.find(name);
  if (it == mShaderDic.end() || !it->second) {
    QLog::LogError("SetSingleShaderLOD {0} failed, shader not found.", name);
    return;
  }
  it->second->SetMaximumLOD(level);
}

// Runs after each independent merge, so the shortcuts pick up replaced shaders; a shortcut whose
// name is missing holds the default.
void ShaderManager::InitCommUseShader() {
  mTransparentDic = {
      {"K7/Character/Unlit/Texture", "K7/Character/Unlit/Transparent"},
      {"K7/Character/Unlit/Transparent", "K7/Character/Unlit/Transparent"},
      {"K7/Character/Unlit/Cutout", "K7/Character/Unlit/TransparentAndCutout"},
      {"K7/ModelEffect/FlowLight", "K7/ModelEffect/FlowLightTransparent"},
      {"K7/ModelEffect/FlowLightCutout", "K7/ModelEffect/FlowLightTransparent"},
      {"K7/ModelEffect/FlowLightOneMask", "K7/ModelEffect/FlowLightOneMaskTransparent"},
      {"K7/ModelEffect/FlowLightOneMaskCutout", "K7/ModelEffect/FlowLightOneMaskTransparent"},
      {"K7/ModelEffect/FlowLightTwoMask", "K7/ModelEffect/FlowLightTwoMaskTransparent"},
      {"K7/ModelEffect/FlowLightTwoMaskCutout", "K7/ModelEffect/FlowLightTwoMaskTransparent"},
      {"K7/ModelEffect/MatCap/TexturedAdd", "K7/ModelEffect/MatCap/TexturedAddTransparent"},
      {"K7/ModelEffect/MatCap/TextureAddOneMask",
       "K7/ModelEffect/MatCap/TextureAddOneMaskTransparent"},
      {"K7/ModelEffect/MatCap/TextureAddTwoMask",
       "K7/ModelEffect/MatCap/TextureAddTwoMaskTransparent"},
  };
  SceneSpriteShaderOrder2 = FindShader("K7/Scene/SpriteOrder2");
  SceneSpriteAlphaShaderOrder5 = FindShader("K7/Scene/SpriteAlphaOrder5");
  SceneSpriteAlphaShaderOrder6 = FindShader("K7/Scene/SpriteAlphaOrder6");
  ScenefloorWaterFlow = FindShader("K7/Scene/ScenefloorWaterFlow");
  ScenefloorWaterFlowAlpha = FindShader("K7/Scene/ScenefloorWaterFlowAlpha");
  UITranspartEtcUsingRShader = FindShader("K7/UI/Transparent_Colored_ETC_Alpha_using_R_channel");
  UITranspartColorShader = FindShader("Unlit/Transparent Colored");
}

}  // namespace orv
