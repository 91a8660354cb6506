#pragma once
// The Lua bindings of the host's classes (host table), one Bind function each, defined beside
// their classes. The engine's one list registers them; tests that drive host classes from Lua
// register the ones they need.

#include "host/lua/binder.h"

namespace orv::host {

void BindObject(lua::Binder& b);
void BindSceneObject(lua::Binder& b);
void BindComponent(lua::Binder& b);
void BindTransform(lua::Binder& b);
void BindTime(lua::Binder& b);
void BindApplication(lua::Binder& b);
void BindScreen(lua::Binder& b);
void BindCamera(lua::Binder& b);
void BindMeshRenderer(lua::Binder& b);
// After BindMeshRenderer (its Renderer base) and BindSprite.
void BindSpriteRenderer(lua::Binder& b);
void BindRectTransform(lua::Binder& b);
void BindCanvas(lua::Binder& b);
void BindCanvasScaler(lua::Binder& b);
void BindCanvasGroup(lua::Binder& b);
void BindLayoutElement(lua::Binder& b);
void BindShader(lua::Binder& b);
void BindTexture2D(lua::Binder& b);
// After BindTexture2D (its base).
void BindRenderTexture(lua::Binder& b);
void BindMaterial(lua::Binder& b);
void BindSprite(lua::Binder& b);
void BindFont(lua::Binder& b);
void BindCanvasRenderer(lua::Binder& b);
void BindGraphic(lua::Binder& b);
void BindMaskableGraphic(lua::Binder& b);
void BindImage(lua::Binder& b);
void BindRawImage(lua::Binder& b);
void BindText(lua::Binder& b);
void BindMasks(lua::Binder& b);
void BindMeshEffects(lua::Binder& b);
void BindEvents(lua::Binder& b);
void BindControls(lua::Binder& b);
void BindTweenHandles(lua::Binder& b);
void BindAssetBundle(lua::Binder& b);
void BindAnimation(lua::Binder& b);

}  // namespace orv::host
