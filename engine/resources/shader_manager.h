#pragma once
// ShaderManager: the game's shaders by name, from the independent shader bundle ("shaderex").
// Keeps the table, the default shader ("K7/Default", from the first load that has it), the
// transparent variants of the common model shaders, the common shaders the scene and UI use, and
// whether the shader bundle has been processed (the driver waits for it before the game logic).
// A shader bundle that cannot be loaded is retried a bounded number of times and then reported
// (CheckAllShaderLoadFailed and the failure callback) so that the game start can stop waiting.
//
// Single instance (Singleton). Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/foundation/singleton.h"
#include "host/render/shader.h"

namespace orv {

using FindShader = std::function<std::shared_ptr<host::Shader>(const std::string& name)>;
// The process-wide shader lookup of the plug-in layer; ShaderManager::Init installs it (and lists
// its removal in the InstanceRegistry).
inline FindShader findShader;

class ShaderManager : public Singleton<ShaderManager> {
 public:
  using ShaderLoadCompleteCallBack = std::function<void()>;

  ShaderLoadCompleteCallBack OnAllShaderLoadComplete;
  ShaderLoadCompleteCallBack OnAllShaderLoadCompleteForUpdate;
  // Called once the shader bundle has failed every attempt.
  ShaderLoadCompleteCallBack OnAllShaderLoadFailed;

  std::shared_ptr<host::Shader> SceneSpriteShaderOrder2;
  std::shared_ptr<host::Shader> SceneSpriteAlphaShaderOrder5;
  std::shared_ptr<host::Shader> SceneSpriteAlphaShaderOrder6;
  std::shared_ptr<host::Shader> ScenefloorWaterFlow;
  std::shared_ptr<host::Shader> ScenefloorWaterFlowAlpha;
  std::shared_ptr<host::Shader> UITranspartEtcUsingRShader;
  std::shared_ptr<host::Shader> UITranspartColorShader;

  static const int ColorId, MainTexId, AlphaTexId, AlphaTex2Id, MaskTexId, FlowTexId, IntensityId,
      GrayPercentId, CutOffId, RimColorId, RimPower, NormalMapId, UVStrengthId, ColorIntensityId,
      TexAtlasTilingId;
  static inline const std::string UpdateShaderBundleTag = "shaderUpdateTag";

  static void Init();
  void LoadShaderBundle(ShaderLoadCompleteCallBack normal, ShaderLoadCompleteCallBack forUpdate,
                        bool isClear);
  void LoadIndependentShaderComplete(const std::vector<std::shared_ptr<host::Object>>& objects,
                                     const std::string& tag);
  // The shader bundle could not be loaded after every retry.
  void ShaderBundleFailed(const std::string& tag);

  std::shared_ptr<host::Shader> FindShader(const std::string& name);
  void AddShader(const std::shared_ptr<host::Shader>& shader);
  std::shared_ptr<host::Shader> GetDefaultShader() const { return mDefaultShader; }
  bool CheckAllShaderLoadComplete() const { return mAllShaderLoadComplete; }
  bool CheckAllShaderLoadFailed() const { return mAllShaderLoadFailed; }
  std::shared_ptr<host::Shader> GetTransparentVersion(const std::shared_ptr<host::Shader>& shader);
  void SetGlobalShaderLOD(int level);
  void SetSingleShaderLOD(const std::string& name, int level);
  void InitCommUseShader();

  int shaderCount() const { return static_cast<int>(mShaderDic.size()); }

 private:
  std::unordered_map<std::string, std::shared_ptr<host::Shader>> mShaderDic;
  std::unordered_map<std::string, std::string> mTransparentDic;
  bool mAllShaderLoadComplete = false;
  bool mAllShaderLoadFailed = false;
  std::shared_ptr<host::Shader> mDefaultShader;
};

}  // namespace orv
