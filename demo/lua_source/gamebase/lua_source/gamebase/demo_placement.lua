-- The scene's placed effects and an asset's fan, once the scene change has ended. A watcher
-- walks on the area-of-interest plane past the three torches placed by scene 701 (registered at
-- (pz / 2, px / 2): x 0.75, 20 and 40): each torch effect "SceneEffect/torch" appears as it comes
-- near and goes as it walks away; both reports are logged. Then the fan effect spreads one ray in four
-- directions, one copy a frame, and the copies are counted.
local log = require "core.log"
local demo_placement = { x = -100, step = 20, stop = 160 }

local function live_effects()
  return FxManager.GetInstance():GetTotalEffectCount()
end

local function start()
  local aoi = Aoi.GetInstance()
  aoi:SetEnable(true)
  aoi:RegisterEnterCallBack(AoiType.SceneEffect, function(_, id)
    log.info("placement %d near the walker at x=%d: effects %d", id, demo_placement.x,
      live_effects())
  end)
  aoi:RegisterLeaveCallBack(AoiType.SceneEffect, function(_, id)
    log.info("placement %d left behind at x=%d", id, demo_placement.x)
  end)
  demo_placement.watcher = aoi:AddEntity(true, AoiType.MainRole, 1,
    Vector2.New(demo_placement.x, 1.25))
end

local function walk()
  local aoi = Aoi.GetInstance()
  demo_placement.x = demo_placement.x + demo_placement.step
  -- The driver runs the tracker's pass later in this frame; its reports come from there.
  aoi:EntityUpdate(demo_placement.watcher, Vector2.New(demo_placement.x, 1.25))
  local live = live_effects()
  if live ~= demo_placement.live then
    demo_placement.live = live
    log.info("walker at x=%d: %d placed effects live", demo_placement.x, live)
  end
  if demo_placement.x >= demo_placement.stop then
    demo_placement.walked = true
    log.info("walk past the placements done: effects %d", live_effects())
    demo_placement.fan = FxManager.GetInstance():CreateParticleInstance("fx/demo/fan",
      Vector3.New(4, 0, 5), FxWeight.DestroyOnLoad, nil, true, 0, FxHideStrategy.NotHide, false)
  end
end

local function count_rays(obj)
  local n, t = 0, obj.transform
  for i = 0, t.childCount - 1 do
    local c = t:GetChild(i)
    if c.gameObject.name == "rayTemplateGO" and c.gameObject.activeSelf then n = n + 1 end
  end
  return n
end

function demo_placement.update()
  if demo_placement.finished then return end
  if not demo_placement.watcher then return start() end
  if not demo_placement.walked then return walk() end
  local fan = demo_placement.fan
  if not fan.IsCreateComplete then return end
  if not demo_placement.played then
    demo_placement.played = true
    fan:Play(0, false)
    demo_placement.frames = 0
    return
  end
  demo_placement.frames = demo_placement.frames + 1
  local rays = count_rays(fan.InstanceObject)
  log.info("fan frame %d: %d copies of its ray", demo_placement.frames, rays)
  if rays >= 3 or demo_placement.frames >= 10 then
    FxManager.GetInstance():AddFxToRemoveList(fan, 0)
    demo_placement.finished = true
  end
end

function demo_placement.done()
  return demo_placement.finished == true
end

return demo_placement
