-- The demo character's decorations, once the ride is over: a circle shadow under its feet and a
-- motion ghost trailing it while it walks a few steps; each frame logs the shadow's height and the
-- ghost's live snapshots. Then the ghost is closed and the shadow switched off.
local log = require "core.log"
local demo_decor = { steps = 12, frames = 0, most = 0 }

local function start(hero)
  local shown = hero:OpenCircleShadow(true)
  hero:OpenMotionGhost(false, Color.New(0.6, 0.8, 1, 1), 0.05, 3, 0.3)
  demo_decor.shadow = host.SceneObject.Find("circleShadow_" .. hero:GetSceneKey())
  log.info("circle shadow opened: %s, object %s; motion ghost open %s", tostring(shown),
    demo_decor.shadow and demo_decor.shadow.name or "none", tostring(hero:GetMotionGhost():IsOpen()))
  demo_decor.started = true
end

local function walk(hero)
  demo_decor.frames = demo_decor.frames + 1
  -- The scripts' order: (z, y, x).
  hero:SetPosition(2, 0, 6 + demo_decor.frames * 0.25)
  local live = hero:GetMotionGhost():GetLiveGhostCount()
  if live > demo_decor.most then demo_decor.most = live end
  local height = demo_decor.shadow and demo_decor.shadow.transform.position.y or -1
  log.info("decor frame %d: shadow height %.2f, live snapshots %d", demo_decor.frames, height, live)
  if demo_decor.frames < demo_decor.steps then return end
  hero:CloseMotionGhost()
  local off = hero:OpenCircleShadow(false)
  log.info("decorations off: shadow off %s, shadow shown %s, most live snapshots %d", tostring(off),
    tostring(demo_decor.shadow and demo_decor.shadow.activeSelf), demo_decor.most)
  demo_decor.finished = true
end

function demo_decor.update(hero)
  if demo_decor.finished or not hero then return end
  if not demo_decor.started then
    start(hero)
  else
    walk(hero)
  end
end

function demo_decor.done()
  return demo_decor.finished == true
end

return demo_decor
