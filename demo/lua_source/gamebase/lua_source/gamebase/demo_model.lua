-- The demo's models, made through the model manager once the scene change has ended: a weapon,
-- and a two-part character (body and blade merged on one skeleton) whose blade is then changed
-- for an axe, then plays its run clip once with a callback for the clip's end; the character is
-- also captured into an interface image. The run clip's curves swing the hero's hand: the weapon
-- model is bound to that hand and moves with it, and both positions are logged for a few frames. Each success callback comes in a late step after the
-- object is installed, once.
local log = require "core.log"
local demo_model = { calls = 0, hero_calls = 0, hero_changed = false, hero_clip_calls = 0 }

local function play_once(model)
  local key = model:RegisterAnimCallback("run", function()
    demo_model.hero_clip_calls = demo_model.hero_clip_calls + 1
    log.info("character clip run ended: call %d", demo_model.hero_clip_calls)
  end, AnimCBMode.AnimCBOnce, AnimCBTime.AnimEnd)
  local played = model:SetAnimation("run", host.WrapMode.Once, EAnimCrossFadeType.False, 0)
  log.info("character clip run started: %s, key %s", tostring(played), tostring(key))
  if not key then demo_model.hero_clip_calls = -1 end
  -- The weapon goes onto the hand the clip swings.
  local stick = FxStickMode.New()
  stick:Set(TStickMode.UserBone, "Bip_Hand", Vector3.New(0, 0, 0))
  local bound = demo_model.model ~= nil and demo_model.model:BindModel(stick, model)
  log.info("weapon bound to the hero's hand: %s", tostring(bound))
  demo_model.watch = { hand = model:GetBoneByName("Bip_Hand"), frames = 0,
    weapon = bound and demo_model.model:GetTransform() or nil }
end

-- A few frames of the swing: where the hand (and the weapon on it) stands each frame, seen from
-- the hero's own transform (the hero itself may stand anywhere, parked far away or in the scene).
function demo_model.update()
  local w = demo_model.watch
  if not w or not w.hand or w.frames >= 4 then return end
  w.frames = w.frames + 1
  local root = demo_model.hero:GetTransform()
  local h = root:InverseTransformPoint(w.hand.position)
  local text = string.format("(%.3f, %.3f, %.3f) from the hero", h.x, h.y, h.z)
  if w.weapon then
    local p = root:InverseTransformPoint(w.weapon.position)
    text = text .. string.format(", weapon at (%.3f, %.3f, %.3f)", p.x, p.y, p.z)
  end
  log.info("hero hand bone, swing frame %d: %s", w.frames, text)
end

-- The hero in an interface image: a capture at the hero's position renders it over black and
-- over white into two textures that the image shows combined. The image sits on a canvas of its
-- own, a plain object: a sprite widget there would fill the screen with its colour.
local function capture_hero(model)
  local canvas = UGUITool.CreateScenode(-1, "DemoHeroCanvas", nil, 0)
  UGUITool.AddComponent(canvas.transform, "Canvas")
  local image = UGUITool.CreateUIComponent("DemoHeroImage", 0, canvas)
  UGUITool.SetRectTransformSize(image, Vector2.New(256, 256))
  demo_model.capture = RenderTextureEffect.Create("DemoHeroCapture",
    model:GetTransform().position, Vector2.New(256, 256), image)
  demo_model.capture.orthographicSize = 2
  log.info("hero capture: texture %dx%d, view half height %.1f", image.texture.width,
    image.texture.height, demo_model.capture.orthographicSize)
end

local function start_hero(manager)
  local vpi = VisualPropertyInfo.New()
  vpi:addPartElement("body", "demo_hero_body", "demo_sword_mat")
  vpi:addPartElement("weapon", "demo_hero_blade", "demo_sword_mat")
  vpi:setBoneAndAnim("demo_hero_bone", "demo_hero_anim")
  demo_model.hero = manager:CreateModelData(9002, EntityType.MainRole, function(model)
    demo_model.hero_calls = demo_model.hero_calls + 1
    local obj = model:GetInstanceObj()
    log.info("character model ready: id %d, object %s, call %d", model:GetId(),
      obj and obj.name or "none", demo_model.hero_calls)
    capture_hero(model)
    local change = VisualPropertyInfo.New()
    change:addPartElement("weapon", "demo_hero_axe", "")
    model:ChangeElement(change, function()
      demo_model.hero_changed = true
      log.info("character part change done: fashion changed %s",
        tostring(model:HaveChangedFashion()))
      play_once(model)
    end)
  end, vpi)
end

function demo_model.start()
  local vpi = VisualPropertyInfo.New()
  vpi:addPartElement("sword", "demo_sword", "demo_sword_mat")
  local manager = ModelDataManager.GetInstance()
  demo_model.model = manager:CreateModelData(9001, EntityType.Weapon, function(model)
    demo_model.calls = demo_model.calls + 1
    local obj = model:GetInstanceObj()
    local found, key = manager:GetSceneKeyByObject(obj)
    log.info("weapon model ready: id %d, scene key %d, object %s, found by its object %s, call %d",
      model:GetId(), key, obj and obj.name or "none", tostring(found), demo_model.calls)
  end, vpi)
  start_hero(manager)
end

function demo_model.done()
  return demo_model.calls > 0 and demo_model.hero_changed and demo_model.hero_clip_calls ~= 0
end

return demo_model
