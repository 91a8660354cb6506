// What Lua can see: the one list of bindings, in registration order, grouped as the binder
// registers them. Each later class adds its Bind function here, in its group's place. Bases are
// registered before the classes that derive from them, so the host classes come first.

#include "engine/driver/lua_bindings.h"

#include "engine/core/lua_binder.h"
#include "host/lua/host_bindings.h"

namespace orv {

// Foundation.
void BindTweenSupervise(host::lua::Binder& b);
void BindTweenBase(host::lua::Binder& b);
void BindTweenAlpha(host::lua::Binder& b);
void BindTweenPosition(host::lua::Binder& b);
void BindTweenAlphaAndPosManager(host::lua::Binder& b);
void BindTweenFloatEffect(host::lua::Binder& b);
void BindUtil(host::lua::Binder& b);
void BindUIHelper(host::lua::Binder& b);
void BindVexilStaticFunciton(host::lua::Binder& b);
void BindMoteObjectsManager(host::lua::Binder& b);
void BindMoteHelper(host::lua::Binder& b);

// Interface framework.
void BindUGUITool(host::lua::Binder& b);
void BindUGUIPanel(host::lua::Binder& b);
void BindGameUIManager(host::lua::Binder& b);
void BindUIResourceManager(host::lua::Binder& b);
void BindStaticObjectsCommand(host::lua::Binder& b);
void BindUIRayListen(host::lua::Binder& b);
void BindRawTextureManager(host::lua::Binder& b);
void BindUGUISprite(host::lua::Binder& b);
void BindUGUITexture(host::lua::Binder& b);
void BindUGUISpriteRenderer(host::lua::Binder& b);
void BindUGUIRichText(host::lua::Binder& b);
void BindMeshCleanlyEffect(host::lua::Binder& b);
void BindUGUIButton(host::lua::Binder& b);
void BindUGUIInput(host::lua::Binder& b);
void BindUGUIWidget(host::lua::Binder& b);
void BindUIDepth(host::lua::Binder& b);
void BindUGUICamera(host::lua::Binder& b);
void BindUGUIRoot(host::lua::Binder& b);
void BindUGUILabel(host::lua::Binder& b);
void BindTextEffect(host::lua::Binder& b);
void BindCSizeFitter(host::lua::Binder& b);
void BindUGUISizeFollow(host::lua::Binder& b);
void BindUGUIToggle(host::lua::Binder& b);
void BindUGUISlider(host::lua::Binder& b);
void BindUILineRenderer(host::lua::Binder& b);
void BindSpineInfo(host::lua::Binder& b);
void BindUIAvatar(host::lua::Binder& b);

// List views and rich text.
void BindUGUISVInitConfig(host::lua::Binder& b);
void BindUGUISVItemRoot(host::lua::Binder& b);
void BindUGUIItemChild(host::lua::Binder& b);
void BindUGUIItemRoot(host::lua::Binder& b);
void BindSVInfo(host::lua::Binder& b);
void BindSVItemConfig(host::lua::Binder& b);
void BindSVItemNodes(host::lua::Binder& b);
void BindSVItemNodesCompInfo(host::lua::Binder& b);
void BindUGUIScrollView(host::lua::Binder& b);
void BindUGUIScrollViewFunction(host::lua::Binder& b);
void BindUGUIScrollViewBase(host::lua::Binder& b);
void BindUGUIScrollPageView(host::lua::Binder& b);
void BindScrollControl(host::lua::Binder& b);
void BindScrollViewEffectIdentify(host::lua::Binder& b);
void BindRectClip(host::lua::Binder& b);
void BindClipItem(host::lua::Binder& b);
void BindScrollerInfo(host::lua::Binder& b);
void BindItemData(host::lua::Binder& b);
void BindGalleryCell(host::lua::Binder& b);
void BindScrollerView(host::lua::Binder& b);
void BindUGUIListTool(host::lua::Binder& b);

// Engine core.
void BindQLog(host::lua::Binder& b);
void BindLuaHelper(host::lua::Binder& b);
void BindCookieManager(host::lua::Binder& b);

// Resource store: the host's asset and render classes the loaders hand to Lua, then the loaders.
void BindShaderManager(host::lua::Binder& b);
void BindSyncResLoader(host::lua::Binder& b);
void BindAsyncResLoader(host::lua::Binder& b);

// Updater.
void BindLevelPackManager(host::lua::Binder& b);

// Networking.
void BindHttpManager(host::lua::Binder& b);
void BindUploadFile(host::lua::Binder& b);
void BindProtocal(host::lua::Binder& b);
void BindNetManager(host::lua::Binder& b);
void BindNNetManager(host::lua::Binder& b);

// Models.
void BindVisualPropertyInfo(host::lua::Binder& b);
void BindInstance(host::lua::Binder& b);
void BindModelData(host::lua::Binder& b);
void BindModelDataManager(host::lua::Binder& b);
void BindCharacterShadow(host::lua::Binder& b);
void BindAvatarManager(host::lua::Binder& b);
// Effects.
void BindFxManager(host::lua::Binder& b);
void BindAttachedFx(host::lua::Binder& b);
void BindAttachedFxCreate(host::lua::Binder& b);
void BindSceneFx(host::lua::Binder& b);
void BindBlinkObjectCustomFrame(host::lua::Binder& b);
void BindRenderTextureEffect(host::lua::Binder& b);
void BindImageEffectManager(host::lua::Binder& b);
// Scene and world.
void BindAStarPoint(host::lua::Binder& b);
void BindMapInstance(host::lua::Binder& b);
void BindAoi(host::lua::Binder& b);
void BindTerrainHelper(host::lua::Binder& b);
void BindDragScaleTranslateScript(host::lua::Binder& b);
void BindInputEventManager(host::lua::Binder& b);

// Platform services.
void BindUILoadPanel(host::lua::Binder& b);
void BindStatHelper(host::lua::Binder& b);
void BindPerformanceModule(host::lua::Binder& b);
void BindPlatformMsgHandler(host::lua::Binder& b);
void BindPhoneServices(host::lua::Binder& b);
void BindXDevice(host::lua::Binder& b);
void BindSingletonXDevice(host::lua::Binder& b);
void BindPlatformSDK(host::lua::Binder& b);
void BindSingletonPlatformSDK(host::lua::Binder& b);
void BindPlinth3DHelper(host::lua::Binder& b);
void BindQualityLevelType(host::lua::Binder& b);
void BindHardWareQualityInfo(host::lua::Binder& b);
void BindHardWareQuality(host::lua::Binder& b);
void BindSoundManager(host::lua::Binder& b);
void BindVideoManager(host::lua::Binder& b);
void BindScreenUtil(host::lua::Binder& b);
void BindSmoothModule(host::lua::Binder& b);
void BindEffectCheckTest(host::lua::Binder& b);

// Single-instance holders.
void BindSingletonLevelPackManager(host::lua::Binder& b);
void BindSingletonTweenSupervise(host::lua::Binder& b);
void BindSingletonCookieManager(host::lua::Binder& b);
void BindSingletonShaderManager(host::lua::Binder& b);
void BindSingletonNetManager(host::lua::Binder& b);
void BindSingletonCSceneFxManager(host::lua::Binder& b);
void BindSingletonSmoothModule(host::lua::Binder& b);
void BindSingletonSoundManager(host::lua::Binder& b);
void BindSingletonMapInstance(host::lua::Binder& b);
void BindSingletonAoi(host::lua::Binder& b);
void BindSingletonModelDataManager(host::lua::Binder& b);
void BindSingletonFxManager(host::lua::Binder& b);
void BindSingletonAvatarManager(host::lua::Binder& b);

// The table the host layer's classes live under (the engine-class group).
constexpr const char* kHostTable = "host";

namespace LuaBindings {

void Fill() {
  // Host classes under the host layer's table.
  LuaBinder::Add(&host::BindObject, kHostTable);
  LuaBinder::Add(&host::BindSceneObject, kHostTable);
  LuaBinder::Add(&host::BindComponent, kHostTable);
  LuaBinder::Add(&host::BindTransform, kHostTable);
  LuaBinder::Add(&host::BindTime, kHostTable);
  LuaBinder::Add(&host::BindApplication, kHostTable);
  LuaBinder::Add(&host::BindScreen, kHostTable);
  // Clip animation of the models (component, culling type and wrap mode).
  LuaBinder::Add(&host::BindAnimation, kHostTable);
  // The interface toolkit and its camera.
  LuaBinder::Add(&host::BindCamera, kHostTable);
  LuaBinder::Add(&host::BindMeshRenderer, kHostTable);
  LuaBinder::Add(&host::BindRectTransform, kHostTable);
  LuaBinder::Add(&host::BindCanvas, kHostTable);
  LuaBinder::Add(&host::BindCanvasScaler, kHostTable);
  LuaBinder::Add(&host::BindCanvasGroup, kHostTable);
  LuaBinder::Add(&host::BindLayoutElement, kHostTable);
  // The drawn interface: the assets it draws with, then graphics base first.
  LuaBinder::Add(&host::BindMaterial, kHostTable);
  LuaBinder::Add(&host::BindSprite, kHostTable);
  LuaBinder::Add(&host::BindSpriteRenderer, kHostTable);
  LuaBinder::Add(&host::BindFont, kHostTable);
  LuaBinder::Add(&host::BindCanvasRenderer, kHostTable);
  LuaBinder::Add(&host::BindGraphic, kHostTable);
  LuaBinder::Add(&host::BindMaskableGraphic, kHostTable);
  LuaBinder::Add(&host::BindImage, kHostTable);
  LuaBinder::Add(&host::BindRawImage, kHostTable);
  LuaBinder::Add(&host::BindText, kHostTable);
  LuaBinder::Add(&host::BindMasks, kHostTable);
  LuaBinder::Add(&host::BindMeshEffects, kHostTable);
  // Pointer events and the controls.
  LuaBinder::Add(&host::BindEvents, kHostTable);
  LuaBinder::Add(&host::BindControls, kHostTable);

  // Foundation: the tweening library's own handles (Tween, Sequence, the tweeners), the tween
  // facade and the tween components (base forms before their subclasses).
  LuaBinder::Add(&host::BindTweenHandles, "");
  LuaBinder::Add(&BindTweenSupervise, "");
  LuaBinder::Add(&BindTweenBase, "");
  LuaBinder::Add(&BindTweenAlpha, "");
  LuaBinder::Add(&BindTweenPosition, "");
  LuaBinder::Add(&BindTweenAlphaAndPosManager, "");
  LuaBinder::Add(&BindTweenFloatEffect, "");
  // Static helpers, the object registry and the engine callbacks (Vexil extends SceneObject).
  LuaBinder::Add(&BindUtil, "");
  LuaBinder::Add(&BindUIHelper, "");
  LuaBinder::Add(&BindVexilStaticFunciton, "");
  LuaBinder::Add(&BindMoteObjectsManager, "");
  LuaBinder::Add(&BindMoteHelper, "");

  // Engine core.
  LuaBinder::Add(&BindQLog, "");
  LuaBinder::Add(&BindLuaHelper, "");

  // Resource store. The host classes go under the host table, after their base Object.
  LuaBinder::Add(&host::BindShader, kHostTable);
  LuaBinder::Add(&host::BindTexture2D, kHostTable);
  LuaBinder::Add(&host::BindRenderTexture, kHostTable);
  LuaBinder::Add(&host::BindAssetBundle, kHostTable);
  LuaBinder::Add(&BindShaderManager, "");
  LuaBinder::Add(&BindSyncResLoader, "");
  LuaBinder::Add(&BindAsyncResLoader, "");

  // Updater.
  LuaBinder::Add(&BindLevelPackManager, "");
  // The window panel before the loading panel, which is one.
  LuaBinder::Add(&BindUGUIPanel, "");
  LuaBinder::Add(&BindUILoadPanel, "");

  // Interface framework (after the toolkit's host classes).
  LuaBinder::Add(&BindUGUITool, "");
  LuaBinder::Add(&BindStaticObjectsCommand, "");
  LuaBinder::Add(&BindUIRayListen, "");
  LuaBinder::Add(&BindRawTextureManager, "");
  LuaBinder::Add(&BindUGUISprite, "");
  LuaBinder::Add(&BindUGUITexture, "");
  LuaBinder::Add(&BindUGUISpriteRenderer, "");
  LuaBinder::Add(&BindUGUIRichText, "");
  LuaBinder::Add(&BindUGUICamera, "");
  LuaBinder::Add(&BindUGUIRoot, "");
  LuaBinder::Add(&BindUGUILabel, "");
  LuaBinder::Add(&BindTextEffect, "");
  LuaBinder::Add(&BindCSizeFitter, "");
  LuaBinder::Add(&BindUGUISizeFollow, "");
  LuaBinder::Add(&BindUGUIToggle, "");
  LuaBinder::Add(&BindUGUISlider, "");
  LuaBinder::Add(&BindMeshCleanlyEffect, "");
  LuaBinder::Add(&BindUGUIButton, "");
  LuaBinder::Add(&BindUGUIInput, "");
  LuaBinder::Add(&BindUGUIWidget, "");
  LuaBinder::Add(&BindUIDepth, "");
  LuaBinder::Add(&BindUILineRenderer, "");
  LuaBinder::Add(&BindSpineInfo, "");
  LuaBinder::Add(&BindUIAvatar, "");
  LuaBinder::Add(&BindGameUIManager, "");
  LuaBinder::Add(&BindUIResourceManager, "");

  // List views and rich text.
  LuaBinder::Add(&BindUGUISVInitConfig, "");
  LuaBinder::Add(&BindUGUISVItemRoot, "");
  LuaBinder::Add(&BindUGUIItemChild, "");
  LuaBinder::Add(&BindUGUIItemRoot, "");
  LuaBinder::Add(&BindSVItemConfig, "");
  LuaBinder::Add(&BindSVInfo, "");
  LuaBinder::Add(&BindSVItemNodes, "");
  // Under the table of its owner record.
  LuaBinder::Add(&BindSVItemNodesCompInfo, "SVItemNodes");
  LuaBinder::Add(&BindUGUIScrollView, "");
  LuaBinder::Add(&BindUGUIScrollViewFunction, "");
  LuaBinder::Add(&BindUGUIScrollViewBase, "");
  LuaBinder::Add(&BindUGUIScrollPageView, "");
  LuaBinder::Add(&BindScrollControl, "");
  LuaBinder::Add(&BindScrollViewEffectIdentify, "");
  LuaBinder::Add(&BindRectClip, "");
  LuaBinder::Add(&BindClipItem, "");
  // The cell scroller: its record and item under "ScrollVeiw", its cell under "Cell".
  LuaBinder::Add(&BindScrollerInfo, "ScrollVeiw");
  LuaBinder::Add(&BindItemData, "ScrollVeiw");
  LuaBinder::Add(&BindGalleryCell, "Cell");
  LuaBinder::Add(&BindScrollerView, "");
  // The list statics of UGUITool, added to the class bound with the interface framework.
  LuaBinder::Add(&BindUGUIListTool, "");

  // Networking.
  LuaBinder::Add(&BindHttpManager, "");
  LuaBinder::Add(&BindUploadFile, "");
  LuaBinder::Add(&BindProtocal, "");
  LuaBinder::Add(&BindNetManager, "");

  // Models: the wrapper a model hands out before the model, then the manager.
  LuaBinder::Add(&BindVisualPropertyInfo, "");
  LuaBinder::Add(&BindInstance, "");
  LuaBinder::Add(&BindModelData, "");
  LuaBinder::Add(&BindModelDataManager, "");
  // The shadow component and the manager of the interface views (after UIAvatar).
  LuaBinder::Add(&BindCharacterShadow, "");
  LuaBinder::Add(&BindAvatarManager, "");
  // Effects: the live effect derives from the wrapper above.
  LuaBinder::Add(&BindFxManager, "");
  LuaBinder::Add(&BindAttachedFx, "");
  LuaBinder::Add(&BindAttachedFxCreate, "");  // takes a ModelData
  LuaBinder::Add(&BindSceneFx, "");
  LuaBinder::Add(&BindBlinkObjectCustomFrame, "");
  LuaBinder::Add(&BindRenderTextureEffect, "");
  LuaBinder::Add(&BindImageEffectManager, "");
  // Scene and world.
  LuaBinder::Add(&BindAStarPoint, "");
  LuaBinder::Add(&BindMapInstance, "");
  LuaBinder::Add(&BindAoi, "");
  LuaBinder::Add(&BindTerrainHelper, "");
  LuaBinder::Add(&BindDragScaleTranslateScript, "");
  LuaBinder::Add(&BindInputEventManager, "");

  // Platform services.
  LuaBinder::Add(&BindStatHelper, "");
  LuaBinder::Add(&BindPlatformMsgHandler, "");
  LuaBinder::Add(&BindPhoneServices, "");
  LuaBinder::Add(&BindXDevice, "");
  LuaBinder::Add(&BindSingletonXDevice, "");
  LuaBinder::Add(&BindPlatformSDK, "");
  LuaBinder::Add(&BindSingletonPlatformSDK, "");
  LuaBinder::Add(&BindPlinth3DHelper, "");
  LuaBinder::Add(&BindQualityLevelType, "");
  LuaBinder::Add(&BindHardWareQualityInfo, "");
  LuaBinder::Add(&BindHardWareQuality, "");
  // Sound, video and screen captures.
  LuaBinder::Add(&BindSoundManager, "");
  LuaBinder::Add(&BindVideoManager, "");
  LuaBinder::Add(&BindScreenUtil, "");
  // Frame-rate smoothing and the effect checker.
  LuaBinder::Add(&BindSmoothModule, "");
  LuaBinder::Add(&BindEffectCheckTest, "");

  // Classes under the table of their namespace.
  LuaBinder::Add(&BindCookieManager, "CookieManagerSpace");
  LuaBinder::Add(&BindPerformanceModule, "StatManager");
  LuaBinder::Add(&BindNNetManager, "GameNetC");

  // Single-instance holders ("Singleton_..."), after every class they hold.
  LuaBinder::Add(&BindSingletonLevelPackManager, "");
  LuaBinder::Add(&BindSingletonTweenSupervise, "");
  LuaBinder::Add(&BindSingletonCookieManager, "");
  LuaBinder::Add(&BindSingletonShaderManager, "");
  LuaBinder::Add(&BindSingletonMapInstance, "");
  LuaBinder::Add(&BindSingletonAoi, "");
  LuaBinder::Add(&BindSingletonModelDataManager, "");
  LuaBinder::Add(&BindSingletonFxManager, "");
  LuaBinder::Add(&BindSingletonAvatarManager, "");
  LuaBinder::Add(&BindSingletonNetManager, "");
  LuaBinder::Add(&BindSingletonCSceneFxManager, "");
  LuaBinder::Add(&BindSingletonSmoothModule, "");
  LuaBinder::Add(&BindSingletonSoundManager, "");
}

}  // namespace LuaBindings
}  // namespace orv
