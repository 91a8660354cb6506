-- The game's entry script, run once after the update and the bindings are in place. The engine
-- calls the global functions below by name.
require "config.demo_config"
local log = require "core.log"
local cookies = require "gamebase.cookies"
local game_server = require "gamebase.game_server"
local game = require "game.demo_game"
local rich_text_demo = require "gamebase.rich_text_demo"
local demo_window = require "gamebase.demo_window"
local demo_screen = require "gamebase.demo_screen"

log.info("main.lua loaded")

local update_called = false

function start()
  log.info("start")
  cookies.count_run()
  -- The game has started: the update's loading panel goes.
  if UILoadPanel.Instance then UILoadPanel.Instance:OnClose() end
  game.start()
  game_server.connect()
end

-- The game server's messages and connection events.
function OnNetAsyncConnected(ok, handle, id) game_server.on_connected(ok, handle, id) end
function OnNetRecv(msg_type, id) game_server.on_recv(msg_type, id) end
function OnNetDisconnect(id) game_server.on_disconnect(id) end

function OnCreateUiManager()
  log.info("OnCreateUiManager")
  rich_text_demo.show()
  demo_window.show()
end

function update(dt)
  if not update_called then
    update_called = true
    log.info("update called")
  end
  game.update(dt)
  demo_screen.update()
end

function fixedUpdate()
  game.fixed_update()
end

function lateUpdate()
end

function ReConnectSuccess()
  log.info("ReConnectSuccess")
end

function Stop()
  -- The window stays up for the whole run, so that a picture taken at quit shows it.
  demo_window.close()
  log.info("Stop")
end
