#pragma once
// Constants and tunables shared by every subsystem. Plain static fields set at class set-up; the
// layers are filled by InitLayers in the driver's creation step. Writers after set-up: the
// low-memory handler (halves the two cache times) and the update finish state
// (BackGDownloadCntPerF). Main thread only; StringBuffer and LogStringBuffer are single shared
// scratch builders that each user empties before use.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/loop/routine.h"

namespace orv {

class CommonConst {
 public:
  // Render layers by name; 0 before InitLayers, -1 for a name the project does not define.
  static inline int UILayer = 0;            // "UI"
  static inline int TerrainLayer = 0;       // "Terrain"
  static inline int UserLayer = 0;          // "User"
  static inline int PlayerLayer = 0;        // "Player"
  static inline int MonsterLayer = 0;       // "Monster"
  static inline int NpcLayer = 0;           // "NPC"
  static inline int ItemLayer = 0;          // "ItemObject"
  static inline int AvatarLayer = 0;        // "Avatar"
  static inline int EffectLayer = 0;        // "Effect"
  static inline int AttachEffectLayer = 0;  // "AttachEffect"
  static inline int SceneEffectLayer = 0;   // "SceneEffect"
  // The mask of one layer; empty for a layer the project does not define (-1) or out of range.
  static int LayerMask(int layer) { return layer >= 0 && layer < 32 ? 1 << layer : 0; }
  static inline int AirWallLayer = 0;  // "AirWall"
  static inline int WaterLayer = 0;    // "Water" (the scene's water planes)

  // Keep times, seconds.
  static inline float TemplateFactoryCacheTime = 60;
  static inline float FactorySubTimeAfterChangeScene = 10;
  static inline float ModelResCacheTime = 60;
  static inline float ModelResSubTimeAfterChangeScene = 5;
  static inline float MainRoleResExtraCacheTime = 120;
  static inline float PlayerResExtraCacheTime = 90;
  static inline float PetResExtraCacheTime = 40;
  static inline float MountResExtraCacheTime = 60;
  static inline float WingResExtraCacheTime = 60;

  // Limits and thresholds.
  static inline int BatchCallBackCntEachFrame = 1;
  static inline int MaxConcurrentWWWCnt = 3;
  static inline int BackGDownloadCntPerF = 10;
  static inline int TemplateFactoryWarningCount = 3;
  static inline int AutoHandleUnLoadUnusedAssetTime = 3000;
  static inline int TextureDecodeInThreadSizeThreshold = 129;
  static inline int MaxScenodeReleaseOneFrame = 4;
  static inline int PlaneShadowCameraDepth = 1;
  // A camera depth is a float on the host's cameras.
  static inline float RainCameraDepth = 10;

  // Switches.
  static inline bool EnableStatDebugInfo = false;
  static inline bool OpenFPSPanel = false;
  static inline bool Use2DHeadLight = true;
  static inline bool OpenAsyncLoadAnimation = true;
  static inline bool ModelUseWebp = true;

  // The end-of-frame wait the driver's native network poll awaits between polls.
  static inline const host::EndOfFrame WaitForEndOfFrame{};

  // Shared scratch builders (capacity 400), main thread only.
  static std::string& StringBuffer();
  static std::string& LogStringBuffer();
  static inline const std::vector<std::string> ModelBindBone = {"wing", "pf"};
  static inline const std::string EMOJI_ATLAS_NAME = "emoji_g6";

  // Fills the layer fields from the host's layer names (name -> number, -1 when unknown).
  static void InitLayers(const std::function<int(std::string_view)>& name_to_layer);
  // The same from the host's layer table.
  static void InitLayers();
};

}  // namespace orv
