-- The demo's scene change: enters scene 701, logs every stage, ends the change once the engine
-- reports "TerrainLoadSuccess", then asks the walk map for a path and the terrain for a height,
-- makes a weapon model and the demo effects, listens for taps on the world, logs the scene's
-- built articles and, last, lets the character ride a mount.
local log = require "core.log"
local demo_model = require "gamebase.demo_model"
local demo_effect = require "gamebase.demo_effect"
local demo_placement = require "gamebase.demo_placement"
local demo_ride = require "gamebase.demo_ride"
local demo_decor = require "gamebase.demo_decor"
local demo_scene = { id = "701" }

local function on_progress(stage, ...)
  local extra = {}
  for _, v in ipairs({...}) do extra[#extra + 1] = tostring(v) end
  log.info("scene stage %s %s", stage, table.concat(extra, " "))
  if stage == "TerrainLoadSuccess" then demo_scene.loaded = true end
end

local function on_tips(stage)
  log.info("scene tip %s", stage)
end

function demo_scene.start()
  local terrain = TerrainHelper.GetInstance()
  terrain:ChangeScene(demo_scene.id, false, nil, function()
    -- The configuration callback: the scene's resources are checked here on every change.
    terrain:DownloadSceneRes(function(ok) log.info("scene change ended: %s", tostring(ok)) end)
  end, on_progress, on_tips)
end

-- The static articles built from the scene's tree: logged once both have their meshes (the
-- article bundles finish loading a few frames after the change reported success).
local articles = { "701_stone01", "701_stone02" }
local article_frames = 0

local function log_articles()
  article_frames = article_frames + 1
  local built = {}
  for _, name in ipairs(articles) do
    local object = host.SceneObject.Find(name)
    local filter = object and object:GetComponent("MeshFilter")
    local renderer = object and object:GetComponent("MeshRenderer")
    if not (filter and renderer and filter.sharedMesh) then
      if article_frames < 90 then return end
      log.info("scene article %s: not built", name)
    else
      built[#built + 1] = { name = name, filter = filter, renderer = renderer }
    end
  end
  for _, a in ipairs(built) do
    local mats = {}
    for _, m in ipairs(a.renderer.sharedMaterials) do mats[#mats + 1] = m.name end
    log.info("scene article %s: mesh %s, materials %s, static batch %s", a.name,
             a.filter.sharedMesh.name, table.concat(mats, " "),
             tostring(a.renderer.isPartOfStaticBatch))
  end
  demo_scene.articles_logged = true
end

function demo_scene.update()
  if demo_scene.ended and not demo_scene.articles_logged then log_articles() end
  if demo_scene.ended then
    demo_model.update()
    demo_effect.update()
    -- After the effect demo, whose counts would otherwise include the placed torch.
    if demo_effect.done() then demo_placement.update() end
    -- Last: the ride's attached effect would count among the placements' live effects.
    if demo_placement.done() and demo_model.done() then demo_ride.update(demo_model.hero) end
    if demo_ride.done() then demo_decor.update(demo_model.hero) end
  end
  if not demo_scene.loaded or demo_scene.ended then return end
  demo_scene.ended = true
  local terrain = TerrainHelper.GetInstance()
  terrain:loadingEnd()
  local map = MapInstance.GetInstance()
  if map:FindWay(Vector2.New(0.5, 0.5), Vector2.New(3.5, 3.5), 0, false) then
    local points = {}
    for _, p in ipairs(map:getPath()) do points[#points + 1] = "(" .. p.x .. "," .. p.y .. ")" end
    log.info("walk path: %s", table.concat(points, " "))
  else
    log.info("walk path: none")
  end
  log.info("terrain height at x=4, z=5: %.2f", terrain:GetNowPosHeight(5, 4))
  demo_model.start()
  demo_effect.start()
  -- Taps on the world: the walkable point nearest to the tap on the way from (4, 5).
  local input = InputEventManager.Instance
  input.onClick = function(p)
    local w = input:GetNearnestAvailablePos(Vector3.New(4, 0, 5), p)
    log.info("tap at %.0f,%.0f: walkable point %.2f, %.2f", p.x, p.y, w.x, w.z)
  end
  log.info("scene input on %s", input.InputEventScenode.name)
end

function demo_scene.done()
  return demo_scene.ended == true and demo_scene.articles_logged == true and demo_model.done() and
           demo_effect.done() and demo_placement.done() and demo_ride.done() and
           demo_decor.done()
end

return demo_scene
