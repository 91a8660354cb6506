// The toolkit's classes driven from Lua through their bindings (host table).

#include <string>

#include <gtest/gtest.h>

#include "host/input/input_injector.h"
#include "host/loop/host.h"
#include "host/lua/host_bindings.h"
#include "host/lua/lua.h"
#include "host/math/math_lua.h"
#include "host/scene/component_registry.h"
#include "host/screen/screen.h"
#include "host/ui/ui_component_types.h"

namespace orv::host {

namespace {

// Each test gets a new Lua state, while Host and Screen are shared by the whole process and so are
// reset before and after. Globals that a script sets stay in state_ for later Run calls of the
// same test.
class UiLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    Screen::Reset();
    // Scripts add components by type name, so the names are registered before any script runs.
    RegisterUIComponentTypes();
    {
      // This binder names no table, so scripts write Vector2.New but host.SceneObject. The braces
      // end it before the binder for host begins.
      lua::Binder g(state_.L());
      BindMathValues(g);
    }
    lua::Binder b(state_.L(), "host");
    // The bind functions share one signature, so a plain list of pointers can hold them, and they
    // run in the order listed. A class whose bind function is not called here is unknown to the
    // scripts.
    for (auto* bind :
         {&BindObject,      &BindSceneObject,     &BindComponent,   &BindTransform,
          &BindCamera,      &BindRectTransform,   &BindCanvas,      &BindCanvasScaler,
          &BindCanvasGroup, &BindLayoutElement,   &BindTexture2D,   &BindShader,
          &BindMaterial,    &BindSprite,          &BindFont,        &BindCanvasRenderer,
          &BindGraphic,     &BindMaskableGraphic, &BindImage,       &BindRawImage,
          &BindText,        &BindMasks,           &BindMeshEffects, &BindEvents,
          &BindControls}) {
      bind(b);
    }
  }
  // Runs before state_ is destroyed, so Host is reset while the Lua state that owns the scripts'
  // callbacks still exists.
  void TearDown() override {
    Host::Reset();
    Screen::Reset();
  }
  // Returns an empty string on success and the Lua error otherwise. Comparing the result with ""
  // therefore prints the failed script assertion in the test output.
  std::string Run(const std::string& code) {
    lua::StackGuard guard(state_.L());
    std::string error;
    const bool ok = state_.DoBuffer(code, "=test", &error);
    // The stack must end at the height it started from, whether the script succeeded or failed.
    EXPECT_EQ(guard.Delta(), 0);
    return ok ? "" : error;
  }
  lua::State state_;
};

// Adding a CanvasScaler to a plain object also brings in a Canvas and swaps the transform for a
// RectTransform. A transform handle fetched earlier then reads as null, so the script fetches the
// rect again afterwards.
TEST_F(UiLuaTest, ScriptsBuildAScaledCanvasWithRects) {
  // With the match value at 1 only the height sets the scale: 1920 / 1138 is about 1.687. The
  // canvas is then 1138 units high and 1080 / 1.687, about 640.1, wide.
  Screen::SetResolution(1080, 1920, true);
  // The bar hangs from the top edge by its anchors and pivot, so a height of 60 puts its lower
  // edge at -60. Lua counts corners from 1: corners[1] is the bottom left and corners[2] the top
  // left. The group's alpha of 3 is held to 1.
  EXPECT_EQ(Run(R"(
    local root = host.SceneObject.New("UI Root")
    local plain = root.transform
    local scaler = root:AddComponent("CanvasScaler")
    assert(IsNull(plain), "the plain transform was replaced")
    scaler.uiScaleMode = host.CanvasScaler.ScaleMode.ScaleWithScreenSize
    scaler.referenceResolution = Vector2.New(640, 1138)
    scaler.matchWidthOrHeight = 1
    local canvas = root:GetComponent("Canvas")
    assert(canvas.isRootCanvas and math.abs(canvas.scaleFactor - 1920 / 1138) < 1e-4)
    canvas.sortingLayerName = "UI"
    assert(canvas.sortingLayerID == 1)
    canvas.additionalShaderChannels = host.AdditionalCanvasShaderChannels.TexCoord1
    local rt = root:GetComponent("RectTransform")
    assert(math.abs(rt.rect.height - 1138) < 1e-3 and math.abs(rt.rect.width - 640.1) < 0.05)

    local child = host.SceneObject.New("bar")
    child.transform:SetParent(rt, false)
    child:AddComponent("LayoutElement").preferredWidth = 80
    local bar = child.transform
    bar.anchorMin = Vector2.New(0, 1)
    bar.anchorMax = Vector2.New(1, 1)
    bar.pivot = Vector2.New(0.5, 1)
    bar.sizeDelta = Vector2.New(0, 0)
    bar:SetSizeWithCurrentAnchors(host.RectTransform.Axis.Vertical, 60)
    assert(bar.rect.height == 60 and math.abs(bar.rect.width - rt.rect.width) < 1e-3)
    assert(math.abs(bar.offsetMin.y + 60) < 1e-3)
    local corners = bar:GetLocalCorners()
    assert(#corners == 4 and corners[1].y == -60 and corners[2].y == 0)
    assert(host.LayoutUtility.GetPreferredSize(bar, 0) == 80)
    host.LayoutRebuilder.MarkLayoutForRebuild(bar)

    local group = child:AddComponent("CanvasGroup")
    group.alpha = 3
    assert(group.alpha == 1)
  )"),
            "");
}

// An image without a sprite draws one quad of 4 vertices, and its outline adds four shifted
// copies, which makes 20. Depth is -1 until the canvas has been updated, so the script reads it on
// both sides of ForceUpdateCanvases.
TEST_F(UiLuaTest, ScriptsDrawImagesTextsAndEffects) {
  Screen::SetResolution(800, 600, true);
  // The label shows "hi there": the tags and the blank take no quads, so 7 letters give 28
  // vertices. The texture is 4 wide, so a 2 x 2 sprite fits, while an 8 x 8 one reaches outside it
  // and comes back as nil. A fill amount of 1.5 is held to 1.
  EXPECT_EQ(Run(R"(
    local root = host.SceneObject.New("Canvas")
    root:AddComponent("Canvas")
    local icon = host.SceneObject.New("icon")
    icon.transform:SetParent(root.transform, false)
    local image = icon:AddComponent("Image")
    assert(image.material.shader.name == "UI/Default" and image.depth == -1)
    local tex = image.mainTexture
    assert(tex.width == 4)
    image.type = host.Image.Type.Filled
    image.fillMethod = host.Image.FillMethod.Horizontal
    image.fillAmount = 1.5
    assert(image.fillAmount == 1)
    icon:AddComponent("Outline").effectDistance = Vector2.New(2, 2)
    assert(icon:GetComponent("Outline").graphic == image)
    host.Canvas.ForceUpdateCanvases()
    assert(image.canvasRenderer.vertexCount == 20 and image.depth == 0)

    local label = host.SceneObject.New("label")
    label.transform:SetParent(root.transform, false)
    local text = label:AddComponent("Text")
    text.font = host.Font.GetBuiltin("Arial.ttf")
    text.fontStyle = host.FontStyle.Bold
    text.alignment = host.TextAnchor.MiddleCenter
    text.text = "<color=red>hi</color> there"
    host.Canvas.ForceUpdateCanvases()
    assert(text.canvasRenderer.vertexCount == 28, text.canvasRenderer.vertexCount)
    assert(text.preferredWidth > 0 and text.preferredHeight > 0)
    assert(text.mainTexture == text.font.texture)

    local mask = root:AddComponent("RectMask2D")
    local m = host.Material.Create(host.Shader.Find("UI/Default"))
    m:SetFloat("_Cutoff", 0.25)
    image.material = m
    assert(image.material:GetFloat("_Cutoff") == 0.25)
    local sprite = host.Sprite.Create(tex, {x = 0, y = 0, width = 2, height = 2}, Vector2.New(0.5, 0.5), 100, 0,
                                      host.SpriteMeshType.FullRect, {x = 1, y = 1, z = 1, w = 1})
    assert(sprite.border.x == 1 and sprite.pixelsPerUnit == 100)
    assert(host.Sprite.Create(tex, {x = 0, y = 0, width = 8, height = 8}, Vector2.New(0, 0), 100, 0,
                              host.SpriteMeshType.Tight, {x = 0, y = 0, z = 0, w = 0}) == nil)
    image.sprite = sprite
    image:SetNativeSize()
    assert(icon.transform.sizeDelta.x == 2)
  )"),
            "");
}

TEST_F(UiLuaTest, CameraAndScreenPointConversions) {
  // The screen is twice as wide as it is high. An orthographic size of 10 is half the view's
  // height, so the camera sees 10 units up and 20 to the right, and world point (20, 10) lands on
  // pixel (800, 400).
  Screen::SetResolution(800, 400, true);
  // A canvas in camera space fills the camera's view, so the middle of the screen is its local
  // origin. The top right corner is taken to a world point and back to check that the two
  // conversions undo each other. A conversion that finds no point returns nil, as does adding a
  // second Canvas to an object that has one.
  EXPECT_EQ(Run(R"(
    local cam_obj = host.SceneObject.New("UICamera")
    cam_obj.tag = "MainCamera"
    local cam = cam_obj:AddComponent("Camera")
    assert(host.Camera.main == cam)
    cam.clearFlags = host.CameraClearFlags.Depth
    cam.orthographic = true
    cam.orthographicSize = 10
    cam.nearClipPlane = -100
    cam.renderingPath = host.RenderingPath.VertexLit
    cam.allowHDR = false
    assert(cam.aspect == 2 and cam.pixelWidth == 800)
    local s = cam:WorldToScreenPoint(Vector3.New(20, 10, 5))
    assert(s.x == 800 and s.y == 400)

    local canvas = host.SceneObject.New("Root"):AddComponent("Canvas")
    canvas.renderMode = host.RenderMode.ScreenSpaceCamera
    canvas.worldCamera = cam
    local rt = canvas.transform
    local mid = host.RectTransformUtility.ScreenPointToLocalPointInRectangle(rt, Vector2.New(400, 200), cam)
    assert(math.abs(mid.x) < 1e-3 and math.abs(mid.y) < 1e-3)
    assert(host.RectTransformUtility.RectangleContainsScreenPoint(rt, Vector2.New(1, 1), cam))
    local w = host.RectTransformUtility.ScreenPointToWorldPointInRectangle(rt, Vector2.New(800, 400), cam)
    local back = host.RectTransformUtility.WorldToScreenPoint(cam, w)
    assert(math.abs(back.x - 800) < 1e-2 and math.abs(back.y - 400) < 1e-2)

    -- A rect edge-on to the overlay's rays gives no point.
    local side = host.SceneObject.New("side"):AddComponent("Canvas")
    side.renderMode = host.RenderMode.WorldSpace
    side.transform.eulerAngles = Vector3.New(0, 90, 0)
    assert(host.RectTransformUtility.ScreenPointToLocalPointInRectangle(side.transform, Vector2.New(1, 1), nil) == nil)
    assert(side.gameObject:AddComponent("Canvas") == nil)
  )"),
            "");
}

TEST_F(UiLuaTest, ScriptsWireControlsToPointerEvents) {
  Screen::SetResolution(800, 600, true);
  // Injected input is not part of what SetUp resets, so it is cleared here before the first press.
  InputInjector::Reset();
  // clicks and counts are Lua globals on purpose: the listeners fill them during the frames below,
  // and the second script reads them. The toggle and the slider are driven by their properties
  // alone, where a value of 9.2 is held to the maximum of 5.
  EXPECT_EQ(Run(R"(
    local root = host.SceneObject.New("Canvas")
    root:AddComponent("Canvas")
    local caster = root:AddComponent("GraphicRaycaster")
    assert(caster.ignoreReversedGraphics and IsNull(caster.eventCamera))
    local es = host.SceneObject.New("EventSystem")
    es:AddComponent("EventSystem")
    es:AddComponent("StandaloneInputModule")
    assert(host.EventSystem.current.pixelDragThreshold == 10)

    local o = host.SceneObject.New("button")
    o.transform:SetParent(root.transform, false)
    o:AddComponent("Image")
    o:GetComponent("RectTransform").sizeDelta = Vector2.New(100, 100)
    local button = o:AddComponent("Button")
    clicks = 0
    button:AddClickListener(function() clicks = clicks + 1 end)
    counts = {}
    o:AddComponent("EventTrigger"):AddListener(4, function(data)
      counts[#counts + 1] = data.clickCount
      assert(data.pointerPress == o and data.position.x == 400)
    end)
    button:SetStateColor(2, Color.New(0.5, 0.5, 0.5, 1))

    local t = host.SceneObject.New("toggle")
    t.transform:SetParent(root.transform, false)
    t:AddComponent("Image")
    local toggle = t:AddComponent("Toggle")
    seen = nil
    toggle:AddValueChangedListener(function(on) seen = on end)
    toggle.isOn = true
    assert(seen == true)

    local s = host.SceneObject.New("slider")
    s.transform:SetParent(root.transform, false)
    s:AddComponent("Image")
    local slider = s:AddComponent("Slider")
    slider.maxValue = 5
    slider.wholeNumbers = true
    slider.value = 9.2
    assert(slider.value == 5)

    host.Clipboard.text = "abc"
    assert(host.Clipboard.text == "abc")
    host.Canvas.ForceUpdateCanvases()
    -- The toggle and the slider lie over the button: let the rays through.
    t:GetComponent("Image").raycastTarget = false
    s:GetComponent("Image").raycastTarget = false
  )"),
            "");
  // Press and release each get a frame of their own, so the input module sees both changes. The
  // point is the centre of the 800 x 600 screen, where the 100 x 100 button lies. The second click
  // follows at the same spot within a tenth of a second, so it counts as a repeat.
  for (int i = 0; i < 2; ++i) {
    InputInjector::Down(0, {400, 300});
    Host::Frame(0.05);
    InputInjector::Up(0, {400, 300});
    Host::Frame(0.05);
  }
  // Both clicks reach the button's listener, while the event data numbers them 1 and 2. The press
  // also leaves the button as the selected object.
  EXPECT_EQ(Run(R"(
    assert(clicks == 2, clicks)
    assert(counts[1] == 1 and counts[2] == 2)
    local sel = host.EventSystem.current.currentSelectedGameObject
    assert(sel ~= nil and sel.name == "button")
  )"),
            "");
  // TearDown does not touch the injector, so it is cleared here to keep this test's pointer out of
  // the next one.
  InputInjector::Reset();
}

}  // namespace
}  // namespace orv::host
