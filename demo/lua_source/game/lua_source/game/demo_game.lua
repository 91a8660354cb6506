-- The demo game: a hero walks along x for a few frames, then the game asks to quit.
local log = require "core.log"
local game_server = require "gamebase.game_server"
local demo_scene = require "gamebase.demo_scene"
local demo_list = require "gamebase.demo_list"
local demo_scroller = require "gamebase.demo_scroller"
local demo_media = require "gamebase.demo_media"
local game = { version = "game package 1 (packaged)", frames = 0, fixed_steps = 0 }

function game.start()
  log.info("game logic: %s", game.version)
  game.hero = host.SceneObject.New("Hero")
  game.hero.transform.position = Vector3.New(0, 0, 0)
  -- The hero walks on through the scene change.
  host.Object.DontDestroyOnLoad(game.hero)
  local main = host.SceneObject.Find("GameMain")
  log.info("found %s, engine version %d", main.name, LuaHelper.GetEngineVersion())
  demo_scene.start()
  demo_list.start()
  demo_scroller.start()
  demo_media.start()
end

function game.update(dt)
  game.frames = game.frames + 1
  demo_scene.update()
  demo_list.update()
  local step = Vector3.New(DemoConfig.hero_speed * dt, 0, 0)
  game.hero.transform.position = game.hero.transform.position + step
  local p = game.hero.transform.position
  log.info("frame %d (engine frame %d): hero at x=%.3f", game.frames, host.Time.frameCount, p.x)
  -- The quit waits for the game server's reply and the end of the scene change.
  if game.frames >= DemoConfig.frames_to_play and not game.quitting and not game_server.busy()
      and demo_scene.done() and demo_media.screenshot_saved() then
    game.quitting = true
    log.info("played %d frames (%d fixed steps), asking to quit", game.frames, game.fixed_steps)
    host.Application.Quit()
  end
end

function game.fixed_update()
  game.fixed_steps = game.fixed_steps + 1
end

return game
